// The programs that start another program: read through to the program they start, with
// their own options skipped. One whose options are not known counts as a shell: what
// follows such an option is code.
#include <algorithm>
#include <initializer_list>

#include "foundation/shell/ShellReader.h"

namespace kv::shell {

namespace {

// The options of a wrapper.
struct Options {
  std::string_view flags;       // one-letter options without a value
  std::string_view withValue;   // one-letter options whose value is the rest of the word or the next word
  std::string_view joinedOnly;  // one-letter options whose value, if any, is the rest of the word
  std::initializer_list<std::string_view> longFlags;
  std::initializer_list<std::string_view> longValue;  // "--name=value" or "--name value"
};

// The primaries of find that take the next word as their argument.
bool FindArgument(std::string_view primary) {
  return Starts(primary, "-newer") ||
         OneOf(primary, {"-amin", "-atime", "-cmin", "-ctime", "-fstype", "-gid", "-group", "-ilname", "-iname",
                         "-inum", "-ipath", "-iregex", "-iwholename", "-links", "-lname", "-mmin", "-mtime", "-name",
                         "-path", "-perm", "-regex", "-samefile", "-size", "-type", "-uid", "-used", "-user",
                         "-wholename", "-xtype", "-context", "-fls", "-fprint", "-fprint0", "-printf", "-maxdepth",
                         "-mindepth", "-regextype", "-files0-from", "-D", "-O"});
}

}  // namespace

namespace {

// Skips the options of a wrapper from `from` on; answers the first word after them, or
// npos where an option is not known (the reader has made the rest code).
class OptionWalk {
 public:
  // `o` must outlive the walk (a named object, not a temporary).
  OptionWalk(CommandReader& r, std::string_view program, const Options& o) : r_(r), program_(program), o_(o) {}
  OptionWalk(CommandReader&, std::string_view, Options&&) = delete;

  std::size_t Skip(std::size_t from, std::size_t end) {
    std::size_t i = from;
    while (i < end && r_.OptionWord(i)) {
      const std::string& a = r_.Word(i).Text();
      if (a == "--") return i + 1;
      if (Starts(a, "--")) {
        const std::string_view name = std::string_view(a).substr(0, a.find('='));
        if (OneOf(name, o_.longValue)) {
          i += a.find('=') == std::string::npos ? 2 : 1;
        } else if (OneOf(name, o_.longFlags)) {
          ++i;
        } else {
          return Unknown(i, end);
        }
        seen_.push_back(std::string(name));
        continue;
      }
      std::size_t next = i + 1;
      for (std::size_t k = 1; k < a.size(); ++k) {
        const char c = a[k];
        seen_.push_back(std::string("-") + c);
        if (o_.flags.find(c) != std::string_view::npos) continue;
        if (o_.joinedOnly.find(c) != std::string_view::npos) break;
        if (o_.withValue.find(c) != std::string_view::npos) {
          if (k + 1 == a.size()) next = i + 2;  // the value is the next word
          break;
        }
        return Unknown(i, end);
      }
      i = next;
    }
    return std::min(i, end);
  }
  bool Saw(std::string_view option) const { return std::find(seen_.begin(), seen_.end(), option) != seen_.end(); }

 private:
  std::size_t Unknown(std::size_t i, std::size_t end) {
    r_.CodeFrom(i, end, why::UnknownOption(program_, r_.Word(i).Text()));
    r_.SetInput(Input::Code, why::InputOf(program_));
    return std::string::npos;
  }

  CommandReader& r_;
  std::string_view program_;
  const Options& o_;
  std::vector<std::string> seen_;
};

}  // namespace

namespace {

// A wrapper read by its options alone: after them and `operands` words of its own (a
// duration, a file) comes the program it starts, with the line's environment.
void Through(CommandReader& r, std::size_t at, std::size_t end, std::string_view name, const Options& o,
             std::size_t operands, bool environment) {
  OptionWalk walk(r, name, o);
  std::size_t i = walk.Skip(at + 1, end);
  if (i == std::string::npos) return;
  for (std::size_t n = 0; n < operands && i < end; ++n) ++i;
  r.Command(i, end, CommandReader::Level::Program, environment);
}

void Nice(CommandReader& r, std::size_t at, std::size_t end, bool environment) {
  std::size_t i = at + 1;
  // "-5": the old form of -n 5.
  if (i < end && r.OptionWord(i) && r.Word(i).Text().find_first_not_of("0123456789", 1) == std::string::npos) ++i;
  const Options o{"", "n", "", {}, {"--adjustment"}};
  OptionWalk walk(r, "nice", o);
  i = walk.Skip(i, end);
  if (i != std::string::npos) r.Command(i, end, CommandReader::Level::Program, environment);
}

// ionice, chrt and taskset: they start a program unless they are given a process.
void Scheduler(CommandReader& r, std::size_t at, std::size_t end, std::string_view name, bool environment) {
  const Options ionice{"t", "cnpPu", "", {"--ignore"}, {"--class", "--classdata", "--pid", "--pgid", "--uid"}};
  const Options chrt{"abdefiorRvpm", "TPD", "", {"--all-tasks", "--batch", "--deadline", "--fifo", "--idle",
                                                   "--other", "--rr", "--reset-on-fork", "--verbose", "--pid",
                                                   "--max"},
                     {"--sched-runtime", "--sched-period", "--sched-deadline"}};
  const Options taskset{"acp", "", "", {"--all-tasks", "--cpu-list", "--pid"}, {}};
  const Options& o = name == "ionice" ? ionice : name == "chrt" ? chrt : taskset;
  OptionWalk walk(r, name, o);
  std::size_t i = walk.Skip(at + 1, end);
  if (i == std::string::npos) return;
  // With a process given (-p) or -m, nothing is started: the words are numbers.
  if (walk.Saw("-p") || walk.Saw("--pid") || walk.Saw("-P") || walk.Saw("-u") || walk.Saw("-m") ||
      walk.Saw("--pgid") || walk.Saw("--uid") || walk.Saw("--max"))
    return;
  if (name == "taskset" && i < end) ++i;  // the mask or list
  if (name == "chrt" && i < end && !r.Computed(i) && r.Word(i).Text().find_first_not_of("0123456789") == std::string::npos)
    ++i;  // the priority
  r.Command(i, end, CommandReader::Level::Program, environment);
}

// env: its options, then the assignments it makes, then the program; a value may take the
// line's environment away from the program.
void Env(CommandReader& r, std::size_t at, std::size_t end, bool environment) {
  bool keeps = environment, optionsDone = false;
  std::size_t i = at + 1;
  for (; i < end; ++i) {
    const std::string& a = r.Word(i).Text();
    if (r.Prefix(i).find('=') != std::string_view::npos && (a[0] != '-' || optionsDone)) {
      r.Assignment(i);
      optionsDone = true;  // the options come before the first assignment
      continue;
    }
    if (r.Computed(i) || optionsDone || a.size() < 2 || a[0] != '-') {
      if (a == "-" && !r.Computed(i) && !optionsDone) {
        keeps = false;
        continue;
      }
      break;
    }
    if (a == "--") {
      optionsDone = true;
      continue;
    }
    const bool cluster = a[1] != '-';
    if (a == "--split-string" || Starts(a, "--split-string=") || (cluster && a.find('S') != std::string::npos)) {
      r.CodeFrom(i, end, "in env -S, das den Text selbst in Wörter teilt und ausführt");
      r.SetInput(Input::Code, why::InputOf("env -S"));
      return;
    }
    if (a == "--ignore-environment" || (cluster && a.find('i') != std::string::npos)) keeps = false;
    if (a == "-u" || a == "--unset" || a == "-C" || a == "--chdir") {
      // The variable taken away: without a KV_V variable a reference is empty.
      if (a[1] == 'u' || a == "--unset") keeps = keeps && !(i + 1 < end && Starts(r.Prefix(i + 1), "KV_V"));
      ++i;
      continue;
    }
    if (Starts(a, "--unset=")) {
      keeps = keeps && !Starts(std::string_view(a).substr(8), "KV_V");
      continue;
    }
    if (Starts(a, "--chdir=") || OneOf(a, {"-0", "--null", "-v", "--debug", "--ignore-environment"}) ||
        (cluster && a.find_first_not_of("i0v", 1) == std::string::npos))
      continue;
    r.CodeFrom(i, end, why::UnknownOption("env", a));
    r.SetInput(Input::Code, why::InputOf("env"));
    return;
  }
  r.Command(i, end, CommandReader::Level::Program, keeps);
}

// sudo and doas: the shell they may start gets no environment of this line; -s and -i run
// a shell with the words joined.
void Sudo(CommandReader& r, std::size_t at, std::size_t end, std::string_view name) {
  const Options sudo{"AbEHkKnPSBNelvV", "CDghpRrtTUu", "",
                     {"--askpass", "--background", "--preserve-env", "--set-home", "--non-interactive",
                      "--preserve-groups", "--stdin", "--bell", "--reset-timestamp", "--remove-timestamp",
                      "--edit", "--list", "--validate", "--version"},
                     {"--close-from", "--chdir", "--group", "--host", "--prompt", "--chroot", "--role", "--type",
                      "--command-timeout", "--other-user", "--user"}};
  const Options doas{"nL", "Cu", "", {}, {}};
  for (std::size_t i = at + 1; i < end && r.OptionWord(i) && r.Word(i) != "--"; ++i) {
    const std::string& a = r.Word(i).Text();
    if (a == "--shell" || a == "--login" || (a[1] != '-' && a.find_first_of("si") != std::string::npos)) {
      r.CodeFrom(i, end, "in einem Befehl, den " + std::string(name) + " " + a + " einer Shell gibt");
      r.SetInput(Input::Code, why::InputOf(name));
      return;
    }
    if (a.size() > 1 && a[1] != '-' && std::string_view(name == "sudo" ? sudo.withValue : doas.withValue).find(a.back()) != std::string_view::npos)
      ++i;
  }
  OptionWalk walk(r, name, name == "sudo" ? sudo : doas);
  std::size_t i = walk.Skip(at + 1, end);
  if (i == std::string::npos) return;
  if (walk.Saw("-e") || walk.Saw("--edit") || walk.Saw("-l") || walk.Saw("--list")) {
    r.CodeFrom(i, end, "in einem Befehl, den " + std::string(name) + " nicht als Programm startet");
    return;
  }
  for (; name == "sudo" && i < end && r.Prefix(i).find('=') != std::string_view::npos; ++i) r.Assignment(i);
  r.Command(i, end, CommandReader::Level::Program, false);
}

void Runuser(CommandReader& r, std::size_t at, std::size_t end) {
  // Only with -u does it start a program itself; otherwise the user's shell gets the words.
  const Options o{"mp", "ugGw", "", {"--preserve-environment"}, {"--user", "--group", "--supp-group", "--whitelist-environment"}};
  OptionWalk walk(r, "runuser", o);
  std::size_t i = walk.Skip(at + 1, end);
  if (i == std::string::npos) return;
  if (!walk.Saw("-u") && !walk.Saw("--user")) {
    r.CodeFrom(at + 1, end, why::RunsWords("runuser"));
    r.SetInput(Input::Code, why::InputOf("runuser"));
    return;
  }
  r.Command(i, end, CommandReader::Level::Program, false);
}

void Flock(CommandReader& r, std::size_t at, std::size_t end, bool environment) {
  // "flock FILE -c COMMAND" hands the command to $SHELL -c, which may be any shell.
  for (std::size_t i = at + 1; i < end; ++i) {
    const std::string_view p = r.Prefix(i);
    if (p == "--command" || Starts(p, "--command=") || (p.size() > 1 && p[0] == '-' && p[1] != '-' && p.find('c') != std::string_view::npos)) {
      r.CodeFrom(i, end, "im Befehl von flock -c, den flock der Shell aus $SHELL gibt");
      r.SetInput(Input::Code, why::InputOf("flock -c"));
      return;
    }
  }
  Through(r, at, end, "flock",
          {"sxeunoF", "wE", "", {"--shared", "--exclusive", "--unlock", "--nonblock", "--nb", "--close", "--no-fork", "--verbose"},
           {"--wait", "--timeout", "--conflict-exit-code"}},
          1, environment);
}

// find: its starting points are data, the commands of -exec and the like are programs,
// and a computed word elsewhere may change the expression.
void Find(CommandReader& r, std::size_t at, std::size_t end, bool environment) {
  std::size_t i = at + 1;
  while (i < end && !r.Computed(i) && (OneOf(r.Word(i).Text(), {"-H", "-L", "-P"}) || Starts(r.Word(i).Text(), "-D") || Starts(r.Word(i).Text(), "-O")))
    i += (r.Word(i) == "-D" || r.Word(i) == "-O") ? 2 : 1;
  // The starting points: a value there that begins with "-" would be read as an expression.
  for (; i < end && !(!r.Computed(i) && (r.Word(i).Text()[0] == '-' || OneOf(r.Word(i).Text(), {"(", "!", ")", ","}))); ++i) {
    r.Set(i, Use::Data);
    r.SetOption(i);
  }
  while (i < end) {
    const std::string& a = r.Word(i).Text();
    if (!r.Computed(i) && OneOf(a, {"-exec", "-execdir", "-ok", "-okdir"})) {
      std::size_t k = i + 1;
      while (k < end && !(!r.Computed(k) && (r.Word(k) == ";" || r.Word(k) == "+"))) ++k;
      r.Command(i + 1, k, CommandReader::Level::Program, environment);
      i = k + 1;
      continue;
    }
    if (!r.Computed(i) && a == "-fprintf") {
      i += 3;
      continue;
    }
    if (!r.Computed(i) && FindArgument(a)) {
      i += 2;
      continue;
    }
    if (r.Computed(i)) r.Set(i, Use::Code, "in einem Ausdruck von find, den ein Wert ändern kann");
    ++i;
  }
}

}  // namespace

bool CommandReader::Wrapper(std::size_t at, std::size_t end, std::string_view name, bool environment) {
  if (name == "nohup") {
    Through(*this, at, end, name, {"", "", "", {"--help", "--version"}, {}}, 0, environment);
  } else if (name == "nice") {
    Nice(*this, at, end, environment);
  } else if (name == "timeout") {
    Through(*this, at, end, name,
            {"v", "sk", "", {"--preserve-status", "--foreground", "--verbose"}, {"--signal", "--kill-after"}}, 1,
            environment);
  } else if (name == "setsid") {
    Through(*this, at, end, name, {"cfw", "", "", {"--ctty", "--fork", "--wait"}, {}}, 0, environment);
  } else if (name == "stdbuf") {
    Through(*this, at, end, name, {"", "ioe", "", {}, {"--input", "--output", "--error"}}, 0, environment);
  } else if (name == "time") {  // the program, not the shell's keyword
    Through(*this, at, end, name,
            {"apqv", "fo", "", {"--append", "--portability", "--quiet", "--verbose"}, {"--format", "--output"}}, 0,
            environment);
  } else if (name == "ionice" || name == "chrt" || name == "taskset") {
    Scheduler(*this, at, end, name, environment);
  } else if (name == "env") {
    Env(*this, at, end, environment);
  } else if (name == "sudo" || name == "doas") {
    Sudo(*this, at, end, name);
  } else if (name == "runuser") {
    Runuser(*this, at, end);
  } else if (name == "flock") {
    Flock(*this, at, end, environment);
  } else if (name == "xargs") {
    Xargs(at, end, environment);
  } else if (name == "find") {
    Find(*this, at, end, environment);
  } else {
    return false;
  }
  return true;
}

// A member, for it reads back what the reader made of its program's words.
void CommandReader::Xargs(std::size_t at, std::size_t end, bool environment) {
  const Options o{"0rtpxo", "adEILnPs", "eil",
                  {"--null", "--no-run-if-empty", "--verbose", "--interactive", "--exit", "--open-tty", "--show-limits"},
                  {"--arg-file", "--delimiter", "--eof", "--replace", "--max-lines", "--max-args", "--max-procs",
                   "--max-chars", "--process-slot-var"}};
  OptionWalk walk(*this, "xargs", o);
  const std::size_t i = walk.Skip(at + 1, end);
  if (i == std::string::npos) return;
  // The program's own input is /dev/null unless -a or -o leaves it the input of xargs.
  const bool passesInput = walk.Saw("-a") || walk.Saw("--arg-file") || walk.Saw("-o") || walk.Saw("--open-tty");
  const Input inputBefore = out_.input;
  const std::string whyBefore = out_.inputWhy;
  Command(i, end, Level::Program, environment);
  if (passesInput) return;
  out_.input = inputBefore;
  out_.inputWhy = whyBefore;
  // Each entry it reads becomes a word of the program: after its words, or inside any
  // of them (-I).
  const auto dataWord = [](const WordUse& u) { return (u.use == Use::Data || u.use == Use::Argument) && !u.option; };
  bool data = true;
  if (walk.Saw("-I") || walk.Saw("-i") || walk.Saw("--replace")) {
    for (std::size_t j = i; j < end; ++j) data = data && dataWord(out_.words[j]);
  } else if (i < end) {
    std::vector<CommandWord> probe(words_.begin() + static_cast<long>(i), words_.begin() + static_cast<long>(end));
    probe.push_back(CommandWord::ComputedOnly());
    const CommandReading r = ReadCommand(probe);
    data = dataWord(r.words.back());
  }
  if (!data) SetInput(Input::Code, "in der Eingabe von xargs, die es als Wörter eines Programms gibt, das sie als Code oder Option liest");
}

}  // namespace kv::shell
