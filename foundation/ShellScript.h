#pragma once
// A shell's text built from an expanded text whose values are sealed (SealedValues).
// No value becomes part of the text: each is handed to the shell as an environment
// variable of its own (KV_V1, KV_V2, ... in the order they first appear), and the text
// refers to it in the form its place needs, following the quoting of the text around:
//   bare, in $(..), in backquotes, in ${..:-..}   "${KV_V1}"
//   in "..."                                      ${KV_V1}
//   in '...'                                      '"${KV_V1}"'  (the quote closed and reopened)
//   right after a backslash                       a line continuation first, so the
//                                                 backslash takes nothing of the reference
// A quoted script handed to a further shell in the text ("sh -c '...'", "bash -c \"...\"",
// "eval '...'") is followed as a shell text of its own: the reference is the one that
// shell needs, written so the outer shell passes it on unchanged, and the variable
// reaches the inner shell through the environment. However the text is quoted, a value
// never reaches a shell's parser; where the guess of the quoting is wrong, the worst is
// a value that is split or shown as its reference.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

class SealedValues;

struct ShellScript {
  std::string text;                                       // the shell's text
  std::vector<std::pair<std::string, std::string>> env;  // KV_Vn and its value
};

ShellScript BuildShellScript(std::string_view sealed, const SealedValues& seals);

// Where a command line (the program and its words) hands a script to a shell: the index
// of the script word (of "sh -c SCRIPT", also behind the programs that start a further
// program: env, nice, nohup, timeout, sudo, xargs, setsid, stdbuf, ionice, as in "nice
// -n 5 bash -c SCRIPT"); 0 when it starts no shell with a script. The words are the split, sealed
// words; a value is never taken for a program or an option.
std::size_t ShellScriptWord(const std::vector<std::string>& words);

}  // namespace kv
