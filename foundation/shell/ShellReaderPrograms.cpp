// Programs that take their words as data (with the options by which some of them run a
// command), and programs that are not known.
#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

#include "foundation/shell/ShellReader.h"

namespace kv::shell {

namespace {

// The data programs, each with the options whose value is a command or a program to run
// ("-e" a one-letter option, also inside a group of letters; "--rsh" a long one).
const std::map<std::string_view, std::vector<std::string_view>>& DataPrograms() {
  static const std::map<std::string_view, std::vector<std::string_view>> table = [] {
    std::map<std::string_view, std::vector<std::string_view>> t;
    for (std::string_view name :
         {"cp", "mv", "rm", "ln", "ls", "cat", "tac", "head", "tail", "wc", "cut", "paste", "join", "tr", "uniq",
          "comm", "cmp", "diff", "diff3", "nl", "fold", "fmt", "pr", "expand", "unexpand", "rev", "shuf", "seq", "tee",
          "truncate", "shred", "sync", "sleep", "mktemp", "file", "md5sum", "sha1sum", "sha224sum", "sha256sum",
          "sha384sum", "sha512sum", "b2sum", "cksum", "sum", "gzip", "gunzip", "zcat", "bzip2", "bunzip2", "bzcat",
          "xz", "unxz", "xzcat", "zstd", "unzstd", "zstdcat", "lz4", "unzip", "7z", "7za", "7zr", "touch", "mkdir",
          "rmdir", "chmod", "chown", "chgrp", "stat", "du", "df", "realpath", "readlink", "basename", "dirname",
          "echo", "printf", "test", "[", "true", "false", "printenv", "id", "whoami", "hostname", "uname", "pwd",
          "numfmt", "tsort", "grep", "egrep", "fgrep", "iconv", "base64", "base32", "od", "hexdump", "xxd", "strings",
          "date", "cal", "dd", "csplit", "curl"})
      t[name] = {};
    t["rsync"] = {"-e", "--rsh", "--rsync-path", "-M", "--remote-option"};
    t["scp"] = {"-S", "-o", "-F", "-J"};
    t["tar"] = {"-I", "--use-compress-program", "--to-command", "--checkpoint-action", "-F", "--info-script",
                "--new-volume-script", "--rsh-command", "--rmt-command"};
    t["zip"] = {"--unzip-command", "-TT"};
    t["sort"] = {"--compress-program"};
    t["split"] = {"--filter"};
    t["install"] = {"--strip-program"};
    t["wget"] = {"-e", "--execute", "--use-askpass"};
    return t;
  }();
  return table;
}

// An option by which a program not known may take code: a group of one-letter options
// with c, e or E ("-c", "-ec", "-e"), or a long one named so.
bool CodeLikeOption(std::string_view w) {
  if (w.size() < 2 || w[0] != '-') return false;
  if (w[1] != '-') return w.substr(1).find_first_of("ceE") != std::string_view::npos;
  const std::string_view name = w.substr(2, w.find('=') == std::string_view::npos ? std::string_view::npos : w.find('=') - 2);
  for (std::string_view part : {"command", "eval", "exec", "script", "code", "expr", "shell", "cmd", "source", "run"})
    if (name.find(part) != std::string_view::npos) return true;
  return false;
}

// Shell syntax in the literal text of a word: a program may read such a word as a
// script. Blanks and the signs of a file name pattern do not count.
bool ShellSyntax(std::string_view word) {
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || std::string_view(";&|<>()$`\\\"'{}").find(c) != std::string_view::npos)
      return true;
  }
  return false;
}

}  // namespace

bool CommandReader::DataProgram(std::size_t at, std::size_t end, std::string_view name) {
  const auto found = DataPrograms().find(name);
  if (found == DataPrograms().end()) return false;
  const std::vector<std::string_view>& code = found->second;
  const std::string why = "als Befehl, den " + std::string(name) + " ausführt";
  bool optionsDone = false;
  for (std::size_t i = at + 1; i < end; ++i) {
    std::string_view p = Prefix(i);
    // tar's first word may be its letters without "-" ("tar xIf ...").
    const bool tarLetters = name == "tar" && i == at + 1 && !p.empty() && p[0] != '-';
    if (!optionsDone && p == "--" && !Computed(i)) {
      optionsDone = true;
      continue;
    }
    if (optionsDone || !(tarLetters || (p.size() > 1 && p[0] == '-'))) {
      // An operand: with options that run commands, a value that begins it may be one.
      if (!optionsDone && !code.empty() && ComputedFirst(i)) SetOption(i);
      continue;
    }
    for (std::string_view option : code) {
      const bool isLong = Starts(option, "--") || option.size() > 2;
      if (isLong) {
        if (p == option && !Computed(i)) {
          if (i + 1 < end) Set(i + 1, Use::Code, why);
        } else if (Starts(p, option) && p.size() > option.size() && p[option.size()] == '=') {
          if (Computed(i)) Set(i, Use::Code, why);
        }
        continue;
      }
      if (Starts(p, "--")) continue;
      const std::size_t at_ = p.find(option[1], tarLetters ? 0 : 1);
      if (at_ == std::string_view::npos) continue;
      // The option's value: the rest of the word, or the next word when it ends the word.
      if (!Computed(i) && at_ + 1 == p.size() && i + 1 < end)
        Set(i + 1, Use::Code, why);
      else if (Computed(i))
        Set(i, Use::Code, why);
    }
  }
  return true;
}

void CommandReader::Unknown(std::size_t at, std::size_t end, std::string_view name) {
  const std::string program(name);
  std::string after;  // why the words from here on may be code
  for (std::size_t i = at + 1; i < end; ++i) {
    if (!after.empty()) {
      if (Computed(i)) Set(i, Use::Code, after);
      continue;
    }
    const std::string& w = Word(i).Text();
    if (!Computed(i)) {
      if (CodeLikeOption(w))
        after = "nach " + w + " für " + program + ", das KARVENO nicht kennt: das Wort kann Code sein";
      else if (w[0] != '-' && StartsCode(BaseName(w)))
        after = "hinter " + w + " in den Wörtern von " + program +
                ", das KARVENO nicht kennt: es kann es als Programm starten";
      continue;
    }
    if (CodeLikeOption(Prefix(i)))
      Set(i, Use::Code, "in der Option " + std::string(Prefix(i)) + " für " + program + ", das KARVENO nicht kennt");
    else if (ShellSyntax(w))
      Set(i, Use::Code, "in einem Wort mit Shell-Zeichen für " + program + ", das KARVENO nicht kennt");
  }
  SetInput(Input::Code,
           "in der Eingabe von " + program + ", von dem KARVENO nicht weiß, dass es sie als Daten liest");
}

}  // namespace kv::shell
