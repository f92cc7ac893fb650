/*
 * Appends summary lines to the caller's list; the conditional functions look the option up again
 * on each call, so no state is kept between lines.
 */
#include "tasks/protocol/StatLines.h"

#include "platform/Text.h"

namespace kv {

namespace {

// A missing option, or one that is not a check box, counts as unchecked, so nothing is left out.
bool NotNullOnly(const JobSession& session) {
  const Option* o = session.Model().Find("LogNotNullOnly");
  return o && o->IsCheckBox() && o->Checked();
}

}  // namespace

void AddStatLine(StringList& memo, const std::string& text) { memo.Add(text); }

void AddStatText(const JobSession& session, StringList& memo, const std::string& label,
                 const std::string& value) {
  // Trimming serves the test only: " 5" is added with its blank.
  if (NotNullOnly(session) && Trim(value).empty()) return;
  memo.Add(label + value);
}

void AddStatTextIf(const JobSession& session, StringList& memo, const std::string& label, bool condition,
                   const std::string& value) {
  if (NotNullOnly(session) && (Trim(value).empty() || !condition)) return;
  memo.Add(label + value);
}

void AddStatNumber(const JobSession& session, StringList& memo, const std::string& text, double number) {
  // Exact comparison: 0.004 keeps its line even if the text shows it rounded to 0.00.
  if (NotNullOnly(session) && number == 0.0) return;
  memo.Add(text);
}

}  // namespace kv
