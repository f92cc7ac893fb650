// The shell's builtins and keywords that take words: which words are data, which are
// names of variables or code for the shell itself.
#include <algorithm>
#include <initializer_list>

#include "foundation/shell/ShellReader.h"

namespace kv::shell {

namespace {

std::string NamesOf(std::string_view builtin) { return "als Variablenname für " + std::string(builtin); }

void AllData(CommandReader& r, std::size_t at, std::size_t end) {
  for (std::size_t i = at + 1; i < end; ++i) r.Set(i, Use::Data);
}

// read: its options, some with a value, then the names it assigns to.
void ReadBuiltin(CommandReader& r, std::size_t at, std::size_t end) {
  for (std::size_t i = at + 1; i < end; ++i) {
    if (!r.OptionWord(i)) {
      if (r.Computed(i)) r.Set(i, Use::Code, NamesOf("read"));
      continue;
    }
    const std::string& a = r.Word(i).Text();
    for (std::size_t k = 1; k < a.size(); ++k) {
      if (std::string_view("rse").find(a[k]) != std::string_view::npos) continue;
      if (std::string_view("adinNptu").find(a[k]) == std::string_view::npos) {
        r.CodeFrom(i, end, why::UnknownOption("read", a));
        return;
      }
      // The option's value: the rest of the word or the next word.
      if (k + 1 == a.size() && i + 1 < end) {
        ++i;
        if (a[k] == 'a' && r.Computed(i)) r.Set(i, Use::Code, NamesOf("read -a"));
      }
      break;
    }
  }
  r.SetInput(Input::Variables);
}

// export, readonly, local, declare and typeset: options that keep a value a value; any
// other (-a, -A, -n, -f ...) reads it as a list, a name or a function.
void DeclareBuiltin(CommandReader& r, std::size_t at, std::size_t end, std::string_view name) {
  const std::string_view safe = name == "export" ? "np" : name == "readonly" ? "p" : "rxgltuIpi";
  std::string badOption;
  for (std::size_t i = at + 1; i < end; ++i) {
    const std::string& a = r.Word(i).Text();
    if (!r.Computed(i) && a.size() > 1 && (a[0] == '-' || a[0] == '+')) {
      if (a != "--" && a.find_first_not_of(safe, 1) != std::string::npos) badOption = a;
      continue;
    }
    if (!badOption.empty()) {
      r.Set(i, Use::Code, "in " + std::string(name) + " " + badOption + ", das den Wert als Liste, Namen oder Code liest");
    } else if (r.Prefix(i).find('=') != std::string_view::npos) {
      r.Assignment(i);
    } else if (r.Computed(i)) {
      r.Set(i, Use::Code, NamesOf(name));
    }
  }
}

// set: options up to "--", "-" or the first other word; the rest are the arguments ("$1").
void SetBuiltin(CommandReader& r, std::size_t at, std::size_t end) {
  bool arguments = false;
  for (std::size_t i = at + 1; i < end; ++i) {
    const std::string& a = r.Word(i).Text();
    if (!arguments && !r.Computed(i) && (a == "--" || a == "-")) {
      arguments = true;
      continue;
    }
    if (!arguments && !r.Computed(i) && a.size() > 1 && (a[0] == '-' || a[0] == '+')) {
      if (a.back() == 'o' && i + 1 < end && r.Computed(i + 1))
        r.Set(i + 1, Use::Code, "als Name einer Option von set");
      continue;
    }
    if (!arguments && r.ComputedFirst(i)) r.SetOption(i);
    arguments = true;
    r.Set(i, Use::Argument);
  }
}

// command, exec and time: their options, then the command they run (exec: as the program
// of this shell).
void CommandBuiltin(CommandReader& r, std::size_t at, std::size_t end, std::string_view name, bool environment) {
  std::size_t i = at + 1;
  bool lookup = false;
  for (; i < end && r.OptionWord(i) && r.Word(i) != "--"; ++i) {
    const std::string& a = r.Word(i).Text();
    const std::string_view known = name == "command" ? "pvV" : name == "exec" ? "acl" : "p";
    if (a.find_first_not_of(known, 1) != std::string::npos) {
      r.CodeFrom(i, end, why::UnknownOption(name, a));
      r.SetInput(Input::Code, why::InputOf(name));
      return;
    }
    lookup = lookup || a.find_first_of("vV") != std::string::npos;
    if (name == "exec" && a.back() == 'a' && i + 1 < end) ++i;  // the name it gives the program
  }
  if (i < end && r.Word(i) == "--") ++i;
  if (lookup) {  // command -v NAME: says what NAME is, runs nothing
    AllData(r, at, end);
    return;
  }
  if (name == "exec" && i >= end) {
    // The redirections stay for every command after it.
    r.SetInput(Input::Code, "in der Eingabe, die exec allen folgenden Befehlen gibt");
    return;
  }
  r.Command(i, end, name == "exec" ? CommandReader::Level::Program : CommandReader::Level::Shell, environment);
}

}  // namespace

bool CommandReader::Builtin(std::size_t at, std::size_t end, std::string_view name, bool environment) {
  if (words_[at].Text().find('/') != std::string::npos) return false;
  // Words taken as text or numbers ("[[" and "let" compute: the builder sees to that).
  if (OneOf(name, {"echo", ":", "true", "false", "cd", "pwd", "exit", "return", "shift", "break", "continue", "type",
                   "times", "dirs", "pushd", "popd", "let", "[["})) {
    AllData(*this, at, end);
    return true;
  }
  if (name == "printf" || name == "test" || name == "[") {
    AllData(*this, at, end);
    // A first word "-v..." makes printf assign to a name whose subscript is computed.
    if (at + 1 < end) SetOption(at + 1);
    for (std::size_t i = at + 1; i + 1 < end; ++i)
      if (!Computed(i) && (words_[i] == "-v" || (name != "printf" && words_[i] == "-R")))
        Set(i + 1, Use::Code, NamesOf(std::string(name) + " " + words_[i].Text()));
    return true;
  }
  if (name == "read") {
    ReadBuiltin(*this, at, end);
    return true;
  }
  if (name == "mapfile" || name == "readarray") {
    // Its options take names, an origin it computes and a callback it runs.
    CodeFrom(at + 1, end, "in den Wörtern von " + std::string(name) + ", das Namen und Code liest");
    SetInput(Input::Variables);
    return true;
  }
  if (OneOf(name, {"export", "readonly", "local", "declare", "typeset"})) {
    DeclareBuiltin(*this, at, end, name);
    return true;
  }
  if (name == "set") {
    SetBuiltin(*this, at, end);
    return true;
  }
  if (name == "eval") {
    for (std::size_t i = at + 1; i < end; ++i) Set(i, Use::SameShell);
    SetInput(Input::Script);
    return true;
  }
  if (name == "trap") {
    std::size_t i = at + 1;
    if (i < end && words_[i] == "--") ++i;
    AllData(*this, at, end);
    if (i < end && !(!Computed(i) && (words_[i] == "-l" || words_[i] == "-p" ||
                                      words_[i].Text().find_first_not_of("0123456789") == std::string::npos))) {
      Set(i, Use::SameShell);
      SetInput(Input::Script);
    }
    return true;
  }
  if (name == "alias") {
    CodeFrom(at + 1, end, "im Text eines alias, den die Shell als Befehl liest");
    ChangesCommands();
    return true;
  }
  if (name == "." || name == "source") {
    // The file runs in this shell: its functions and aliases may give later words
    // another program.
    if (at + 1 < end) Set(at + 1, Use::Data);
    for (std::size_t i = at + 2; i < end; ++i) Set(i, Use::Argument);
    SetInput(Input::Code, why::InputOf(name));
    ChangesCommands();
    return true;
  }
  if (name == "command" || name == "exec" || name == "time") {
    CommandBuiltin(*this, at, end, name, environment);
    return true;
  }
  if (name == "builtin") {
    if (at + 1 < end && !Computed(at + 1) && words_[at + 1].Text().find('/') == std::string::npos &&
        Builtin(at + 1, end, BaseName(words_[at + 1].Text()), environment))
      return true;
    CodeFrom(at + 1, end, why::CodeOf(name));
    SetInput(Input::Code, why::InputOf(name));
    return true;
  }
  // The other builtins read names, patterns, job or process numbers, or code.
  if (OneOf(name, {"unset", "getopts", "wait", "kill", "jobs", "fg", "bg", "disown", "fc", "history", "compgen",
                   "complete", "compopt", "bind", "enable", "hash", "shopt", "caller", "help", "logout", "suspend",
                   "ulimit", "umask", "unalias", "select", "coproc"})) {
    CodeFrom(at + 1, end, "in den Wörtern von " + std::string(name) + ", das sie als Namen oder Code liest");
    SetInput(Input::Code, why::InputOf(name));
    if (OneOf(name, {"enable", "hash", "shopt"})) ChangesCommands();
    return true;
  }
  return false;
}

}  // namespace kv::shell
