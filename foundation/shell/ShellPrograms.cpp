/*
 * Decides for each word of a command, and for its standard input, whether the program takes it as
 * data or as code. ReadCommand starts a CommandReader at the first word; Command picks the reading
 * that fits the program's name, and that reading marks the words and the input. Results gather in
 * one CommandReading, where a word's use may be set again but the input's rating can only rise.
 * Whether the program gets this line's environment is handed down, because a shell's script can be
 * followed only then.
 */
#include "foundation/shell/ShellPrograms.h"

#include <algorithm>
#include <initializer_list>

#include "foundation/shell/ShellReader.h"

namespace kv::shell {

// "python3.11" becomes "python". A name of digits and dots only is returned whole, so the result
// is never empty for a name that is not.
std::string_view Unversioned(std::string_view name) {
  const std::size_t end = name.find_last_not_of("0123456789.");
  return end == std::string_view::npos ? name : name.substr(0, end + 1);
}

bool VariableName(std::string_view word) {
  const auto start = [](char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return !word.empty() && start(word[0]) &&
         std::all_of(word.begin(), word.end(), [&](char c) { return start(c) || (c >= '0' && c <= '9'); });
}

// Matches exact names. Shells such as zsh or ksh appear only in StartsCode: they are known to run
// code, but their scripts are not followed.
bool FollowedShell(std::string_view name) { return OneOf(name, {"sh", "bash", "dash", "ash", "rbash", "posh"}); }

// The prefixes take in whole families, so a harmless name that starts with "PS" or "GIT_" also
// counts; that errs towards refusing a value.
bool SelfReadVariable(std::string_view name) {
  // The shell's own (POSIX and bash), the dynamic loader's, and those by which the
  // interpreters and tools of this reading take code or a program to run.
  if (Starts(name, "BASH") || Starts(name, "LD_") || Starts(name, "PS") || Starts(name, "GIT_") ||
      Starts(name, "PYTHON") || Starts(name, "PERL") || Starts(name, "RUBY") || Starts(name, "NODE_") ||
      Starts(name, "LUA_"))
    return true;
  return OneOf(name, {"PATH", "IFS", "ENV", "CDPATH", "HOME", "SHELLOPTS", "GLOBIGNORE", "EXECIGNORE", "FPATH",
                      "MAIL", "MAILPATH", "HISTFILE", "PROMPT_COMMAND", "OPTIND", "FUNCNEST", "SHELL", "EDITOR",
                      "VISUAL", "PAGER", "MANPAGER", "LESSOPEN", "LESSCLOSE", "TAR_OPTIONS", "RSYNC_RSH",
                      "RSYNC_CONNECT_PROG", "SUDO_ASKPASS", "SSH_ASKPASS", "BROWSER", "TERMINAL", "GCONV_PATH",
                      "AWKPATH", "AWKLIBPATH", "JQ_LIBRARY_PATH", "PHPRC", "PHP_INI_SCAN_DIR", "ZDOTDIR",
                      "XDG_CONFIG_HOME"});
}

// Compares without the version, so "python3.11" and "lua5.4" are recognised too.
bool StartsCode(std::string_view name) {
  name = Unversioned(name);
  return FollowedShell(name) ||
         OneOf(name, {"zsh", "ksh", "mksh", "csh", "tcsh", "fish", "yash", "busybox", "python", "perl", "ruby", "node",
                      "nodejs", "php", "lua", "luajit", "awk", "gawk", "mawk", "nawk", "sed", "gsed", "jq", "env",
                      "nice", "nohup", "timeout", "setsid", "stdbuf", "ionice", "chrt", "taskset", "time", "xargs",
                      "find", "sudo", "doas", "su", "sg", "runuser", "flock", "ssh", "watch", "script", "eval", "exec",
                      "command", "builtin", "tclsh", "expect", "pwsh", "Rscript", "osascript", "parallel"});
}

namespace why {

// These texts are fragments that say where a word or an input stands; they become the reason
// stored beside a Code marking, so a new one should read on in the same way.
std::string CodeOf(std::string_view program) {
  return "in einem Wort, das " + std::string(program) + " als Code liest";
}
std::string RunsWords(std::string_view program) {
  return "in einem Wort für " + std::string(program) + ", das seine Wörter als Befehl ausführt";
}
std::string NoEnvironment(std::string_view via) {
  return "im Skript einer Shell, die " + std::string(via) +
         " ohne die Umgebung dieser Zeile startet (dort wirkt kein Verweis)";
}
std::string UnknownOption(std::string_view program, std::string_view option) {
  return "hinter " + std::string(program) + " " + std::string(option) +
         ", einer Option, die KARVENO nicht kennt: was dahinter steht, kann Code sein";
}
std::string InputOf(std::string_view program) {
  return "in der Eingabe von " + std::string(program) + ", das sie als Code lesen kann";
}

}  // namespace why

CommandReader::CommandReader(const std::vector<CommandWord>& words) : words_(words) {
  // Words that no reading marks keep the default, Data.
  out_.words.resize(words.size());
  // Starts at the lowest rating, since SetInput only ever raises it; the struct's own default,
  // Code, could never be lowered again.
  out_.input = Input::Data;
}

// A lone "-" is no option here, nor is a word with a computed part.
bool CommandReader::OptionWord(std::size_t i) const {
  return !Computed(i) && words_[i].Text().size() > 1 && words_[i].Text()[0] == '-';
}

// A later call replaces the use and the reason but leaves the word's option flag alone.
void CommandReader::Set(std::size_t i, Use use, std::string why) {
  out_.words[i].use = use;
  out_.words[i].why = std::move(why);
}

void CommandReader::CodeFrom(std::size_t from, std::size_t end, const std::string& why) {
  for (std::size_t i = from; i < end; ++i) Set(i, Use::Code, why);
}

void CommandReader::SetInput(Input input, std::string why) {
  // Relies on the order of the Input values, from Data up to Code. At equal rating the first
  // reason stays.
  if (static_cast<int>(input) <= static_cast<int>(out_.input)) return;
  out_.input = input;
  out_.inputWhy = std::move(why);
}

void CommandReader::Assignment(std::size_t i) {
  // The name is literal text: the "=" stands before the first computed part.
  const std::string_view w = Prefix(i);
  // Only the text before the first computed part is searched. If the "=" comes later or is
  // missing, the name is not known literally and the word counts as code. "PATH+=" gives the name
  // PATH.
  const std::size_t eq = w.find('=');
  std::string_view name = w.substr(0, eq);
  if (!name.empty() && name.back() == '+') name.remove_suffix(1);
  if (eq == std::string_view::npos || !VariableName(name)) {
    Set(i, Use::Code, "in einer Zuweisung, deren Name berechnet wird oder kein Variablenname ist");
    return;
  }
  if (SelfReadVariable(name)) {
    Set(i, Use::Code,
        "als Wert der Variablen " + std::string(name) + ", die die Shell oder ein Programm selbst auswertet");
    return;
  }
  Set(i, Use::Assignment);
}

// Tries the readings in order and stops at the first that recognises the program; Unknown takes
// what is left. Builtins count only at shell level, because only the shell itself can run them.
void CommandReader::Command(std::size_t at, std::size_t end, Level level, bool environment) {
  if (at >= end) return;
  // One computed part anywhere in the name is enough, so the remaining words and the input are all
  // marked as code.
  if (Computed(at)) {
    Set(at, Use::Code, "als Programmname (ein berechneter Name kann jedes Programm nennen, auch eine Shell)");
    CodeFrom(at + 1, end,
             "in einem Wort für ein Programm, dessen Name berechnet wird (es kann jedes sein, auch eine Shell)");
    SetInput(Input::Code, "in der Eingabe eines Programms, dessen Name berechnet wird");
    return;
  }
  const std::string name(BaseName(words_[at].Text()));
  if (level == Level::Shell && Builtin(at, end, name, environment)) return;
  if (FollowedShell(name)) return Shell(at, end, name, environment);
  if (Wrapper(at, end, name, environment)) return;
  if (Interpreter(at, end, name)) return;
  if (DataProgram(at, end, name)) return;
  Unknown(at, end, name);
}

// The script is the first operand after all options, not the word behind -c. In "bash -c -o
// pipefail 'x' a", -c only sets the flag, "pipefail" is passed over as the value of -o, 'x' is the
// script and "a" its argument.
void CommandReader::Shell(std::size_t at, std::size_t end, std::string_view name, bool environment) {
  // Options up to the first operand: -c makes it the script, -s (or no operand) reads the
  // script from the input. The operands after the script are its arguments.
  bool script = false, fromInput = false;
  std::size_t i = at + 1;
  for (; i < end; ++i) {
    // A computed word ends the options and is taken as the first operand, so after -c it is the
    // script.
    if (Computed(i)) break;
    const std::string& a = words_[i].Text();
    if (a == "--" || a == "-") {
      fromInput = fromInput || a == "-";
      ++i;
      break;
    }
    if (Starts(a, "--")) {
      if (a == "--rcfile" || a == "--init-file") ++i;
      continue;
    }
    if (a.size() < 2 || (a[0] != '-' && a[0] != '+')) break;
    // Letters may be bundled, so "-ec" also announces a script.
    if (a[0] == '-' && a.find('c') != std::string::npos) script = true;
    if (a[0] == '-' && a.find('s') != std::string::npos) fromInput = true;
    if (a.back() == 'o' || a.back() == 'O') {
      // The option's name: a value there is refused.
      if (i + 1 < end) Set(i + 1, Use::Code, "als Name einer Option von " + std::string(name));
      // Passes over the option's name, which would otherwise be taken for the first operand.
      ++i;
    }
  }
  if (script && i < end) {
    // Without this line's environment, references in the script would have no effect, so it is
    // marked as code instead of being followed.
    if (environment) {
      Set(i, Use::Script);
      SetInput(Input::Script);
    } else {
      Set(i, Use::Code, why::NoEnvironment(name));
      SetInput(Input::Code, why::InputOf(name));
    }
    for (std::size_t j = i + 1; j < end; ++j) Set(j, environment ? Use::Argument : Use::Data);
    return;
  }
  // From here on the shell may read its script from the input, or a script file may pass the input
  // on to something that does, so it is rated as code.
  SetInput(Input::Code, why::InputOf(name));
  if (script || fromInput || i >= end) {
    // The script comes from the input; the operands are its arguments.
    for (std::size_t j = i; j < end; ++j) Set(j, Use::Data);
    return;
  }
  // A script file and its arguments, which the shell does not read.
  Set(i, Use::Data);
  // The shell is still looking for options at this place, so a value that begins with "-" would be
  // taken for one. The words after it are past that point and need no such mark.
  SetOption(i);
  for (std::size_t j = i + 1; j < end; ++j) Set(j, Use::Data);
}

// The line's own command starts at shell level and with the environment. An empty word list gives
// an empty reading whose input is Data.
CommandReading ReadCommand(const std::vector<CommandWord>& words) {
  CommandReader reader(words);
  reader.Command(0, words.size(), CommandReader::Level::Shell, true);
  return reader.Take();
}

}  // namespace kv::shell
