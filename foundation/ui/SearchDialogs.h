#pragma once
// The search and replace dialogs ("Suchen") of the SQL editor and the text overlay, and
// the confirmation ("Bestätigung") asked for each match of a replace-all. They live for
// one call; the caller keeps their values (TextSearchState) between calls.
#include <QDialog>
#include <QRect>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kv {

class TTextSearchDialog : public QDialog
{
  Q_OBJECT

 public:
  explicit TTextSearchDialog(QWidget* parent = nullptr);

  bool GetSearchUp() const;
  void SetSearchUp(bool up);
  bool GetSearchCaseSensitive() const;
  void SetSearchCaseSensitive(bool on);
  bool GetSearchFromCursor() const;
  void SetSearchFromCursor(bool on);
  bool GetSearchSelectedOnly() const;
  void SetSearchSelectedOnly(bool on);
  bool GetSearchWholeWords() const;
  void SetSearchWholeWords(bool on);
  QString GetSearchText() const;
  void SetSearchText(const QString& text);
  // The first 10 entries of the list, joined by CR LF.
  QString GetSearchTextHistory() const;
  void SetSearchTextHistory(const QString& text);

  void done(int result) override;

 protected:
  // Moves the options and buttons down by dy (the replace dialog's extra row).
  void MoveLowerPart(int dy);
  static QString HistoryOf(const QComboBox* box);
  static void SetHistoryOf(QComboBox* box, const QString& text);
  // The text goes to the top of the box's list (OK with a text that is not empty).
  static void RememberIn(QComboBox* box);

  QLabel* Label1 = nullptr;
  QComboBox* cbSearchText = nullptr;
  QGroupBox* gbSearchOptions = nullptr;
  QCheckBox* cbSearchCaseSensitive = nullptr;
  QCheckBox* cbSearchWholeWords = nullptr;
  QCheckBox* cbSearchFromCursor = nullptr;
  QCheckBox* cbSearchSelectedOnly = nullptr;
  QGroupBox* rgSearchDirection = nullptr;
  QRadioButton* directionDown_ = nullptr;
  QRadioButton* directionUp_ = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

class TTextReplaceDialog : public TTextSearchDialog
{
  Q_OBJECT

 public:
  explicit TTextReplaceDialog(QWidget* parent = nullptr);

  QString GetReplaceText() const;
  void SetReplaceText(const QString& text);
  QString GetReplaceTextHistory() const;
  void SetReplaceTextHistory(const QString& text);

  void done(int result) override;

 private:
  QLabel* Label2 = nullptr;
  QComboBox* cbReplaceText = nullptr;
};

// Results of the confirmation (the message-box codes of yes, no, cancel, yes to all).
enum ConfirmReplaceResult : int { kConfirmYes = 6, kConfirmNo = 7, kConfirmCancel = 2, kConfirmYesAll = 10 };

class TConfirmReplaceDialog : public QDialog
{
  Q_OBJECT

 public:
  explicit TConfirmReplaceDialog(QWidget* parent = nullptr);
  // Sets the question for the found text and moves the dialog beside the match
  // (editor rectangle and match coordinates on the screen).
  void PlaceNearMatch(const QRect& editor, int matchX, int lineTop, int lineBottom, const QString& found);
  QString Question() const;

 private:
  QLabel* lblConfirmation = nullptr;
  QLabel* Image1 = nullptr;
};

}  // namespace kv
