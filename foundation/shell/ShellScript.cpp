#include "foundation/shell/ShellScript.h"

#include <algorithm>
#include <map>
#include <set>

#include "foundation/shell/ShellPrograms.h"
#include "foundation/shell/ShellTracker.h"

namespace kv {

namespace {

const char* const kOptionWhere = "am Anfang eines Worts, das sein Programm als Option liest";

// Collects the refusals, each value once.
class Refusals {
 public:
  void Add(const ValueRef& value, Refusal reason, const std::string& where) {
    if (!seen_.insert(value.get()).second) return;
    list_.push_back({value, reason, where});
  }
  void Take(std::vector<RefusedValue>& more) {
    for (RefusedValue& r : more) Add(r.value, r.reason, r.where);
  }
  std::vector<RefusedValue> list_;

 private:
  std::set<const ExpandedValue*> seen_;
};

}  // namespace

ShellScript BuildShellScript(const ExpandedText& text) {
  std::vector<shell::Slot> slots;
  shell::ValueFlow flow;
  shell::Tracker tracker(slots, flow);
  // The text's values, each once in the order they first stand (a slot names one by its
  // index), and the variable of each.
  std::vector<ValueRef> values;
  std::map<const ExpandedValue*, std::size_t> indexOf;
  std::vector<std::string> names;
  // The text's pieces: literal text, or the slot of a value.
  std::vector<std::pair<std::string, std::size_t>> pieces;
  constexpr std::size_t kLiteral = static_cast<std::size_t>(-1);
  for (const ExpandedText::Piece& p : text.Pieces()) {
    if (!p.value) {
      for (char c : p.text) tracker.Put(c);
      pieces.emplace_back(p.text, kLiteral);
      continue;
    }
    const auto [found, added] = indexOf.emplace(p.value.get(), values.size());
    if (added) {
      values.push_back(p.value);
      names.push_back("KV_V" + std::to_string(values.size()));
    }
    const std::size_t slot = slots.size();
    slots.push_back({found->second, {}, ValuePlace::Data, {}, false});
    slots[slot].reference = tracker.Reference(slot, names[found->second]);
    pieces.emplace_back(std::string(), slot);
  }
  tracker.End();
  const shell::ValueFlow::Arguments arguments = flow.Settle(slots);
  ShellScript out;
  out.arguments = arguments.place;
  out.argumentsWhy = arguments.why;
  out.argumentsOption = arguments.option;
  std::vector<bool> referenced(values.size(), false);
  Refusals refused;
  for (const auto& [piece, slot] : pieces) {
    if (slot == kLiteral) {
      out.text += piece;
      continue;
    }
    const shell::Slot& s = slots[slot];
    const ValueRef& v = values[s.value];
    const std::string& value = v->text;
    switch (s.place) {
      case ValuePlace::Data:
        if (s.option && !value.empty() && value[0] == '-') {
          refused.Add(v, Refusal::Option, kOptionWhere);
          break;
        }
        out.text += s.reference;
        referenced[s.value] = true;
        break;
      case ValuePlace::Arithmetic:
        if (NumberValue(value))
          out.text += value;
        else
          refused.Add(v, Refusal::Arithmetic, {});
        break;
      case ValuePlace::Code: refused.Add(v, Refusal::Code, s.why); break;
    }
  }
  out.refused = std::move(refused.list_);
  // The variables in the order of their names.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (referenced[i]) out.env.emplace_back(names[i], values[i]->text);
  return out;
}

ProgramWords BuildProgramWords(const std::vector<ExpandedText>& words) {
  ProgramWords out;
  // The words as the reading sees them: a value is a computed part.
  std::vector<shell::CommandWord> shown;
  for (const ExpandedText& w : words) {
    shell::CommandWord s;
    for (const ExpandedText::Piece& p : w.Pieces()) {
      if (p.value)
        s.AddComputed();
      else
        s.Add(p.text);
    }
    shown.push_back(std::move(s));
  }
  const shell::CommandReading reading = shell::ReadCommand(shown);
  Refusals refused;
  // What the script before them does with its arguments.
  ValuePlace arguments = ValuePlace::Data;
  std::string argumentsWhy;
  bool argumentsOption = false;
  const auto refuseAll = [&](const ExpandedText& w, Refusal reason, const std::string& where) {
    for (const ExpandedText::Piece& p : w.Pieces())
      if (p.value) refused.Add(p.value, reason, where);
  };
  for (std::size_t i = 1; i < words.size(); ++i) {
    const shell::WordUse& use = reading.words[i];
    if (use.use == shell::Use::Script) {
      ShellScript script = BuildShellScript(words[i]);
      for (auto& e : script.env) out.env.push_back(std::move(e));
      refused.Take(script.refused);
      arguments = script.arguments;
      argumentsWhy = script.argumentsWhy;
      argumentsOption = script.argumentsOption;
      out.args.push_back(std::move(script.text));
      continue;
    }
    out.args.push_back(words[i].Open());
    if (use.use == shell::Use::Code || use.use == shell::Use::SameShell) {
      refuseAll(words[i], Refusal::Code, use.why);
      continue;
    }
    bool option = use.option;
    if (use.use == shell::Use::Argument) {
      option = option || argumentsOption;
      if (arguments == ValuePlace::Code) {
        refuseAll(words[i], Refusal::Code, argumentsWhy);
        continue;
      }
      if (arguments == ValuePlace::Arithmetic)
        for (const ExpandedText::Piece& p : words[i].Pieces())
          if (p.value && !NumberValue(p.value->text)) refused.Add(p.value, Refusal::Arithmetic, {});
    }
    // The value the word begins with, if any.
    const std::vector<ExpandedText::Piece>& pieces = words[i].Pieces();
    const ValueRef first = pieces.empty() ? nullptr : pieces.front().value;
    if (option && first && !first->text.empty() && first->text[0] == '-') refused.Add(first, Refusal::Option, kOptionWhere);
  }
  out.refused = std::move(refused.list_);
  return out;
}

}  // namespace kv
