#pragma once
// Splits a Firebird script into its statements the way the script component reads
// it: statements end at the terminator (";" until "SET TERM x ;" names another), a
// terminator inside a '...' string, a "..." name or a comment is text, and inside the
// BEGIN .. END of an EXECUTE BLOCK, procedure, trigger or function the ";" belongs to
// the statement. Empty statements are dropped; "SET TERM" lines are not statements.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

std::vector<std::string> SplitFirebirdScript(std::string_view script);

// The same statements as where they begin and end in the script, trimmed.
std::vector<std::pair<std::size_t, std::size_t>> SplitFirebirdScriptRanges(std::string_view script);

}  // namespace kv
