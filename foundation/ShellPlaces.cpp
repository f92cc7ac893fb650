#include "foundation/ShellPlaces.h"

#include <algorithm>
#include <cstdint>

#include "foundation/ShellWords.h"
#include "platform/Text.h"

namespace kv {

namespace shell {

std::string_view BaseName(std::string_view word) {
  const std::size_t slash = word.find_last_of('/');
  return slash == std::string_view::npos ? word : word.substr(slash + 1);
}

bool OneOf(std::string_view word, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace shell

namespace {

using shell::BaseName;
using shell::OneOf;

// A code point beyond ASCII that is a letter or a mark of a script, roughly: the Latin-1
// signs, the general punctuation (spaces, joiners, direction marks), the ideographic
// space, the byte order mark and the specials are not.
bool NonAsciiLetter(std::uint32_t cp) {
  if (cp < 0xC0) return false;
  if (cp == 0xD7 || cp == 0xF7) return false;
  if (cp >= 0x2000 && cp <= 0x206F) return false;
  if (cp == 0x3000 || cp == 0xFEFF || (cp >= 0xFFF0 && cp <= 0xFFFF)) return false;
  return true;
}

bool AsciiInert(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("._-+,:@=/").find(c) != std::string_view::npos;
}

// A single-dash cluster of one-letter options holding the letter ("-qec" holds c).
bool ClusterHas(std::string_view word, char letter) {
  return word.size() > 1 && word[0] == '-' && word[1] != '-' && word.find(letter) != std::string_view::npos;
}

// The script option of a program that runs its value through a shell.
bool CommandOption(std::string_view word) { return ClusterHas(word, 'c') || word == "--command"; }

// Whether a shell named at `at` reads the word after `before` as its script: only its
// options stand between, one of them "-c".
bool ShellScriptFollows(const std::vector<std::string>& before, std::size_t at) {
  bool script = false;
  for (std::size_t j = at + 1; j < before.size(); ++j) {
    const std::string& a = before[j];
    if (a.size() < 2 || (a[0] != '-' && a[0] != '+') || a == "--") return false;
    if (a.rfind("--", 0) == 0) {
      if (a == "--rcfile" || a == "--init-file") ++j;
      continue;
    }
    if (a[0] == '-' && a.find('c') != std::string::npos) script = true;
    if (a.back() == 'o' || a.back() == 'O') ++j;  // -o option, +o option
  }
  return script;
}

// A program that reads a word holding text besides a value as code, wherever the word
// stands (a sed or awk program, a jq filter, a command for a terminal or a multiplexer).
bool ReadsEveryWordAsCode(std::string_view name) {
  return OneOf(name, {"sed", "gsed", "awk", "gawk", "mawk", "nawk", "jq", "yq", "bc", "dc", "m4", "make", "gmake",
                      "parallel", "tmux", "screen", "expect", "gdb", "vi", "vim", "nvim", "ex", "view", "emacs", "ed",
                      "at", "batch", "entr", "sqlite3", "osascript", "xterm", "x-terminal-emulator", "gnome-terminal",
                      "konsole", "xfce4-terminal", "mate-terminal", "lxterminal", "terminator", "urxvt", "rxvt",
                      "kitty", "alacritty"});
}

// The name without a version behind it ("python3.11" is python, "lua5.4" lua).
std::string_view Unversioned(std::string_view name) {
  const std::size_t end = name.find_last_not_of("0123456789.");
  return end == std::string_view::npos ? name : name.substr(0, end + 1);
}

// An interpreter whose code is the word after its code option (python -c, perl -e ...).
bool ReadsCodeAfterOption(std::string_view name) {
  return OneOf(Unversioned(name), {"python", "perl", "ruby", "node", "nodejs", "php", "lua", "luajit", "Rscript",
                                   "R", "tclsh", "wish", "pwsh", "powershell", "julia", "deno", "bun", "groovy",
                                   "guile", "racket", "sbcl", "clisp", "ocaml", "swipl", "erl", "elixir", "escript",
                                   "jshell", "mysql", "mariadb", "psql", "sqlcmd", "isql"});
}

// The option after which such an interpreter reads its code: -c, -e, -E, -r, -Q, --eval,
// --command, --execute, or a cluster of one-letter options that ends with c, e or E
// ("perl -ne", "python -Bc").
bool CodeOption(std::string_view word) {
  if (OneOf(word, {"-c", "-e", "-E", "-r", "-Q", "--eval", "--command", "--execute", "-Command"})) return true;
  return word.size() > 2 && word[0] == '-' && word[1] != '-' && std::string_view("ceE").find(word.back()) != std::string_view::npos;
}

// Runs the program its later words name, with the same input.
bool StartsAnotherProgram(std::string_view name) {
  return OneOf(name, {"exec", "command", "builtin", "env", "nice", "nohup", "timeout", "setsid", "stdbuf", "ionice",
                      "chrt", "taskset", "time", "doas", "sudo", "flock", "unbuffer"});
}

// A program or builtin that reads its standard input as commands, or into variables.
bool ReadsInputAsCommands(std::string_view name) {
  return OneOf(name, {"csh", "tcsh", "fish", "mksh", "ash", "busybox", "ed", "ex", "vi", "vim", "nvim", "view",
                      "sqlite3", "bc", "dc", "m4", "make", "gmake", "ftp", "sftp", "lftp", "telnet", "at", "batch",
                      "crontab", "gdb", "expect", "ssh", "su", "sudo", "runuser", "xargs", "parallel", "eval",
                      "source", "."});
}

}  // namespace

bool InertValue(std::string_view value) {
  if (value.find("KV_V") != std::string_view::npos) return false;
  for (std::size_t i = 0; i < value.size();) {
    const auto byte = static_cast<unsigned char>(value[i]);
    if (byte < 0x80) {
      if (!AsciiInert(value[i])) return false;
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t n = Utf8DecodeAt(value, i, cp);
    if (n == 0 || !NonAsciiLetter(cp)) return false;
    i += n;
  }
  return true;
}

bool NumberValue(std::string_view value) {
  if (!value.empty() && (value[0] == '-' || value[0] == '+')) value.remove_prefix(1);
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ValueFits(std::string_view value, ValuePlace place) {
  switch (place) {
    case ValuePlace::Proven: return true;
    case ValuePlace::Script: return InertValue(value);
    case ValuePlace::Arithmetic: return NumberValue(value);
  }
  return false;
}

bool CarriesScript(std::string_view word, char computed) {
  for (char c : word) {
    if (c == computed || c == ' ' || c == '\t') continue;
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || std::string_view(";&|<>()$`\\\"'*?[]{}#~!^").find(c) != std::string_view::npos)
      return true;
  }
  return false;
}

ValuePlace WordPlace(const std::vector<std::string>& before, std::string_view word, char computed) {
  ValuePlace place = PlaceAfter(before, word);
  if (CarriesScript(word, computed)) return ValuePlace::Script;
  const bool ownText = word.find_first_not_of(computed) != std::string_view::npos;
  if (!ownText || before.empty()) return place;
  for (const std::string& w : before) {
    if (w.find(computed) != std::string::npos) continue;  // a value never names a program
    const std::string_view name = BaseName(w);
    if (ReadsEveryWordAsCode(name)) return ValuePlace::Script;
    if (ReadsCodeAfterOption(name) && CodeOption(before.back())) return ValuePlace::Script;
  }
  return place;
}

ValuePlace StdinPlace(const std::vector<std::string>& words, char computed) {
  // A program named by an expansion ("$P <<EOF", "exec $P <<EOF") is not known here.
  const auto computedWord = [computed](const std::string& w) { return w.find(computed) != std::string::npos; };
  if (!words.empty() && computedWord(words.front())) return ValuePlace::Script;
  if (!words.empty() && StartsAnotherProgram(BaseName(words.front())) &&
      std::any_of(words.begin() + 1, words.end(), computedWord))
    return ValuePlace::Script;
  for (const std::string& w : words) {
    if (computedWord(w)) continue;
    const std::string_view name = BaseName(w);
    if (IsShellProgram(name) || ReadsCodeAfterOption(name) || ReadsInputAsCommands(name)) return ValuePlace::Script;
  }
  return ValuePlace::Proven;
}

ValuePlace PlaceAfter(const std::vector<std::string>& before, std::string_view word) {
  for (std::size_t j = 0; j < before.size(); ++j) {
    const std::string_view name = BaseName(before[j]);
    const bool last = j + 1 == before.size();
    if (IsShellProgram(name) && ShellScriptFollows(before, j)) return ValuePlace::Script;
    // printf -v and test -v take a variable name, whose subscript the shell computes.
    if (j == 0 && OneOf(name, {"printf", "test", "["}) &&
        std::any_of(before.begin(), before.end(), [](const std::string& w) { return w == "-v" || w == "-R"; }))
      return ValuePlace::Script;
    // Named where a program stands, not as an option's value ("rsync -e ssh").
    const bool program = j == 0 || before[j - 1].empty() || before[j - 1][0] != '-';
    if (!program) continue;
    if (name == "eval" || name == "ssh" || name == "watch") return ValuePlace::Script;
    if (name == "env") {
      for (std::size_t k = j + 1; k < before.size(); ++k)
        if (ClusterHas(before[k], 'S') || before[k].rfind("--split-string", 0) == 0) return ValuePlace::Script;
      if (ClusterHas(word, 'S') || word.rfind("--split-string", 0) == 0) return ValuePlace::Script;
    }
    if (OneOf(name, {"su", "runuser", "flock", "script"})) {
      if (!last && CommandOption(before.back())) return ValuePlace::Script;
      if (word.rfind("--command=", 0) == 0 || (word.rfind("-c", 0) == 0 && word.size() > 2)) return ValuePlace::Script;
    }
    if (name == "sudo") {
      for (std::size_t k = j + 1; k < before.size(); ++k)
        if (ClusterHas(before[k], 's') || ClusterHas(before[k], 'i') || before[k] == "--shell" ||
            before[k] == "--login")
          return ValuePlace::Script;
    }
  }
  return ValuePlace::Proven;
}

ValuePlace CommandPlace(std::string_view first) {
  if (first.empty()) return ValuePlace::Proven;
  // NAME=..., NAME+=..., NAME[..]=...
  const std::size_t eq = first.find('=');
  if (eq != std::string_view::npos && eq > 0) {
    const std::string_view name = first.substr(0, first.find_first_of("[+="));
    const bool identifier = !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
                            std::all_of(name.begin(), name.end(), [](char c) {
                              return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                     (c >= '0' && c <= '9');
                            });
    if (identifier) return ValuePlace::Script;
  }
  if (first == "[[" || first == "let") return ValuePlace::Arithmetic;
  if (first[0] == '<' || first[0] == '>' || first[0] == '{' || first[0] == '}') return ValuePlace::Script;
  if (OneOf(first, {"!", "if", "then", "else", "elif", "fi", "do", "done", "while", "until", "for", "in", "select",
                    "case", "esac", "function", "time", "coproc", "]]"}))
    return ValuePlace::Script;
  // Builtins that read their arguments as variable names (an array subscript is
  // computed), as code or as a file of code, or run a further command.
  if (OneOf(first, {".", "source", "alias", "unalias", "trap", "declare", "typeset", "local", "export", "readonly",
                    "read", "mapfile", "readarray", "unset", "getopts", "wait", "fc", "compgen", "complete",
                    "compopt", "bind", "enable", "hash", "set", "shopt", "caller", "command", "builtin", "exec",
                    "history", "jobs", "fg", "bg", "disown"}))
    return ValuePlace::Script;
  return ValuePlace::Proven;
}

}  // namespace kv
