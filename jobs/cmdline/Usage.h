#pragma once
// The usage text of the command line ("--help", "-h", "/?", "/help"): the forms of the
// call, the run switches, the examples of the short guide and the exit statuses.
#include <string>
#include <vector>

namespace kv {

// One of the arguments asks for the usage text. Asked for, the program prints it and
// ends: it neither reads nor creates a job file.
bool HelpRequested(const std::vector<std::string>& args);

// The usage text, UTF-8, lines ending in "\n".
const std::string& UsageText();

}  // namespace kv
