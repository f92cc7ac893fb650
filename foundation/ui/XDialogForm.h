#pragma once
// The form of the run-time input dialog (tXdialog), built from its layout: editors,
// captions and labels named as the layout names them ("S1", "I2", "B7", "L0" ...), the
// buttons "xOK" and "xCancel". Enter moves on to the next field when the form has two
// or more fields, else it confirms; Escape cancels; in a memo Enter makes a new line and
// Escape does nothing.
#include <QDialog>

#include "foundation/XDialogMarkup.h"

class QFont;

namespace kv {

class XDialogWindow : public QDialog {
 public:
  XDialogWindow(const XDialogLayout& form, const XDialogValues& values, QWidget* parent = nullptr);

  // Every editor's value into the slot its name gives (after OK).
  void TakeValues(XDialogValues& values) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The form's key handler: true when the key was used.
  bool FormKey(QWidget* target, int key);
  void AddEditor(const XDialogField& f, const XDialogValues& values);
  void AddLabel(const XDialogField& f);

  XDialogLayout form_;
};

// The size of a label's text (lines separated by CR LF) in the named font.
XLabelSize MeasureXDialogText(const std::string& text, const std::string& font);

}  // namespace kv
