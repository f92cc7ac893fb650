#pragma once
// The run-time input dialog tXdialog: a modal form built from a markup (see
// XDialogMarkup.h) whose entries it keeps between calls, so that a dialog shown again
// starts with the user's last entries unless the markup sets new ones. The form itself
// is shown by the registered window host; without one nothing can be asked and the
// call answers as a cancel.
#include <memory>
#include <string>

#include "foundation/XDialogMarkup.h"

namespace kv {

class tXdialog {
 public:
  tXdialog();

  // Texts empty, numbers 0, dates today and times the current time of day, boxes clear,
  // LoadValues on.
  void ResetValues();

  // Builds and shows the form. True when the user confirmed with OK (the kept values
  // then hold the entries); false after cancel (they hold what the value tags set).
  bool Execute(const std::string& markup);

  // Readers by field number; outside 1 to 9: empty, 0, today, the current time, false.
  std::string GetText(int n) const;
  std::string GetMemo(int n) const;
  int GetInteger(int n) const;
  Currency GetCurrency(int n) const;
  TDateTime GetDate(int n) const;
  TDateTime GetTime(int n) const;
  bool GetBoolean(int n) const;

  // Writers; outside 1 to 9 they do nothing.
  void SetText(int n, const std::string& value);
  void SetMemo(int n, const std::string& value);
  void SetInteger(int n, int value);
  void SetCurrency(int n, Currency value);
  void SetDate(int n, TDateTime value);  // the date part only
  void SetTime(int n, TDateTime value);
  void SetBoolean(int n, bool value);

  // When set, the value tags of the markup overwrite the kept values before the form
  // is shown; when clear, every field shows its kept value.
  bool LoadValues = true;

  // The editors, labels and boxes of the last form built (the Enter key moves on from
  // field to field when there are two or more).
  int FieldCount() const { return fieldCount_; }
  const XDialogValues& Values() const { return values_; }

 private:
  XDialogValues values_;
  int fieldCount_ = 0;
};

extern std::unique_ptr<tXdialog> xDialog;

// A failure inside the dialog's key handler: one line in DebugInfo (program base name,
// module tag, "Exception - ", the code address and the message).
void XDialogKeyError(const std::string& message);
// A label font that cannot be applied (introduction: label 0).
void XDialogFontError(int label, const std::string& font, const std::string& message);

}  // namespace kv
