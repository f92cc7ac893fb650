#pragma once
// The kinds of option controls, the properties the job file stores of them and the
// storages (sections) they go to.
#include <string_view>

#include "platform/CheckList.h"
#include "platform/DateTime.h"

namespace kv {

// The editor a job option is shown in; it decides which value the option holds.
enum class OptionKind {
  CheckBox,    // Checked / State (three states when the catalogue allows grayed)
  ButtonEdit,  // Text, one line ("¶" for a line break)
  TextEdit,    // Text, one line
  SpinEdit,    // Value, a whole number
  TimeEdit,    // Time, a time of day as a fraction of a day
  DateEdit,    // Date, days since 30.12.1899, or no date
  CheckList,   // EditValue, bit i set when item i is checked
  RadioGroup,  // ItemIndex
  Memo,        // Lines
  JobList,     // Height of the job list (the splitter position)
};

// A property as the job file names it: key = control name + "_" + property name.
enum class OptionProp { Checked, State, Text, Value, Time, Date, EditValue, ItemIndex, Height, Tag, Lines };

// The three form storages. A catalogue entry holds a bit mask of them.
enum class Storage : unsigned { None = 0, Job = 1, Common = 2, Mail = 4 };
constexpr unsigned StorageBit(Storage s) { return static_cast<unsigned>(s); }

// The value a date edit holds when it shows no date: kNoDate (platform/DateTime.h).

std::string_view OptionKindName(OptionKind k);
std::string_view OptionPropName(OptionProp p);  // "Checked", "State", ...
// Case-insensitive; false for an unknown name.
bool ParseOptionProp(std::string_view name, OptionProp& out);

// "cbsUnchecked", "cbsChecked", "cbsGrayed".
std::string_view CheckStateName(CheckState s);

}  // namespace kv
