/*
 * Translates option kinds, properties and check states to their names, and property names back to
 * values. The name tables are indexed by the enum value.
 */
#include "jobs/options/OptionKinds.h"

#include <array>

#include "platform/Text.h"

namespace kv {

namespace {
// Must keep the order of OptionKind; at() throws for a value beyond the table.
constexpr std::array<std::string_view, 10> kKindNames = {
    "CheckBox", "ButtonEdit", "TextEdit", "SpinEdit", "TimeEdit",
    "DateEdit", "CheckList",  "RadioGroup", "Memo",   "JobList"};
// Must keep the order of OptionProp, since ParseOptionProp turns the index found back into the
// enum.
constexpr std::array<std::string_view, 11> kPropNames = {
    "Checked", "State", "Text", "Value", "Time", "Date", "EditValue", "ItemIndex", "Height", "Tag", "Lines"};
}  // namespace

std::string_view OptionKindName(OptionKind k) { return kKindNames.at(static_cast<std::size_t>(k)); }

std::string_view OptionPropName(OptionProp p) { return kPropNames.at(static_cast<std::size_t>(p)); }

bool ParseOptionProp(std::string_view name, OptionProp& out) {
  for (std::size_t i = 0; i < kPropNames.size(); ++i) {
    if (AnsiSameText(kPropNames[i], name)) {
      out = static_cast<OptionProp>(i);
      return true;
    }
  }
  // The caller's out value is left untouched here.
  return false;
}

std::string_view CheckStateName(CheckState s) {
  switch (s) {
    case CheckState::Checked:
      return "cbsChecked";
    case CheckState::Grayed:
      return "cbsGrayed";
    case CheckState::Unchecked:
      break;
  }
  return "cbsUnchecked";
}

}  // namespace kv
