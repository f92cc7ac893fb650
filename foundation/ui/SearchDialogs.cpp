/*
 * Builds three fixed-size dialogs in code: the search dialog, the replace dialog derived from it
 * with one more row, and the confirmation of a single replacement. The widgets themselves hold the
 * values, so a caller fills them through the setters, runs the dialog and reads the getters
 * afterwards. On acceptance done() first puts the texts into the lists of their combo boxes, so a
 * history read after the call already contains them. The confirmation instead ends with the code
 * of the clicked button and is given its question and position by PlaceNearMatch before it is
 * shown.
 */
#include "foundation/ui/SearchDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "foundation/SearchDialogRules.h"
#include "foundation/ui/QtText.h"

namespace kv {
namespace {

// The parent owns the new widget, and the rectangle counts from the parent's corner: the check
// boxes at x = 8 are 8 pixels inside their group box, not inside the dialog. The object name lets
// findChild reach the widget.
template <class W>
W* Make(QWidget* parent, const char* name, QRect at) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(at);
  return w;
}

}  // namespace

TTextSearchDialog::TTextSearchDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TextSearchDialog"));
  setWindowTitle(U("Suchen"));
  setFixedSize(332, 180);
  Label1 = Make<QLabel>(this, "Label1", {8, 12, 80, 13});
  Label1->setText(U("&Suchtext:"));
  cbSearchText = Make<QComboBox>(this, "cbSearchText", {96, 8, 228, 21});
  cbSearchText->setEditable(true);
  // By default Qt would add the typed text to the list itself on Enter. Here only RememberIn and
  // SetHistoryOf change the list.
  cbSearchText->setInsertPolicy(QComboBox::NoInsert);
  // The buddy makes the letter marked with & in the label move the focus to the input field.
  Label1->setBuddy(cbSearchText);
  gbSearchOptions = Make<QGroupBox>(this, "gbSearchOptions", {8, 40, 154, 127});
  gbSearchOptions->setTitle(U("Optionen"));
  cbSearchCaseSensitive = Make<QCheckBox>(gbSearchOptions, "cbSearchCaseSensitive", {8, 20, 140, 17});
  cbSearchCaseSensitive->setText(U("&Groß/Kleinschrift"));
  cbSearchWholeWords = Make<QCheckBox>(gbSearchOptions, "cbSearchWholeWords", {8, 46, 140, 17});
  cbSearchWholeWords->setText(U("Nur ganze &Worte"));
  cbSearchFromCursor = Make<QCheckBox>(gbSearchOptions, "cbSearchFromCursor", {8, 72, 140, 17});
  cbSearchFromCursor->setText(U("&Ab Schreibmarke"));
  cbSearchSelectedOnly = Make<QCheckBox>(gbSearchOptions, "cbSearchSelectedOnly", {8, 98, 140, 17});
  cbSearchSelectedOnly->setText(U("&Nur markierten Text"));
  rgSearchDirection = Make<QGroupBox>(this, "rgSearchDirection", {170, 40, 154, 65});
  rgSearchDirection->setTitle(U("Richtung"));
  directionDown_ = Make<QRadioButton>(rgSearchDirection, "rgSearchDirection0", {8, 20, 140, 17});
  directionDown_->setText(U("Nach &unten"));
  // One direction must be checked from the start, as GetSearchUp looks only at the other button.
  directionDown_->setChecked(true);
  directionUp_ = Make<QRadioButton>(rgSearchDirection, "rgSearchDirection1", {8, 42, 140, 17});
  directionUp_->setText(U("Nach &oben"));
  btnOK = Make<QPushButton>(this, "btnOK", {170, 142, 75, 25});
  btnOK->setText(U("OK"));
  btnOK->setDefault(true);
  btnCancel = Make<QPushButton>(this, "btnCancel", {249, 142, 75, 25});
  btnCancel->setText(U("Abbruch"));
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The check boxes and radio buttons move along as children of their group boxes, so four widgets
// are enough. The row with the search text stays where it is.
void TTextSearchDialog::MoveLowerPart(int dy) {
  for (QWidget* w : {static_cast<QWidget*>(gbSearchOptions), static_cast<QWidget*>(rgSearchDirection),
                     static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnCancel)})
    w->move(w->x(), w->y() + dy);
}

bool TTextSearchDialog::GetSearchUp() const { return directionUp_->isChecked(); }
// Radio buttons with the same parent exclude each other, so the wanted one is checked and Qt
// clears the other.
void TTextSearchDialog::SetSearchUp(bool up) { (up ? directionUp_ : directionDown_)->setChecked(true); }
bool TTextSearchDialog::GetSearchCaseSensitive() const { return cbSearchCaseSensitive->isChecked(); }
void TTextSearchDialog::SetSearchCaseSensitive(bool on) { cbSearchCaseSensitive->setChecked(on); }
bool TTextSearchDialog::GetSearchFromCursor() const { return cbSearchFromCursor->isChecked(); }
void TTextSearchDialog::SetSearchFromCursor(bool on) { cbSearchFromCursor->setChecked(on); }
bool TTextSearchDialog::GetSearchSelectedOnly() const { return cbSearchSelectedOnly->isChecked(); }
void TTextSearchDialog::SetSearchSelectedOnly(bool on) { cbSearchSelectedOnly->setChecked(on); }
bool TTextSearchDialog::GetSearchWholeWords() const { return cbSearchWholeWords->isChecked(); }
void TTextSearchDialog::SetSearchWholeWords(bool on) { cbSearchWholeWords->setChecked(on); }
QString TTextSearchDialog::GetSearchText() const { return cbSearchText->currentText(); }
void TTextSearchDialog::SetSearchText(const QString& text) { cbSearchText->setEditText(text); }
QString TTextSearchDialog::GetSearchTextHistory() const { return HistoryOf(cbSearchText); }
void TTextSearchDialog::SetSearchTextHistory(const QString& text) { SetHistoryOf(cbSearchText, text); }

// Reads the list entries only. A text that was typed but not yet remembered is missing from the
// result.
QString TTextSearchDialog::HistoryOf(const QComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  return QString::fromStdString(SearchHistoryText(items));
}

void TTextSearchDialog::SetHistoryOf(QComboBox* box, const QString& text) {
  // Clearing the box also empties its input field, and the first entry added would then appear
  // there. Keeping the text lets callers set text and history in either order: with "abc" in the
  // field and a history of "x" and "y", the field still shows "abc".
  const QString keep = box->currentText();
  box->clear();
  for (const std::string& line : SearchHistoryFromText(text.toStdString())) box->addItem(QString::fromStdString(line));
  box->setEditText(keep);
}

void TTextSearchDialog::RememberIn(QComboBox* box) {
  const QString text = box->currentText();
  // An empty text would make a useless entry, so the list stays as it is.
  if (text.isEmpty()) return;
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  RememberSearchText(items, text.toStdString());
  // The list is rebuilt as a whole from the reordered copy. This wipes the input field, which is
  // why the text was read first and is set again at the end.
  box->clear();
  for (const std::string& item : items) box->addItem(QString::fromStdString(item));
  box->setEditText(text);
}

// QDialog's accept and reject both end here, so OK and Enter are covered alike, and a cancelled
// search leaves the history alone.
void TTextSearchDialog::done(int result) {
  if (result == QDialog::Accepted) RememberIn(cbSearchText);
  QDialog::done(result);
}

TTextReplaceDialog::TTextReplaceDialog(QWidget* parent) : TTextSearchDialog(parent) {
  setObjectName(QStringLiteral("TextReplaceDialog"));
  setWindowTitle(U("Replace text"));
  setFixedSize(332, 210);
  // The new row takes y = 37 to 58, where the options began at 40. They now begin at 70, and the
  // buttons end at 172 + 25 = 197, inside the height of 210.
  MoveLowerPart(30);
  Label2 = Make<QLabel>(this, "Label2", {8, 41, 80, 13});
  Label2->setText(U("&Ersetzen mit"));
  cbReplaceText = Make<QComboBox>(this, "cbReplaceText", {96, 37, 228, 21});
  cbReplaceText->setEditable(true);
  cbReplaceText->setInsertPolicy(QComboBox::NoInsert);
  Label2->setBuddy(cbReplaceText);
  // The replace field is created last, so without this Tab would reach it after the buttons.
  setTabOrder(cbSearchText, cbReplaceText);
}

QString TTextReplaceDialog::GetReplaceText() const { return cbReplaceText->currentText(); }
void TTextReplaceDialog::SetReplaceText(const QString& text) { cbReplaceText->setEditText(text); }
QString TTextReplaceDialog::GetReplaceTextHistory() const { return HistoryOf(cbReplaceText); }
void TTextReplaceDialog::SetReplaceTextHistory(const QString& text) { SetHistoryOf(cbReplaceText, text); }

void TTextReplaceDialog::done(int result) {
  if (result == QDialog::Accepted) RememberIn(cbReplaceText);
  // The base class remembers the search text and closes the dialog, so it has to come last.
  TTextSearchDialog::done(result);
}

TConfirmReplaceDialog::TConfirmReplaceDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ConfirmReplaceDialog"));
  setWindowTitle(U("Bestätigung"));
  setFixedSize(328, 98);
  Image1 = Make<QLabel>(this, "Image1", {16, 16, 32, 32});
  Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  lblConfirmation = Make<QLabel>(this, "lblConfirmation", {60, 12, 261, 44});
  lblConfirmation->setWordWrap(true);
  const struct {
    const char* name;
    const char* caption;
    int result;
  } buttons[] = {{"btnReplace", "&JA", kConfirmYes},
                 {"btnSkip", "&Nein", kConfirmNo},
                 {"btnCancel", "Abbruch", kConfirmCancel},
                 {"btnReplaceAll", "Ja &Alle", kConfirmYesAll}};
  // Four buttons of 75 with gaps of 4 start at 8, 87, 166 and 245. The last one ends at 320, which
  // leaves the same margin of 8 on the right.
  int x = 8;
  for (const auto& b : buttons) {
    auto* button = Make<QPushButton>(this, b.name, {x, 64, 75, 25});
    button->setText(U(b.caption));
    const int result = b.result;
    // The code becomes the return value of exec. Closing by Escape or the title bar gives
    // QDialog::Rejected, 0, which is none of the four codes, so callers must expect it too.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    if (result == kConfirmYes) button->setDefault(true);
    x += 79;
  }
}

void TConfirmReplaceDialog::PlaceNearMatch(const QRect& editor, int matchX, int lineTop, int lineBottom,
                                           const QString& found) {
  lblConfirmation->setText(QString::fromStdString(ConfirmReplaceQuestion(found.toStdString())));
  // The width and height are already valid before the first show, because the constructor fixed
  // them. A long question wraps inside its label and does not change them.
  const ScreenPoint p = PlaceNearMatchPosition({editor.left(), editor.top(), editor.width(), editor.height()}, matchX,
                                               lineTop, lineBottom, width(), height());
  move(p.x, p.y);
}

QString TConfirmReplaceDialog::Question() const { return lblConfirmation->text(); }

}  // namespace kv
