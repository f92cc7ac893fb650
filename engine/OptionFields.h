#pragma once
// A settings record of the engine names each of its plain fields once, beside the option
// it is read from, in a table of its own; one reader fills any such record. The member's
// type says how the option is read: a tick, a number, a text or a three-way state, so a
// field cannot be read the wrong way and a new field is one row. What a record works out
// from several options (or from an option's tag or items) it adds after the table.
#include <span>
#include <string>
#include <variant>

#include "jobs/options/OptionModel.h"

namespace kv {

template <class Record>
struct OptionField {
  const char* option;  // a literal: the run looks the name up by its address once
  std::variant<bool Record::*, long long Record::*, std::string Record::*, CheckState Record::*> member;
};

inline void TakeOption(const Option& o, bool& into) { into = o.Checked(); }
inline void TakeOption(const Option& o, long long& into) { into = o.Value(); }
inline void TakeOption(const Option& o, std::string& into) { into = o.Text(); }
inline void TakeOption(const Option& o, CheckState& into) { into = o.State(); }

// Run: the run's reader (RunContext), which answers O(name).
template <class Record, class Run>
void ReadOptionFields(Run& run, std::span<const OptionField<Record>> fields, Record& into) {
  for (const OptionField<Record>& f : fields)
    std::visit([&](auto member) { TakeOption(run.O(f.option), into.*member); }, f.member);
}

}  // namespace kv
