// The programs that start another program: read through to the program they start, with
// their own options skipped. One whose options are not known counts as a shell: what
// follows such an option is code.
#include <algorithm>
#include <initializer_list>

#include "foundation/ShellReader.h"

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
      const std::string& a = r_.Word(i);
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
    r_.CodeFrom(i, end, why::UnknownOption(program_, r_.Word(i)));
    r_.SetInput(Input::Code, why::InputOf(program_));
    return std::string::npos;
  }

  CommandReader& r_;
  std::string_view program_;
  const Options& o_;
  std::vector<std::string> seen_;
};

}  // namespace

bool CommandReader::Wrapper(std::size_t at, std::size_t end, std::string_view name, bool environment) {
  const auto through = [&](const Options& o, std::size_t operands, bool keepsEnvironment) {
    OptionWalk walk(*this, name, o);
    std::size_t i = walk.Skip(at + 1, end);
    if (i == std::string::npos) return;
    for (std::size_t n = 0; n < operands && i < end; ++n) ++i;  // a duration, a mask, a file
    Command(i, end, Level::Program, environment && keepsEnvironment);
  };
  if (name == "nohup") {
    through({"", "", "", {"--help", "--version"}, {}}, 0, true);
    return true;
  }
  if (name == "nice") {
    std::size_t i = at + 1;
    // "-5": the old form of -n 5.
    if (i < end && OptionWord(i) && words_[i].find_first_not_of("0123456789", 1) == std::string::npos) ++i;
    const Options o{"", "n", "", {}, {"--adjustment"}};
    OptionWalk walk(*this, name, o);
    i = walk.Skip(i, end);
    if (i != std::string::npos) Command(i, end, Level::Program, environment);
    return true;
  }
  if (name == "timeout") {
    through({"v", "sk", "", {"--preserve-status", "--foreground", "--verbose"}, {"--signal", "--kill-after"}}, 1, true);
    return true;
  }
  if (name == "setsid") {
    through({"cfw", "", "", {"--ctty", "--fork", "--wait"}, {}}, 0, true);
    return true;
  }
  if (name == "stdbuf") {
    through({"", "ioe", "", {}, {"--input", "--output", "--error"}}, 0, true);
    return true;
  }
  if (name == "time") {  // the program, not the shell's keyword
    through({"apqv", "fo", "", {"--append", "--portability", "--quiet", "--verbose"}, {"--format", "--output"}}, 0,
            true);
    return true;
  }
  if (name == "ionice" || name == "chrt" || name == "taskset") {
    const Options ionice{"t", "cnpPu", "", {"--ignore"}, {"--class", "--classdata", "--pid", "--pgid", "--uid"}};
    const Options chrt{"abdefiorRvpm", "TPD", "", {"--all-tasks", "--batch", "--deadline", "--fifo", "--idle",
                                                     "--other", "--rr", "--reset-on-fork", "--verbose", "--pid",
                                                     "--max"},
                       {"--sched-runtime", "--sched-period", "--sched-deadline"}};
    const Options taskset{"acp", "", "", {"--all-tasks", "--cpu-list", "--pid"}, {}};
    const Options& o = name == "ionice" ? ionice : name == "chrt" ? chrt : taskset;
    OptionWalk walk(*this, name, o);
    std::size_t i = walk.Skip(at + 1, end);
    if (i == std::string::npos) return true;
    // With a process given (-p) or -m, nothing is started: the words are numbers.
    if (walk.Saw("-p") || walk.Saw("--pid") || walk.Saw("-P") || walk.Saw("-u") || walk.Saw("-m") ||
        walk.Saw("--pgid") || walk.Saw("--uid") || walk.Saw("--max"))
      return true;
    if (name == "taskset" && i < end) ++i;  // the mask or list
    if (name == "chrt" && i < end && !Computed(i) && words_[i].find_first_not_of("0123456789") == std::string::npos)
      ++i;  // the priority
    Command(i, end, Level::Program, environment);
    return true;
  }
  if (name == "env") {
    bool keeps = environment, optionsDone = false;
    std::size_t i = at + 1;
    for (; i < end; ++i) {
      const std::string& a = words_[i];
      if (Prefix(i).find('=') != std::string_view::npos && (a[0] != '-' || optionsDone)) {
        Assignment(i);
        optionsDone = true;  // the options come before the first assignment
        continue;
      }
      if (Computed(i) || optionsDone || a.size() < 2 || a[0] != '-') {
        if (a == "-" && !Computed(i) && !optionsDone) {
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
        CodeFrom(i, end, "in env -S, das den Text selbst in Wörter teilt und ausführt");
        SetInput(Input::Code, why::InputOf("env -S"));
        return true;
      }
      if (a == "--ignore-environment" || (cluster && a.find('i') != std::string::npos)) keeps = false;
      if (a == "-u" || a == "--unset" || a == "-C" || a == "--chdir") {
        // The variable taken away: without a KV_V variable a reference is empty.
        if (a[1] == 'u' || a == "--unset") keeps = keeps && !(i + 1 < end && Starts(words_[i + 1], "KV_V"));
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
      CodeFrom(i, end, why::UnknownOption(name, a));
      SetInput(Input::Code, why::InputOf(name));
      return true;
    }
    Command(i, end, Level::Program, keeps);
    return true;
  }
  if (name == "sudo" || name == "doas") {
    // The shell they may start gets no environment of this line; -s and -i run a shell
    // with the words joined.
    const Options sudo{"AbEHkKnPSBNelvV", "CDghpRrtTUu", "",
                       {"--askpass", "--background", "--preserve-env", "--set-home", "--non-interactive",
                        "--preserve-groups", "--stdin", "--bell", "--reset-timestamp", "--remove-timestamp",
                        "--edit", "--list", "--validate", "--version"},
                       {"--close-from", "--chdir", "--group", "--host", "--prompt", "--chroot", "--role", "--type",
                        "--command-timeout", "--other-user", "--user"}};
    const Options doas{"nL", "Cu", "", {}, {}};
    for (std::size_t i = at + 1; i < end && OptionWord(i) && words_[i] != "--"; ++i) {
      const std::string& a = words_[i];
      if (a == "--shell" || a == "--login" || (a[1] != '-' && a.find_first_of("si") != std::string::npos)) {
        CodeFrom(i, end, "in einem Befehl, den " + std::string(name) + " " + a + " einer Shell gibt");
        SetInput(Input::Code, why::InputOf(name));
        return true;
      }
      if (a.size() > 1 && a[1] != '-' && std::string_view(name == "sudo" ? sudo.withValue : doas.withValue).find(a.back()) != std::string_view::npos)
        ++i;
    }
    OptionWalk walk(*this, name, name == "sudo" ? sudo : doas);
    std::size_t i = walk.Skip(at + 1, end);
    if (i == std::string::npos) return true;
    if (walk.Saw("-e") || walk.Saw("--edit") || walk.Saw("-l") || walk.Saw("--list")) {
      CodeFrom(i, end, "in einem Befehl, den " + std::string(name) + " nicht als Programm startet");
      return true;
    }
    for (; name == "sudo" && i < end && Prefix(i).find('=') != std::string_view::npos; ++i) Assignment(i);
    Command(i, end, Level::Program, false);
    return true;
  }
  if (name == "runuser") {
    // Only with -u does it start a program itself; otherwise the user's shell gets the words.
    const Options o{"mp", "ugGw", "", {"--preserve-environment"}, {"--user", "--group", "--supp-group", "--whitelist-environment"}};
    OptionWalk walk(*this, name, o);
    std::size_t i = walk.Skip(at + 1, end);
    if (i == std::string::npos) return true;
    if (!walk.Saw("-u") && !walk.Saw("--user")) {
      CodeFrom(at + 1, end, why::RunsWords(name));
      SetInput(Input::Code, why::InputOf(name));
      return true;
    }
    Command(i, end, Level::Program, false);
    return true;
  }
  if (name == "flock") {
    // "flock FILE -c COMMAND" hands the command to $SHELL -c, which may be any shell.
    for (std::size_t i = at + 1; i < end; ++i) {
      const std::string_view p = Prefix(i);
      if (p == "--command" || Starts(p, "--command=") || (p.size() > 1 && p[0] == '-' && p[1] != '-' && p.find('c') != std::string_view::npos)) {
        CodeFrom(i, end, "im Befehl von flock -c, den flock der Shell aus $SHELL gibt");
        SetInput(Input::Code, why::InputOf("flock -c"));
        return true;
      }
    }
    through({"sxeunoF", "wE", "", {"--shared", "--exclusive", "--unlock", "--nonblock", "--nb", "--close", "--no-fork", "--verbose"},
             {"--wait", "--timeout", "--conflict-exit-code"}},
            1, true);
    return true;
  }
  if (name == "xargs") {
    const Options o{"0rtpxo", "adEILnPs", "eil",
                    {"--null", "--no-run-if-empty", "--verbose", "--interactive", "--exit", "--open-tty", "--show-limits"},
                    {"--arg-file", "--delimiter", "--eof", "--replace", "--max-lines", "--max-args", "--max-procs",
                     "--max-chars", "--process-slot-var"}};
    OptionWalk walk(*this, name, o);
    const std::size_t i = walk.Skip(at + 1, end);
    if (i == std::string::npos) return true;
    // The program's own input is /dev/null unless -a or -o leaves it the input of xargs.
    const bool passesInput = walk.Saw("-a") || walk.Saw("--arg-file") || walk.Saw("-o") || walk.Saw("--open-tty");
    const Input inputBefore = out_.input;
    const std::string whyBefore = out_.inputWhy;
    Command(i, end, Level::Program, environment);
    if (passesInput) return true;
    out_.input = inputBefore;
    out_.inputWhy = whyBefore;
    // Each entry it reads becomes a word of the program: after its words, or inside any
    // of them (-I).
    const auto dataWord = [](const WordUse& u) { return (u.use == Use::Data || u.use == Use::Argument) && !u.option; };
    bool data = true;
    if (walk.Saw("-I") || walk.Saw("-i") || walk.Saw("--replace")) {
      for (std::size_t j = i; j < end; ++j) data = data && dataWord(out_.words[j]);
    } else if (i < end) {
      std::vector<std::string> probe(words_.begin() + static_cast<long>(i), words_.begin() + static_cast<long>(end));
      probe.push_back(std::string(1, computed_));
      const CommandReading r = ReadCommand(probe, computed_);
      data = dataWord(r.words.back());
    }
    if (!data) SetInput(Input::Code, "in der Eingabe von xargs, die es als Wörter eines Programms gibt, das sie als Code oder Option liest");
    return true;
  }
  if (name == "find") {
    std::size_t i = at + 1;
    while (i < end && !Computed(i) && (OneOf(words_[i], {"-H", "-L", "-P"}) || Starts(words_[i], "-D") || Starts(words_[i], "-O")))
      i += (words_[i] == "-D" || words_[i] == "-O") ? 2 : 1;
    // The starting points: a value there that begins with "-" would be read as an expression.
    for (; i < end && !(!Computed(i) && (words_[i][0] == '-' || OneOf(words_[i], {"(", "!", ")", ","}))); ++i) {
      Set(i, Use::Data);
      SetOption(i);
    }
    while (i < end) {
      const std::string& a = words_[i];
      if (!Computed(i) && OneOf(a, {"-exec", "-execdir", "-ok", "-okdir"})) {
        std::size_t k = i + 1;
        while (k < end && !(!Computed(k) && (words_[k] == ";" || words_[k] == "+"))) ++k;
        Command(i + 1, k, Level::Program, environment);
        i = k + 1;
        continue;
      }
      if (!Computed(i) && a == "-fprintf") {
        i += 3;
        continue;
      }
      if (!Computed(i) && FindArgument(a)) {
        i += 2;
        continue;
      }
      if (Computed(i)) Set(i, Use::Code, "in einem Ausdruck von find, den ein Wert ändern kann");
      ++i;
    }
    return true;
  }
  return false;
}

}  // namespace kv::shell
