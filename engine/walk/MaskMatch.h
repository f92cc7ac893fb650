#pragma once
// File-name masks of the walker. The rules are the program's own and differ from
// shell patterns: "*" consumes up to the FIRST occurrence of the literal that follows
// it (no backtracking), "?" steps over one character without requiring one, and a
// mask without wildcards is an exact name. Names and masks are compared lower-cased.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Splits a mask text at ";" and "," into trimmed, lower-cased masks. Every piece
// counts, an empty one too (";" alone gives one empty mask, which matches no file).
// An empty text gives the single mask "*".
std::vector<std::string> ParseMasks(std::string_view text);

// One lower-cased name against one mask as ParseMasks leaves it.
bool MatchesMask(std::string_view name, std::string_view mask);

// The name (lower-cased here) matches at least one of the masks.
bool MatchesAnyMask(std::string_view name, const std::vector<std::string>& masks);

}  // namespace kv
