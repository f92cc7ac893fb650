/*
 * Turns text with sealed values into something a shell or program can be given, and lists the
 * values that may not go in. BuildShellScript works in two passes: it feeds the text to the
 * tracker with a slot for each value, then, once the flow has settled the places, writes the
 * output. BuildProgramWords does the same for a word list, passes script words to BuildShellScript
 * and judges the later argument words by what that script does with its arguments.
 */
#include "foundation/ShellScript.h"

#include <algorithm>
#include <map>

#include "foundation/SealedValues.h"
#include "foundation/ShellPrograms.h"
#include "foundation/ShellTracker.h"

namespace kv {

namespace {

using shell::kComputed;

const char* const kOptionWhere = "am Anfang eines Worts, das sein Programm als Option liest";

// Collects the refusals, each value once.
class Refusals {
 public:
  explicit Refusals(std::size_t count) : seen_(count, false) {}
  void Add(std::size_t index, Refusal reason, const std::string& where) {
    // The first reason found for a value stays, even if a later occurrence is refused for another
    // one.
    if (seen_[index]) return;
    seen_[index] = true;
    list_.push_back({index, reason, where});
  }
  void Take(std::vector<RefusedValue>& more) {
    for (RefusedValue& r : more) Add(r.index, r.reason, r.where);
  }
  std::vector<RefusedValue> list_;

 private:
  std::vector<bool> seen_;
};

}  // namespace

ShellScript BuildShellScript(std::string_view sealed, const SealedValues& seals) {
  std::vector<shell::Slot> slots;
  shell::ValueFlow flow;
  shell::Tracker tracker(slots, flow);
  // A value that occurs twice keeps one variable, but each occurrence gets its own slot, since one
  // may be data and the other code.
  std::map<std::size_t, std::string> names;  // value index -> variable name
  // The text's pieces: literal text, or the slot of a value.
  std::vector<std::pair<std::string, std::size_t>> pieces;
  constexpr std::size_t kLiteral = static_cast<std::size_t>(-1);
  seals.Walk(
      sealed,
      [&](std::string_view piece) {
        for (char c : piece) tracker.Put(c);
        pieces.emplace_back(std::string(piece), kLiteral);
      },
      [&](std::size_t index) {
        auto found = names.find(index);
        if (found == names.end()) found = names.emplace(index, "KV_V" + std::to_string(names.size() + 1)).first;
        const std::size_t slot = slots.size();
        slots.push_back({index, {}, ValuePlace::Data, {}, false});
        // The slot must be in the list before this call, which names it by its position.
        slots[slot].reference = tracker.Reference(slot, found->second);
        pieces.emplace_back(std::string(), slot);
      });
  tracker.End();
  // Places are read only after this step; the second loop relies on them, which is why no output
  // is written during the walk.
  const shell::ValueFlow::Arguments arguments = flow.Settle(slots);
  ShellScript out;
  out.arguments = arguments.place;
  out.argumentsWhy = arguments.why;
  out.argumentsOption = arguments.option;
  std::vector<bool> referenced(seals.Count(), false);
  Refusals refused(seals.Count());
  for (const auto& [text, slot] : pieces) {
    if (slot == kLiteral) {
      out.text += text;
      continue;
    }
    const shell::Slot& s = slots[slot];
    const std::string& value = seals.Value(s.value);
    switch (s.place) {
      case ValuePlace::Data:
        // A reference protects the value from the shell, but the program would still read a
        // leading "-" as an option.
        if (s.option && !value.empty() && value[0] == '-') {
          refused.Add(s.value, Refusal::Option, kOptionWhere);
          break;
        }
        out.text += s.reference;
        referenced[s.value] = true;
        break;
      case ValuePlace::Arithmetic:
        // A number is written into the text itself and needs no variable.
        if (NumberValue(value))
          out.text += value;
        else
          refused.Add(s.value, Refusal::Arithmetic, {});
        break;
      case ValuePlace::Code: refused.Add(s.value, Refusal::Code, s.why); break;
    }
  }
  out.refused = std::move(refused.list_);
  // Only values that the text refers to reach the environment; one that was refused or written as
  // a number everywhere is left out.
  for (const auto& [index, name] : names)
    if (referenced[index]) out.env.emplace_back(name, seals.Value(index));
  // The variables in the order of their names.
  std::sort(out.env.begin(), out.env.end(), [](const auto& a, const auto& b) {
    // Shorter names first, so KV_V2 comes before KV_V10, which a plain text comparison would
    // reverse.
    return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
  });
  return out;
}

ProgramWords BuildProgramWords(const std::vector<std::string>& words, const SealedValues& seals) {
  ProgramWords out;
  // The words as the reading sees them: a value is a computed part.
  std::vector<std::string> shown;
  for (const std::string& w : words) {
    std::string s;
    // Each value becomes a single marker character, so the reading of the words does not depend on
    // what the value holds.
    seals.Walk(w, [&](std::string_view piece) { s.append(piece); }, [&](std::size_t) { s += kComputed; });
    shown.push_back(std::move(s));
  }
  const shell::CommandReading reading = shell::ReadCommand(shown, kComputed);
  Refusals refused(seals.Count());
  // What the script before them does with its arguments.
  ValuePlace arguments = ValuePlace::Data;
  std::string argumentsWhy;
  // These three start as plain data and are replaced by each script word, so the loop has to run
  // in word order.
  bool argumentsOption = false;
  // The value a word begins with, if any.
  const auto firstValue = [&](const std::string& w) {
    std::size_t first = static_cast<std::size_t>(-1);
    bool atStart = true;
    seals.Walk(
        w, [&](std::string_view) { atStart = false; },
        [&](std::size_t index) {
          // Only a value with nothing before it counts: in "--name=" followed by a value the
          // program sees the literal text first.
          if (atStart) first = index;
          atStart = false;
        });
    return first;
  };
  const auto refuseAll = [&](const std::string& w, Refusal reason, const std::string& where) {
    seals.Walk(w, [](std::string_view) {}, [&](std::size_t index) { refused.Add(index, reason, where); });
  };
  // Word 0, the program, is used for the reading but is not put into args.
  for (std::size_t i = 1; i < words.size(); ++i) {
    const shell::WordUse& use = reading.words[i];
    if (use.use == shell::Use::Script) {
      ShellScript script = BuildShellScript(words[i], seals);
      for (auto& e : script.env) out.env.push_back(std::move(e));
      refused.Take(script.refused);
      arguments = script.arguments;
      argumentsWhy = script.argumentsWhy;
      argumentsOption = script.argumentsOption;
      out.args.push_back(std::move(script.text));
      continue;
    }
    // The opened word is added even if its value is refused below, so args is fit for use only
    // when refused is empty.
    out.args.push_back(seals.Open(words[i]));
    if (use.use == shell::Use::Code || use.use == shell::Use::SameShell) {
      refuseAll(words[i], Refusal::Code, use.why);
      continue;
    }
    bool option = use.option;
    if (use.use == shell::Use::Argument) {
      // Either reader can make it an option: the program that gets the word, or the script that
      // passes it on.
      option = option || argumentsOption;
      if (arguments == ValuePlace::Code) {
        refuseAll(words[i], Refusal::Code, argumentsWhy);
        continue;
      }
      if (arguments == ValuePlace::Arithmetic)
        seals.Walk(
            words[i], [](std::string_view) {},
            [&](std::size_t index) {
              // Each value in the word must be a number on its own; the literal text around it is
              // not checked.
              if (!NumberValue(seals.Value(index))) refused.Add(index, Refusal::Arithmetic, {});
            });
    }
    const std::size_t first = firstValue(words[i]);
    if (option && first != static_cast<std::size_t>(-1) && !seals.Value(first).empty() && seals.Value(first)[0] == '-')
      refused.Add(first, Refusal::Option, kOptionWhere);
  }
  out.refused = std::move(refused.list_);
  return out;
}

}  // namespace kv
