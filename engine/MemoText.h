#pragma once
// Texts of the log book: entries are added as a memo adds them (a line break inside an
// entry starts a new memo line), and the separator lines the run writes.
#include <string>
#include <string_view>

#include "platform/StringList.h"

namespace kv {

inline const std::string kCRLF = "\r\n";
// Between the two paths of one message the old program put a CR, which its message
// boxes and memos showed as a line break. Here a lone CR shows as nothing (the paths
// run together in the memo) or overwrites the line on a terminal: the paths are
// separated by the line break of every other message and indented like the paths of
// the folder checks.
inline const std::string kCR = "\r\n  ";

// Adds the entry; each CR LF (or LF) inside it starts a new line.
void MemoAdd(StringList& memo, std::string_view entry);

const std::string& MinusLine();  // 78 "-"
const std::string& ColonLine();  // 79 ":"
// A colon line, an empty line, the version title centred in 79 columns, an empty line,
// a colon line.
std::string RunBanner();

}  // namespace kv
