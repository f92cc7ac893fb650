#pragma once
// The fields of a built-in command's parameter text. A command splits the text as the job
// writes it into its fields (lines at "¶", parts at a separator, words) and then expands
// each field on its own: a value is one field whatever it holds (";", "¶", "*", blanks,
// line breaks), and nothing in it is split or searched again.
#include <string>
#include <string_view>
#include <vector>

#include "platform/StringList.h"

namespace kv {

class RunContext;

// The field's placeholders expanded.
std::string ExpandField(RunContext& run, std::string_view field);

// The words of an argument list (SplitArgWords of the text as written), each expanded.
std::vector<std::string> ExpandedArgWords(RunContext& run, const std::string& text);

// The files a field of a path with a file mask names: the files (no sub-folders) of the
// path's folder whose names match the mask, without regard to case. Only the job's own
// text of the mask holds wildcards ("*", "?"); in a value every character stands for
// itself, so a file named "*" names that file alone. False when none matches.
bool FilesOfField(RunContext& run, std::string_view field, StringList& files);

}  // namespace kv
