#include "foundation/ShellScript.h"

#include <algorithm>
#include <map>

#include "foundation/SealedValues.h"
#include "foundation/ShellTracker.h"
#include "foundation/ShellWords.h"

namespace kv {

namespace {

using shell::Computed;
using shell::kComputed;

// The options of a wrapper that take the next word as their value.
const std::map<std::string, std::vector<std::string>>& Wrappers() {
  static const std::map<std::string, std::vector<std::string>> table = {
      {"env", {"-u", "--unset", "-C", "--chdir", "-S", "--split-string"}},
      {"nice", {"-n", "--adjustment"}},
      {"nohup", {}},
      {"timeout", {"-s", "--signal", "-k", "--kill-after"}},
      {"sudo", {"-u", "--user", "-g", "--group", "-h", "--host", "-p", "--prompt", "-C", "--close-from", "-D",
                "--chdir", "-r", "--role", "-t", "--type", "-T", "--command-timeout", "-U", "--other-user"}},
      {"xargs", {"-a", "--arg-file", "-d", "--delimiter", "-E", "-I", "-L", "--max-lines", "-n", "--max-args", "-P",
                 "--max-procs", "-s", "--max-chars", "--process-slot-var"}},
      {"setsid", {}},
      {"stdbuf", {"-i", "--input", "-o", "--output", "-e", "--error"}},
      {"ionice", {"-c", "--class", "-n", "--classdata", "-p", "--pid", "-P", "--pgid", "-u", "--uid"}},
  };
  return table;
}

// "-i" of env, also in a cluster ("-iv").
bool ClusterHasI(std::string_view a) {
  return a.size() > 1 && a[0] == '-' && a[1] != '-' && a.find('i') != std::string_view::npos;
}

bool TakesValue(const std::vector<std::string>& options, const std::string& word) {
  for (const std::string& o : options)
    if (word == o) return true;
  return false;
}

// The index of the shell's script among words from `from` on (the shell's own word
// before it); 0 when the shell reads no script given as a word.
std::size_t ShellScriptAfter(const std::vector<std::string>& words, std::size_t from) {
  bool script = false;
  for (std::size_t j = from; j < words.size(); ++j) {
    const std::string& a = words[j];
    if (Computed(a)) return script ? j : 0;
    if (a == "--") return script && j + 1 < words.size() ? j + 1 : 0;
    if (a.rfind("--", 0) == 0) {
      if (a == "--rcfile" || a == "--init-file") ++j;
      continue;
    }
    if (a.size() > 1 && (a[0] == '-' || a[0] == '+')) {
      if (a[0] == '-' && a.find('c') != std::string::npos) script = true;
      if (a.back() == 'o' || a.back() == 'O') ++j;  // -o option, +o option
      continue;
    }
    return script ? j : 0;
  }
  return 0;
}

}  // namespace

std::size_t ShellScriptWord(const std::vector<std::string>& words) { return FindShellScript(words).word; }

ShellScriptCall FindShellScript(const std::vector<std::string>& words) {
  ShellScriptCall call;
  std::size_t i = 0;
  while (i < words.size()) {
    if (Computed(words[i])) return {};
    const std::string name(shell::BaseName(words[i]));
    if (IsShellProgram(name)) {
      call.word = ShellScriptAfter(words, i + 1);
      return call;
    }
    auto wrapper = Wrappers().find(name);
    if (wrapper == Wrappers().end()) return {};
    // sudo resets the environment; env -i clears it, env -u takes a variable away.
    if (name == "sudo") call.environment = false;
    std::size_t j = i + 1;
    bool durationTaken = false;
    while (j < words.size()) {
      const std::string& a = words[j];
      if (Computed(a)) return {};
      if (name == "env" && (a == "-" || a == "--ignore-environment" || ClusterHasI(a) ||
                            ((a == "-u" || a == "--unset") && j + 1 < words.size() &&
                             words[j + 1].rfind("KV_V", 0) == 0)))
        call.environment = false;
      if (a == "--") {
        ++j;
        break;
      }
      if (a.size() > 1 && a[0] == '-') {
        j += TakesValue(wrapper->second, a) ? 2 : 1;
        continue;
      }
      if (name == "env" && a.find('=') != std::string::npos) {
        ++j;
        continue;
      }
      if (name == "timeout" && !durationTaken) {
        durationTaken = true;
        ++j;
        continue;
      }
      break;
    }
    i = j;
  }
  return {};
}

ShellScript BuildShellScript(std::string_view sealed, const SealedValues& seals, ValuePlace least) {
  std::vector<shell::Slot> slots;
  shell::ValueFlow flow;
  shell::Tracker tracker(slots, least, flow);
  std::map<std::size_t, std::string> names;  // value index -> variable name
  // The text's pieces: literal text, or the slot of a value (~index).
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
        slots.push_back({index, {}, ValuePlace::Proven});
        slots[slot].reference = tracker.Reference(slot, found->second);
        pieces.emplace_back(std::string(), slot);
      });
  tracker.End();
  const ValuePlace arguments = flow.LowerComputed(slots);
  ShellScript out;
  out.computesArguments = arguments == ValuePlace::Arithmetic;
  std::vector<bool> referenced(seals.Count(), false), refused(seals.Count(), false);
  for (const auto& [text, slot] : pieces) {
    if (slot == kLiteral) {
      out.text += text;
      continue;
    }
    const shell::Slot& s = slots[slot];
    if (s.place == ValuePlace::Proven) {
      out.text += s.reference;
      referenced[s.value] = true;
    } else if (ValueFits(seals.Value(s.value), s.place)) {
      out.text += seals.Value(s.value);
    } else if (!refused[s.value]) {
      refused[s.value] = true;
      out.refused.push_back({s.value, s.place});
    }
  }
  for (const auto& [index, name] : names)
    if (referenced[index]) out.env.emplace_back(name, seals.Value(index));
  // The variables in the order of their names.
  std::sort(out.env.begin(), out.env.end(), [](const auto& a, const auto& b) {
    return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
  });
  return out;
}

ProgramWords BuildProgramWords(const std::vector<std::string>& words, const SealedValues& seals) {
  ProgramWords out;
  // The words as the places see them: a value is a computed part.
  std::vector<std::string> shown;
  for (const std::string& w : words) {
    std::string s;
    seals.Walk(w, [&](std::string_view piece) { s.append(piece); }, [&](std::size_t) { s += kComputed; });
    shown.push_back(std::move(s));
  }
  const ShellScriptCall call = FindShellScript(shown);
  std::vector<bool> refused(seals.Count(), false);
  bool scriptComputesArguments = false;
  auto take = [&](ShellScript&& built) {
    for (auto& e : built.env) out.env.push_back(std::move(e));
    for (const RefusedValue& r : built.refused)
      if (!refused[r.index]) {
        refused[r.index] = true;
        out.refused.push_back(r);
      }
    out.args.push_back(std::move(built.text));
  };
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (i == call.word) {
      ShellScript script = BuildShellScript(words[i], seals, call.environment ? ValuePlace::Proven : ValuePlace::Script);
      scriptComputesArguments = script.computesArguments;
      take(std::move(script));
      continue;
    }
    ValuePlace place =
        WordPlace(std::vector<std::string>(shown.begin(), shown.begin() + static_cast<long>(i)), shown[i], kComputed);
    // An argument of a script that computes with its arguments ($(($1))): only a number.
    if (call.word != 0 && i > call.word && scriptComputesArguments) shell::Lower(place, ValuePlace::Arithmetic);
    if (place == ValuePlace::Proven) {
      out.args.push_back(seals.Open(words[i]));
      continue;
    }
    // Read as code by some program: as a shell would read it, to find the arithmetic.
    take(BuildShellScript(words[i], seals, place));
  }
  return out;
}

}  // namespace kv
