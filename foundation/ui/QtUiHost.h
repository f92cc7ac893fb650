#pragma once
// The foundation's windows on Qt: the wait window's timed message, the five simple
// message boxes, the run-time message dialog of ShowMsgDlg, the run-time input dialog of
// tXdialog, the top-most handling around a box and the screen cursor.
// The program entry registers one QtUiHost with SetUiHost when there is a display.
#include <QString>
#include <QWidget>
#include <QPointer>
#include <memory>
#include <vector>

#include "foundation/UiHost.h"

class QDialog;

namespace kv {

class TF;

class QtUiHost : public UiHost {
 public:
  QtUiHost();
  ~QtUiHost() override;
  QtUiHost(const QtUiHost&) = delete;
  QtUiHost& operator=(const QtUiHost&) = delete;

  bool ShowPopupMessage(const std::string& text, int flags, int seconds) override;
  // The wait window F, made at its first use and kept until the host goes.
  TF& WaitWindow();
  bool ShowWarningBox(const std::string& text) override;
  bool ShowErrorBox(const std::string& text) override;
  bool ShowContinueBox(const std::string& text) override;
  bool ShowYesNoBox(const std::string& text) override;
  bool ShowInfoBox(const std::string& text) override;
  int ShowMsgDlg(const std::string& text, int type, int buttons, int helpContext) override;
  void NormalizeTopMosts() override;
  void RestoreTopMosts() override;
  void SetScreenCursor(CursorShape shape) override;
  CursorShape ScreenCursor() const override { return cursor_; }
  XLabelSize MeasureXDialogLabel(const std::string& text, const std::string& font) override;
  bool ShowXDialog(const XDialogLayout& form, XDialogValues& values) override;

 private:
  CursorShape cursor_ = CursorShape::Default;
  std::vector<QPointer<QWidget>> loweredTopMosts_;
  std::unique_ptr<TF> waitWindow_;
};

// The run-time message dialog, built but not shown (for ShowMsgDlg and for tests):
// title and icon by type, the buttons of the set in bit order, the layout rules in
// dialog units of the dialog font.
QDialog* BuildMsgDlg(const QString& text, int type, int buttons, QWidget* parent = nullptr);

// Captions of the button bits 0 to 8 and the dialog titles of the types 0 to 3.
QString MsgDlgButtonCaption(int bit);
QString MsgDlgTitle(int type);

}  // namespace kv
