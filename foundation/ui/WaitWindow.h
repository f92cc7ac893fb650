#pragma once
// The wait window TF: the foundation's own form. It is only ever shown by ShowMessage,
// a modal message with a countdown that the message list uses for its pop-ups. It also
// owns the periodic list save, turns the clipboard text into padded columns on its two
// hot keys and holds the three help actions. The rules are in foundation/WaitWindow.h.
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "foundation/MessageLog.h"
#include "foundation/WaitWindow.h"
#include "platform/Status.h"

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTimer;
class QWidget;

namespace kv {

class TF : public QDialog {
 public:
  explicit TF(QWidget* parent = nullptr);
  ~TF() override;

  // Shows the text modally with a countdown of the given seconds (0: none, wait for a
  // button); true when it closed with OK: the first button or the end of the countdown.
  bool ShowMessage(const std::string& text, int seconds, int flags);

  // The caption "warten ... text ... warten"; flashes the taskbar button once.
  void SetWaitCaption(const std::string& text);
  // What the window does with a hot key (the message WM_HOTKEY of the old form).
  void HotKey(int id);

  // The help actions.
  void a_kvn_infoExecute();
  void a_kvn_helpExecute();
  void a_kvn_teamExecute();

  // The result lines of the messages, newest first.
  const LogBox& Logbuch() const { return logbuch_; }
  bool ListSaveTimerActive() const;
  bool CountdownActive() const;

  // Tests answer the help boxes: (title, text, with OK and Cancel) -> OK pressed.
  using BoxFunction = std::function<bool(const std::string&, const std::string&, bool)>;
  static void SetBoxesForTesting(BoxFunction boxes);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void Timer1Timer();
  void PlaceButtons(int flags);

  QWidget* panel1_ = nullptr;
  QLabel* info1_ = nullptr;
  QLabel* zeit_ = nullptr;
  QWidget* panel2_ = nullptr;
  QLabel* info2_ = nullptr;
  QWidget* panel3_ = nullptr;
  QPushButton* btn1_ = nullptr;
  QPushButton* btn2_ = nullptr;
  QListWidget* logbuchBox_ = nullptr;
  QStatusBar* status_ = nullptr;
  QTimer* timer1_ = nullptr;
  QTimer* listSaveTimer_ = nullptr;
  QAction* infoAction_ = nullptr;
  QAction* helpAction_ = nullptr;
  QAction* teamAction_ = nullptr;
  WaitCountdown countdown_{0};
  LogBox logbuch_;
  int tag_ = 0;  // 1 after the first button, -1 after the second
};

// The clipboard's text, empty on any error.
std::string ClipboardGetText();
// Puts the text on the clipboard; false when that failed.
bool ClipboardSetText(const std::string& text);
// Turns the clipboard text into padded columns (ColumnizeText); on a refusal the
// clipboard stays as it is and the status says why.
Status ClipboardColumnize();

}  // namespace kv
