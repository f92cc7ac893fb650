#pragma once
// The usage text of the command line ("--help", "-h", "/?", "/help"): the forms of the
// call, the run switches, the examples of the short guide and the exit statuses; the
// version line ("--version"), and the refusal of words that look like the switches of
// other programs ("-v", "--verbose").
#include <string>
#include <vector>

namespace kv {

// One of the arguments asks for the usage text. Asked for, the program prints it and
// ends: it neither reads nor creates a job file.
bool HelpRequested(const std::vector<std::string>& args);

// One of the arguments asks for the version line. Asked for, the program prints it and
// ends, as for the usage text.
bool VersionRequested(const std::vector<std::string>& args);

// "karveno " + the program's version (the one the page "Version" shows and the package
// carries), ending in "\n".
std::string VersionText();

// The first argument that begins with "-" and is neither "-h", "--help" nor "--version":
// no switch of this program, so not taken as a job file or a folder, which would then
// be made. A "-" alone is refused as well (other tools read it as standard input, which
// this program never reads a job from), unless it follows a switch, whose "-" it is
// ("/XPS" "-" unchecks the box). A word after a value switch that ends in "=" ("/JCN="
// "-5") is its value and stays. Empty when there is none.
std::string MistypedDashWord(const std::vector<std::string>& args);

// The refusal of such a word, in German (one sentence of its own for "-").
std::string MistypedDashWordReport(const std::string& word);

// The usage text, UTF-8, lines ending in "\n".
const std::string& UsageText();

}  // namespace kv
