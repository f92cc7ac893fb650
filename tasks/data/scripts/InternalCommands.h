#pragma once
// The text rules of the internal commands (the running is DataScripts::RunCommands).
#include <string>
#include <vector>

namespace kv {

// The words of a command line: split at single blanks; two blanks in a row end the
// splitting and the rest becomes the last word, blanks included; a blank at the end
// gives an empty last word.
std::vector<std::string> SplitCommandWords(const std::string& line);
// The filter syntax table that "info" appends, each line beginning with "-- | ".
std::string FilterSyntaxTable();

}  // namespace kv
