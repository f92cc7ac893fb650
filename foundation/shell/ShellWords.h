#pragma once
// Parameter texts turned into argument vectors, and values made safe for a shell line.
//
// Word rules (those of a shell, without its expansions): blanks and tabs separate
// words; text in single quotes is taken as it stands; in double quotes a backslash
// keeps a following double quote or backslash; outside quotes a backslash keeps a
// following blank, quote or backslash and is otherwise an ordinary character (so
// "C:\Daten" stays as written). Quotes join with the text beside them into one word.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ExpandedText.h"
#include "platform/Result.h"

namespace kv {

// The words of the text; an unterminated quote is an error.
Result<std::vector<std::string>> SplitShellWords(std::string_view text);
// The same of an expanded text: a value is part of the word it stands in, and nothing in
// it separates, quotes or escapes.
Result<std::vector<ExpandedText>> SplitShellWords(const ExpandedText& text);
// The value as one word of a /bin/sh line: in single quotes, each single quote
// written as '\''. An empty value gives ''.
std::string ShellQuote(std::string_view value);
// A program that is a shell ("sh", "bash", "dash", "zsh", "ksh", by name or path).
bool IsShellProgram(std::string_view program);

}  // namespace kv
