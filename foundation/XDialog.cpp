/*
 * Runs a modal input form from markup and keeps its entries for the next call. Execute builds the
 * layout, lets the window host show it and takes the entries over only on OK; the numbered readers
 * and writers work on the same kept values between calls. LoadValues is not cleared by Execute, so
 * value tags apply at every call until the caller switches it off.
 */
#include "foundation/XDialog.h"

#include <cmath>

#include "foundation/FoundationLists.h"
#include "foundation/Identity.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Trace.h"
#include "foundation/UiHost.h"

namespace kv {

std::unique_ptr<tXdialog> xDialog;

namespace {
// The field number is used directly as array index, so every access must pass this test first;
// slot 0 is out of reach.
bool InRange(int n) { return n >= 1 && n <= 9; }
// The fraction of a TDateTime is the time: 2.75 gives 0.75, which is 18:00.
TDateTime TimeOfDay(TDateTime t) { return t - std::trunc(t); }
}  // namespace

tXdialog::tXdialog() { ResetValues(); }

void tXdialog::ResetValues() {
  // Read once, so that date and time belong to the same moment even around midnight.
  const TDateTime now = Now();
  values_ = XDialogValues{};
  values_.dates.fill(std::trunc(now));
  values_.times.fill(TimeOfDay(now));
  LoadValues = true;
}

bool tXdialog::Execute(const std::string& markup) {
  UiHost* host = GetUiHost();
  const XLabelMeasure measure = [host](const std::string& text, const std::string& font) {
    return host ? host->MeasureXDialogLabel(text, font) : XRoughLabelSize(text, font);
  };
  const XDialogLayout form = XDialogBuild(markup, LoadValues, values_, measure, Now());
  // Set before the host is checked, so FieldCount describes the built form even when it was never
  // shown.
  fieldCount_ = form.fieldCount;
  if (!host) {
    DebugTrace("xDialog: kein Fenster, " + form.title + " abgebrochen");
    return false;
  }
  // The form edits a copy; after a cancel the changes made in the editors are dropped with it.
  XDialogValues entered = values_;
  // The cursor is restored for the time the form is open and the hourglass call follows when it
  // closes. Only a cancel then goes on to CursorDefault.
  CursorRestore();
  const bool ok = host->ShowXDialog(form, entered);
  CursorHourglassSave();
  if (!ok) {
    CursorDefault();
    return false;
  }
  // Editors may hand back a time part; cutting it keeps the rule of SetDate that kept dates are
  // whole days.
  for (TDateTime& d : entered.dates) d = std::trunc(d);
  values_ = entered;
  return true;
}

std::string tXdialog::GetText(int n) const { return InRange(n) ? values_.texts[n] : std::string(); }
std::string tXdialog::GetMemo(int n) const { return InRange(n) ? values_.memos[n] : std::string(); }
int tXdialog::GetInteger(int n) const { return InRange(n) ? values_.integers[n] : 0; }
Currency tXdialog::GetCurrency(int n) const { return InRange(n) ? values_.amounts[n] : 0; }
TDateTime tXdialog::GetDate(int n) const { return InRange(n) ? values_.dates[n] : Today(); }
TDateTime tXdialog::GetTime(int n) const { return InRange(n) ? values_.times[n] : TimeOfDay(Now()); }
bool tXdialog::GetBoolean(int n) const { return InRange(n) && values_.booleans[n]; }

void tXdialog::SetText(int n, const std::string& value) {
  if (InRange(n)) values_.texts[n] = value;
}
void tXdialog::SetMemo(int n, const std::string& value) {
  if (InRange(n)) values_.memos[n] = value;
}
void tXdialog::SetInteger(int n, int value) {
  if (InRange(n)) values_.integers[n] = value;
}
void tXdialog::SetCurrency(int n, Currency value) {
  if (InRange(n)) values_.amounts[n] = value;
}
void tXdialog::SetDate(int n, TDateTime value) {
  if (InRange(n)) values_.dates[n] = std::trunc(value);
}
void tXdialog::SetTime(int n, TDateTime value) {
  if (InRange(n)) values_.times[n] = value;
}
void tXdialog::SetBoolean(int n, bool value) {
  if (InRange(n)) values_.booleans[n] = value;
}

void XDialogKeyError(const std::string& message) {
  // Without the list the message is dropped, so a failure in the key handler does not lead to a
  // second one here.
  if (ListExists(&DebugInfo))
    DebugInfo.Add(ProgramBaseName + " . " + ModuleTag + " . " + "Exception - " + "0x0" + " : " + message);
}

void XDialogFontError(int label, const std::string& font, const std::string& message) {
  if (label == 0) DebugTrace("xDialog <FONT>" + font + "</FONT> - Fehler:" + message);
  else DebugTrace("xDialog Font Fehler " + message);
}

}  // namespace kv
