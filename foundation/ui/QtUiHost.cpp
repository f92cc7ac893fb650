/*
 * Shows the program's messages and input forms as modal Qt windows and hands the user's answer
 * back as the return value. The simple boxes share one helper over QMessageBox, while ShowMsgDlg
 * has BuildMsgDlg lay out a dialog by hand from a button table, then runs and deletes it. Popup
 * messages go to a wait window that the host owns. Two more things are kept between calls: the
 * windows taken out of the top-most layer, which NormalizeTopMosts collects and RestoreTopMosts
 * puts back, and the last cursor shape set.
 */
#include "foundation/ui/QtUiHost.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "foundation/ui/WaitWindow.h"
#include "foundation/ui/XDialogForm.h"
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

// One box of the platform's standard dialog with the program's German captions.
bool Box(QMessageBox::Icon icon, const QString& title, const std::string& text, bool yesNo) {
  QMessageBox box(icon, title, Q(text));
  if (yesNo) {
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // Escape or the title bar counts as Nein, because QMessageBox takes the only button with the
    // No role as its escape button.
    return box.clickedButton() == yes;
  }
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.exec();
  // A single button is also the escape button, so closing the box without a click on OK gives true
  // as well.
  return box.clickedButton() == ok;
}

struct ButtonSpec {
  const char* caption;
  int result;
  QStyle::StandardPixmap glyph;
};

// The index is the bit number in the button set, so the order must stay: a set of 5 (bits 0 and 2)
// gives Ja and Ok. A new entry also needs the limit 8 raised in MsgDlgButtonCaption and
// BuildMsgDlg.
constexpr ButtonSpec kButtons[] = {
    {"&Ja", kMrYes, QStyle::SP_DialogYesButton},          {"&Nein", kMrNo, QStyle::SP_DialogNoButton},
    {"&Ok", kMrOk, QStyle::SP_DialogOkButton},            {"&Verwerfen", kMrCancel, QStyle::SP_DialogCancelButton},
    {"Abbrechen", kMrAbort, QStyle::SP_DialogAbortButton}, {"&Wiederholen", kMrRetry, QStyle::SP_BrowserReload},
    {"&Ignorieren", kMrIgnore, QStyle::SP_DialogIgnoreButton}, {"&Alle", kMrAll, QStyle::SP_DialogYesToAllButton},
    {"&Hilfe", kMrNone, QStyle::SP_DialogHelpButton},
};

}  // namespace

// Defined here and not in the header, because the unique_ptr needs the complete TF to destroy it.
QtUiHost::QtUiHost() = default;
QtUiHost::~QtUiHost() = default;

TF& QtUiHost::WaitWindow() {
  // Making the window also starts its periodic list save, so that does not run before the first
  // use.
  if (!waitWindow_) waitWindow_ = std::make_unique<TF>();
  return *waitWindow_;
}

bool QtUiHost::ShowPopupMessage(const std::string& text, int flags, int seconds) {
  // Seconds and flags change places here. Both are int, so the compiler would not notice a mix-up.
  return WaitWindow().ShowMessage(text, seconds, flags);
}

QString MsgDlgButtonCaption(int bit) {
  return bit >= 0 && bit <= 8 ? QString::fromUtf8(kButtons[bit].caption) : QString();
}

QString MsgDlgTitle(int type) {
  switch (type) {
    case 0: return QStringLiteral("Warnung");
    case 1: return QStringLiteral("Fehler");
    case 2: return QStringLiteral("Information");
    case 3: return QStringLiteral("Zustimmung");
    default: return QApplication::applicationDisplayName();
  }
}

// All distances scale with the font. With an average letter width of 7 and a height of 16 pixels,
// a button is 55 * 7 / 4 = 96 wide and 16 * 16 / 8 = 32 high. Without a parent the caller owns the
// dialog.
QDialog* BuildMsgDlg(const QString& text, int type, int buttons, QWidget* parent) {
  auto* dlg = new QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dlg->setWindowTitle(MsgDlgTitle(type));
  QFont font = dlg->font();
  dlg->setFont(font);
  const QFontMetrics fm(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int avgWidth = fm.horizontalAdvance(letters) / 52;
  const int charHeight = fm.height();
  auto hu = [&](int units) { return units * avgWidth / 4; };
  auto vu = [&](int units) { return units * charHeight / 8; };
  const int hMargin = hu(8), vMargin = vu(6), hSpacing = hu(8), vSpacing = vu(8);
  const int btnWidth = hu(55), btnHeight = vu(16), btnSpacing = hu(8);

  QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  const QRect textRect = fm.boundingRect(QRect(0, 0, screenWidth / 2, 0), Qt::TextWordWrap | Qt::TextExpandTabs, text);
  int textHeight = textRect.height();
  // Other types get no icon, and MsgDlgTitle gives them the application's name as title.
  const bool hasIcon = type >= 0 && type <= 3;
  int clientWidth;
  if (hasIcon) {
    clientWidth = textRect.width() + 32 + hSpacing + 2 * hMargin;
    // At least the icon's height, so that the button row stays below the icon under a one-line
    // text.
    textHeight = std::max(textHeight, 32);
  } else {
    clientWidth = textRect.width() + 3 * hMargin;
  }
  const int clientHeight = textHeight + btnHeight + vSpacing + 2 * vMargin;

  int textLeft = hMargin;
  if (hasIcon) {
    static constexpr QStyle::StandardPixmap kIcons[] = {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                        QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion};
    auto* icon = new QLabel(dlg);
    icon->setObjectName(QStringLiteral("Image"));
    icon->setPixmap(dlg->style()->standardIcon(kIcons[type]).pixmap(32, 32));
    icon->setGeometry(hMargin, vMargin, 32, 32);
    textLeft = hMargin + 32 + hSpacing;
  }
  auto* label = new QLabel(text, dlg);
  label->setObjectName(QStringLiteral("Message"));
  label->setWordWrap(true);
  label->setGeometry(textLeft, vMargin, textRect.width(), textHeight);

  std::vector<QPushButton*> made;
  for (int bit = 0; bit <= 8; ++bit) {
    if (!(buttons & (1 << bit))) continue;
    auto* b = new QPushButton(dlg->style()->standardIcon(kButtons[bit].glyph), MsgDlgButtonCaption(bit), dlg);
    b->setObjectName(QStringLiteral("Button%1").arg(bit));
    b->setAutoDefault(false);
    const int result = kButtons[bit].result;
    // Only Ja and Ok can become the default button, since autoDefault is off for each button.
    if (bit == 0 || bit == 2) b->setDefault(true);
    if (bit == 8) {
      // Help leaves the dialog open.
      QObject::connect(b, &QPushButton::clicked, dlg, [] {});
    } else {
      QObject::connect(b, &QPushButton::clicked, dlg, [dlg, result] { dlg->done(result); });
    }
    made.push_back(b);
  }
  const int count = static_cast<int>(made.size());
  // An empty set must give 0, not minus one gap. Three buttons of 96 with gaps of 14 take 3 * 96 +
  // 2 * 14 = 316.
  const int groupWidth = count * btnWidth + (count > 0 ? (count - 1) * btnSpacing : 0);
  // A wide button row widens the dialog: 300 less two margins of 14 leaves 272, under 316, so the
  // width becomes 344 and the first button starts at 14.
  if (clientWidth - 2 * hMargin < groupWidth) clientWidth = groupWidth + 2 * hMargin;
  int x = (clientWidth - groupWidth) / 2;
  for (QPushButton* b : made) {
    b->setGeometry(x, vMargin + textHeight + vSpacing, btnWidth, btnHeight);
    x += btnWidth + btnSpacing;
  }
  dlg->setFixedSize(clientWidth, clientHeight);
  return dlg;
}

bool QtUiHost::ShowWarningBox(const std::string& text) { return Box(QMessageBox::Warning, QStringLiteral("Warnung"), text, false); }
bool QtUiHost::ShowErrorBox(const std::string& text) { return Box(QMessageBox::Critical, QStringLiteral("Fehler"), text, false); }
bool QtUiHost::ShowContinueBox(const std::string& text) { return Box(QMessageBox::Critical, QStringLiteral("Fehler"), text, true); }
bool QtUiHost::ShowYesNoBox(const std::string& text) { return Box(QMessageBox::Question, QStringLiteral("Bestätigen"), text, true); }
bool QtUiHost::ShowInfoBox(const std::string& text) { return Box(QMessageBox::Information, QStringLiteral("Informationen"), text, false); }

int QtUiHost::ShowMsgDlg(const std::string& text, int type, int buttons, int helpContext) {
  (void)helpContext;
  QDialog* dlg = BuildMsgDlg(Q(text), type, buttons);
  const int r = dlg->exec();
  // Closing only hides the dialog, and it has no parent that would delete it.
  delete dlg;
  // Closed by its system menu: cancel.
  return r == QDialog::Rejected ? kMrCancel : r;
}

void QtUiHost::NormalizeTopMosts() {
  // The list starts anew, so RestoreTopMosts has to run before the next call, or the windows
  // lowered earlier are forgotten.
  loweredTopMosts_.clear();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Hidden windows are left out, because the show below would bring them up.
    if (!w->isVisible() || !(w->windowFlags() & Qt::WindowStaysOnTopHint)) continue;
    w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Changing a window flag hides the widget in Qt, so it must be shown again.
    w->show();
    loweredTopMosts_.emplace_back(w);
  }
}

void QtUiHost::RestoreTopMosts() {
  for (const QPointer<QWidget>& w : loweredTopMosts_) {
    // The QPointer is null when the window was destroyed in the meantime.
    if (!w) continue;
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    w->show();
  }
  loweredTopMosts_.clear();
}

void QtUiHost::SetScreenCursor(CursorShape shape) {
  // Override cursors form a stack in Qt. Without this check, repeated hourglass calls would pile
  // up; the way back empties the whole stack, whoever filled it.
  if (shape == cursor_) return;
  if (shape == CursorShape::Hourglass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  cursor_ = shape;
}

XLabelSize QtUiHost::MeasureXDialogLabel(const std::string& text, const std::string& font) {
  return MeasureXDialogText(text, font);
}

bool QtUiHost::ShowXDialog(const XDialogLayout& form, XDialogValues& values) {
  // The form lives only for this call, also when an exception leaves it.
  XDialogWindow dialog(form, values, QApplication::activeWindow());
  // After a cancel TakeValues is not called.
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.TakeValues(values);
  return true;
}

}  // namespace kv
