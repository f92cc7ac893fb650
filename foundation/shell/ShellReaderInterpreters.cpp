// Interpreters: their code (-c, -e, the program of awk, sed and jq) is code, the files
// and arguments they pass to the code are data. Interpreters and programs whose calls
// are not read here take every word as code.
#include <algorithm>
#include <initializer_list>

#include "foundation/shell/ShellReader.h"

namespace kv::shell {

namespace {

bool HasLetter(std::string_view letters, char c) { return letters.find(c) != std::string_view::npos; }

// The options of an interpreter that runs a script file or code given as a word.
struct Grammar {
  std::string_view flags;       // one-letter options without a value
  std::string_view withValue;   // one-letter options with a value (the rest of the word or the next word), data
  std::string_view joinedRest;  // one-letter options whose value is the rest of the word
  std::string_view digits;      // one-letter options followed by digits in the same word, then more options
  std::string_view joinedLoads;  // of joinedRest: a value names code to load ("-d:Module")
  std::string_view code;        // one-letter options whose value is code
  std::string_view loads;       // one-letter options whose value names code to load (a module, a library)
  std::string_view readsFiles;  // one-letter options after which the arguments are files the interpreter opens
  bool codeEnds = false;        // the code (or module) ends the options: what follows are arguments
  std::initializer_list<std::string_view> longFlags;
  std::initializer_list<std::string_view> longCode;  // "--eval=CODE" or "--eval CODE"
  bool anyLong = false;  // other long options are flags ("--name" or "--name=value")
};

const Grammar* GrammarOf(std::string_view name) {
  static const Grammar python{"bBdEhiIOqsSuvVxRP", "WX", "", "", "", "c", "m", "", true, {"--version", "--help"}, {}};
  static const Grammar perl{"acnpsStTuUwWXvVf", "I", "CdDixF", "l0", "d", "eE", "Mm", "npiaF", false, {"--version", "--help"}, {}};
  static const Grammar ruby{"acdlnpsSvwyUh", "CEFI", "WxTiK", "0", "", "e", "r", "npi", false, {"--version", "--help", "--verbose"}, {}};
  static const Grammar node{"civh", "C", "", "", "", "ep", "r", "", false, {}, {"--eval", "--print", "--require", "--import", "--loader", "--experimental-loader", "--env-file"}, true};
  static const Grammar php{"aCeHhilnqsvw", "", "", "", "", "rBRE", "cdz", "", false, {"--version", "--help"}, {}};
  static const Grammar lua{"ivEW", "", "", "", "", "e", "l", "", false, {}, {}};
  if (OneOf(name, {"python", "pypy"})) return &python;
  if (name == "perl") return &perl;
  if (name == "ruby") return &ruby;
  if (name == "node" || name == "nodejs") return &node;
  if (name == "php") return &php;
  if (name == "lua" || name == "luajit") return &lua;
  return nullptr;
}

// Interpreters and programs that run their words as commands, whose calls are not read
// here: every word is code.
bool RunsEveryWord(std::string_view name) {
  return OneOf(name, {"zsh", "ksh", "mksh", "csh", "tcsh", "fish", "yash", "busybox", "tclsh", "wish", "expect",
                      "Rscript", "R", "julia", "deno", "bun", "groovy", "guile", "racket", "sbcl", "clisp", "ocaml",
                      "swipl", "erl", "elixir", "escript", "jshell", "pwsh", "powershell", "osascript", "bc", "dc",
                      "m4", "make", "gmake", "gdb", "vi", "vim", "nvim", "view", "ex", "ed", "emacs", "sqlite",
                      "sqlite3", "mysql", "mariadb", "psql", "sqlcmd", "sqlplus", "isql", "isql-fb", "yq", "tmux",
                      "screen", "parallel", "watch", "ssh", "su", "sg", "script", "unbuffer", "entr", "at", "batch",
                      "crontab", "pkexec", "machinectl", "xterm", "x-terminal-emulator", "gnome-terminal", "konsole",
                      "xfce4-terminal", "mate-terminal", "lxterminal", "terminator", "urxvt", "rxvt", "kitty",
                      "alacritty", "xdg-open", "gio"});
}

// How the words of an interpreter with a grammar are read: its options one word at a
// time, then its script file and the arguments.
class GrammarReader {
 public:
  GrammarReader(CommandReader& r, const Grammar& g, std::size_t at, std::size_t end, std::string_view name)
      : r_(r), g_(g), name_(name), bare_(Unversioned(name)), codeWhy_(why::CodeOf(name)),
        loadWhy_("als Modul oder Bibliothek, die " + std::string(name) + " lädt und ausführt"), i_(at + 1), end_(end) {}

  void Read() {
    for (; i_ < end_; ++i_) {
      const Step step = Option();
      if (step == Step::Finished) return;
      if (step == Step::End) break;
    }
    Arguments();
  }

 private:
  // After an option word: on to the next word; the options end (i_ is the first word
  // after them); or every word is read (an unknown option made the rest code).
  enum class Step { Next, End, Finished };

  Step Option() {
    const std::string& a = r_.Word(i_).Text();
    if (r_.Computed(i_) && r_.Prefix(i_).size() > 1 && r_.Prefix(i_)[0] == '-') return JoinedComputed();
    if (r_.Computed(i_) || a.size() < 2 || a[0] != '-') {
      fromInput_ = !r_.Computed(i_) && a == "-";
      if (fromInput_) ++i_;
      return Step::End;
    }
    if (a == "--") {
      ++i_;
      return Step::End;
    }
    if (Starts(a, "--")) return LongOption(a);
    return Letters(a);
  }

  // Options joined to a value ("-M%v%", "-I%v%", "--eval=%v%"): data only after an
  // option whose value is data.
  Step JoinedComputed() {
    const std::string_view p = r_.Prefix(i_);
    const char last = p.back();
    const bool dataValue = p[1] != '-' && (HasLetter(g_.withValue, last) || HasLetter(g_.joinedRest, last)) &&
                           !HasLetter(g_.joinedLoads, last);
    if (!dataValue) {
      r_.Set(i_, Use::Code, p[1] != '-' && (HasLetter(g_.code, last) || HasLetter(g_.loads, last)) ? (HasLetter(g_.code, last) ? codeWhy_ : loadWhy_)
                                                                                     : why::UnknownOption(name_, p));
      code_ = code_ || HasLetter(g_.code, last) || HasLetter(g_.loads, last);
    }
    return Step::Next;
  }

  Step LongOption(const std::string& a) {
    const std::string_view option = std::string_view(a).substr(0, a.find('='));
    if (OneOf(option, g_.longCode)) {
      code_ = true;
      if (a.find('=') == std::string::npos && i_ + 1 < end_) r_.Set(++i_, Use::Code, codeWhy_);
      return Step::Next;
    }
    if (OneOf(option, g_.longFlags) || g_.anyLong) return Step::Next;
    return Unknown(a);
  }

  // A word of one-letter options ("-ne", "-l0", "-Mmodule").
  Step Letters(const std::string& a) {
    for (std::size_t k = 1; k < a.size(); ++k) {
      const char c = a[k];
      if (HasLetter(g_.readsFiles, c)) readsFiles_ = true;
      if (HasLetter(g_.flags, c)) continue;
      if (HasLetter(g_.digits, c)) {
        while (k + 1 < a.size() && a[k + 1] >= '0' && a[k + 1] <= '9') ++k;
        continue;
      }
      if (HasLetter(g_.joinedRest, c)) {
        if (HasLetter(g_.joinedLoads, c) && k + 1 < a.size()) {
          r_.Set(i_, Use::Code, loadWhy_);
          code_ = true;
        }
        return Step::Next;
      }
      if (HasLetter(g_.withValue, c) || HasLetter(g_.code, c) || HasLetter(g_.loads, c)) return WithValue(a, k);
      return Unknown(a);
    }
    return Step::Next;
  }

  // The option at a[k] takes a value: the rest of the word or the next word.
  Step WithValue(const std::string& a, std::size_t k) {
    const bool isCode = HasLetter(g_.code, a[k]), loads = HasLetter(g_.loads, a[k]);
    // The value joined to the option ("-Mmodule", "-e'code'") is as much code.
    if (k + 1 < a.size() && (isCode || loads)) r_.Set(i_, Use::Code, isCode ? codeWhy_ : loadWhy_);
    if (k + 1 == a.size() && i_ + 1 < end_) {
      ++i_;
      if (isCode || loads) r_.Set(i_, Use::Code, isCode ? codeWhy_ : loadWhy_);
      // "while (<>)" in the code opens the arguments as perl's files do with -n.
      if (isCode && bare_ == "perl" && r_.Word(i_).Holds("<>")) readsFiles_ = true;
    }
    code_ = code_ || isCode || loads;
    if ((isCode || loads) && g_.codeEnds) {
      ++i_;
      return Step::End;
    }
    return Step::Next;
  }

  Step Unknown(const std::string& a) {
    r_.CodeFrom(i_, end_, why::UnknownOption(name_, a));
    r_.SetInput(Input::Code, why::InputOf(name_));
    return Step::Finished;
  }

  // The script file (where no code was given) and the arguments.
  void Arguments() {
    if (!code_ && !fromInput_ && i_ < end_) {
      // The script file: a value there that begins with "-" would be an option.
      r_.SetOption(i_);
      ++i_;
    }
    const std::string fileWhy = "als Datei für " + std::string(name_) +
                                ", das seine Dateien so öffnet, dass ein Name mit „|“ ein Befehl ist";
    for (std::size_t j = i_; j < end_; ++j) r_.Set(j, readsFiles_ ? Use::Code : Use::Data, readsFiles_ ? fileWhy : "");
    r_.SetInput(Input::Code, why::InputOf(name_));
  }

  CommandReader& r_;
  const Grammar& g_;
  const std::string_view name_, bare_;
  const std::string codeWhy_, loadWhy_;
  std::size_t i_;
  const std::size_t end_;
  bool code_ = false, fromInput_ = false, readsFiles_ = false;
};

// What a literal option word of sed or jq was.
enum class OptionRead {
  Taken,         // an option (with the words of its value)
  GivesProgram,  // an option that gives the program from a file: the operands are files
  RestIsCode,    // not known: the reader has made the rest code
};

// sed and jq: their options (one that holds a computed part is code), their program as
// the first operand unless an option gives it, then their files. `option` reads a
// literal option word at i and moves i past the words it takes. False where an option
// made the rest code.
template <typename ReadOption>
bool ProgramAndFiles(CommandReader& r, std::size_t at, std::size_t end, std::string_view name, bool programGiven,
                     ReadOption option) {
  bool programTaken = programGiven, optionsDone = false;
  for (std::size_t i = at + 1; i < end; ++i) {
    const std::string_view p = r.Prefix(i);
    if (!optionsDone && r.Word(i) == "--") {
      optionsDone = true;
      continue;
    }
    if (!optionsDone && p.size() > 1 && p[0] == '-') {
      if (r.Computed(i)) {
        r.Set(i, Use::Code, "in einer Option von " + std::string(name));
        continue;
      }
      const OptionRead read = option(i);
      if (read == OptionRead::RestIsCode) return false;
      programTaken = programTaken || read == OptionRead::GivesProgram;
      continue;
    }
    if (!programTaken) {
      r.Set(i, Use::Code, why::CodeOf(name));
      programTaken = true;
      continue;
    }
    if (!optionsDone && r.ComputedFirst(i)) r.SetOption(i);
  }
  return true;
}

}  // namespace

bool CommandReader::Interpreter(std::size_t at, std::size_t end, std::string_view name) {
  const std::string_view bare = Unversioned(name);
  if (RunsEveryWord(bare) || RunsEveryWord(name)) {
    CodeFrom(at + 1, end, why::RunsWords(name));
    SetInput(Input::Code, why::InputOf(name));
    return true;
  }
  if (bare == "awk" || OneOf(name, {"gawk", "mawk", "nawk"})) return Awk(at, end, name), true;
  if (bare == "sed" || name == "gsed") return Sed(at, end, name), true;
  if (name == "jq") return Jq(at, end), true;
  const Grammar* g = GrammarOf(bare);
  if (!g) return false;
  GrammarReader(*this, *g, at, end, name).Read();
  return true;
}

void CommandReader::Awk(std::size_t at, std::size_t end, std::string_view name) {
  const std::string codeWhy = why::CodeOf(name);
  bool program = false, programFromInput = false;
  std::size_t i = at + 1;
  const auto programFile = [&](std::size_t w) {
    program = true;
    if (Computed(w) || Word(w) == "-" || Word(w) == "/dev/stdin") programFromInput = true;
  };
  for (; i < end && OptionWord(i); ++i) {
    const std::string& a = Word(i).Text();
    if (a == "--") {
      ++i;
      break;
    }
    if (Starts(a, "--")) {
      const std::string_view option = std::string_view(a).substr(0, a.find('='));
      const bool joined = a.find('=') != std::string::npos;
      const std::size_t value = joined ? i : i + 1;
      if (OneOf(option, {"--field-separator", "--assign", "--file", "--include", "--exec", "--source", "--load"})) {
        if (value >= end) continue;
        if (option == "--file" || option == "--exec") programFile(value);
        if (option == "--source" || option == "--load") {
          program = program || option == "--source";
          Set(value, Use::Code, option == "--source" ? codeWhy : why::CodeOf(name));
        }
        if (!joined) ++i;
        continue;
      }
      if (OneOf(option, {"--sandbox", "--posix", "--traditional", "--lint", "--characters-as-bytes", "--re-interval",
                         "--optimize", "--no-optimize", "--bignum", "--non-decimal-data", "--use-lc-numeric",
                         "--version", "--help", "--csv", "--copyright"}))
        continue;
      CodeFrom(i, end, why::UnknownOption(name, a));
      SetInput(Input::Code, why::InputOf(name));
      return;
    }
    for (std::size_t k = 1; k < a.size(); ++k) {
      const char c = a[k];
      if (HasLetter("bcCgMnNOPrsStVh", c)) continue;
      if (HasLetter("dDopL", c)) break;  // an optional file or value joined to it
      if (!HasLetter("FvfEeil", c)) {
        CodeFrom(i, end, why::UnknownOption(name, a));
        SetInput(Input::Code, why::InputOf(name));
        return;
      }
      const bool next = k + 1 == a.size();
      if (next && i + 1 >= end) break;
      const std::size_t value = next ? i + 1 : i;
      if (c == 'f' || c == 'E') programFile(value);
      if (c == 'e') {
        program = true;
        Set(value, Use::Code, codeWhy);
      }
      if (c == 'l') Set(value, Use::Code, "als Erweiterung, die " + std::string(name) + " lädt");
      // -v NAME=VALUE: the value is data, a name from a value is not.
      if (c == 'v') {
        const std::string_view assignment = next ? Prefix(value) : Prefix(i).substr(k + 1);
        const std::size_t eq = assignment.find('=');
        if (eq == std::string_view::npos || !VariableName(assignment.substr(0, eq)))
          Set(value, Use::Code, "in einer Zuweisung -v für " + std::string(name) + ", deren Name kein Variablenname ist");
      }
      if (next) ++i;
      break;
    }
  }
  if (!program && i < end) Set(i++, Use::Code, codeWhy);
  // Files and NAME=VALUE assignments, both data.
  SetInput(programFromInput ? Input::Code : Input::Data, why::InputOf(name));
}

void CommandReader::Sed(std::size_t at, std::size_t end, std::string_view name) {
  const std::string codeWhy = why::CodeOf(name);
  // Options may stand after the files: first find whether -e or -f gives the script.
  bool script = false, scriptFromInput = false;
  for (std::size_t i = at + 1; i < end; ++i) {
    const std::string_view p = Prefix(i);
    if (Word(i) == "--") break;
    if (p == "--expression" || Starts(p, "--expression=") || p == "--file" || Starts(p, "--file=") ||
        (p.size() > 1 && p[0] == '-' && p[1] != '-' && p.substr(1).find_first_of("ef") != std::string_view::npos))
      script = true;
  }
  const auto readOption = [&](std::size_t& i) {
    const std::string& a = Word(i).Text();
    if (Starts(a, "--")) {
      const std::string_view option = std::string_view(a).substr(0, a.find('='));
      const bool joined = a.find('=') != std::string::npos;
      if (option == "--expression" || option == "--file" || option == "--line-length") {
        const std::size_t value = joined ? i : i + 1;
        if (value < end && option == "--expression") Set(value, Use::Code, codeWhy);
        if (value < end && option == "--file" && (Computed(value) || Word(value) == "-" || Word(value) == "/dev/stdin"))
          scriptFromInput = true;
        if (!joined) ++i;
        return OptionRead::Taken;
      }
      if (OneOf(option, {"--in-place", "--quiet", "--silent", "--regexp-extended", "--separate", "--unbuffered",
                         "--null-data", "--zero-terminated", "--posix", "--debug", "--sandbox", "--binary",
                         "--follow-symlinks", "--version", "--help"}))
        return OptionRead::Taken;
      CodeFrom(i, end, why::UnknownOption(name, a));
      SetInput(Input::Code, why::InputOf(name));
      return OptionRead::RestIsCode;
    }
    for (std::size_t k = 1; k < a.size(); ++k) {
      const char c = a[k];
      if (HasLetter("nErsuzb", c)) continue;
      if (c == 'i') break;  // the suffix of the copy
      if (!HasLetter("efl", c)) {
        CodeFrom(i, end, why::UnknownOption(name, a));
        SetInput(Input::Code, why::InputOf(name));
        return OptionRead::RestIsCode;
      }
      const bool next = k + 1 == a.size();
      const std::size_t value = next ? i + 1 : i;
      if (value < end && c == 'e') Set(value, Use::Code, codeWhy);
      if (value < end && c == 'f' && (Computed(value) || (next && (Word(value) == "-" || Word(value) == "/dev/stdin")) ||
                                      (!next && (a.substr(k + 1) == "-" || a.substr(k + 1) == "/dev/stdin"))))
        scriptFromInput = true;
      if (next) ++i;
      break;
    }
    return OptionRead::Taken;
  };
  if (ProgramAndFiles(*this, at, end, name, script, readOption))
    SetInput(scriptFromInput ? Input::Code : Input::Data, why::InputOf(name));
}

void CommandReader::Jq(std::size_t at, std::size_t end) {
  const auto readOption = [&](std::size_t& i) {
    const std::string& a = Word(i).Text();
    if (OneOf(a, {"--arg", "--argjson", "--slurpfile", "--rawfile"})) {
      i += 2;  // a name and its value, data
      return OptionRead::Taken;
    }
    if (a == "--indent") {
      ++i;
      return OptionRead::Taken;
    }
    if (a == "-f" || a == "--from-file") {
      ++i;
      return OptionRead::GivesProgram;
    }
    if (a == "-L" || a == "--library-path") {
      if (i + 1 < end) Set(++i, Use::Code, "als Ordner der Module, die jq lädt");
      return OptionRead::Taken;
    }
    if (OneOf(a, {"--slurp", "--raw-input", "--null-input", "--compact-output", "--tab", "--color-output",
                  "--monochrome-output", "--ascii-output", "--unbuffered", "--sort-keys", "--raw-output",
                  "--raw-output0", "--join-output", "--exit-status", "--seq", "--stream", "--stream-errors",
                  "--help", "--version", "--args", "--jsonargs"}) ||
        (a[1] != '-' && a.find_first_not_of("rjacnesSCMRh", 1) == std::string::npos))
      return OptionRead::Taken;
    CodeFrom(i, end, why::UnknownOption("jq", a));
    return OptionRead::RestIsCode;
  };
  if (ProgramAndFiles(*this, at, end, "jq", false, readOption)) SetInput(Input::Data);
}

}  // namespace kv::shell
