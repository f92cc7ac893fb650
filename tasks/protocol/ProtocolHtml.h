#pragma once
// The HTML copy of a protocol file: the protocol text inside a fixed frame, escaped so
// that no log line (a file name, a program's output, a downloaded page) acts as markup.
#include <string>
#include <string_view>

#include "platform/StringList.h"

namespace kv {

inline constexpr std::string_view kHtmlFrameOpen = "<html><body><pre>";
inline constexpr std::string_view kHtmlFrameClose = "</pre></body></html>";

// "&", "<", ">" and '"' as entities, every other non-ASCII character as a numeric
// character reference, so that the copy reads the same in any browser whatever the
// file's code page. Bytes that are no UTF-8 pass unchanged.
std::string HtmlEscapeText(std::string_view text);
// The inverse of HtmlEscapeText (named entities amp, lt, gt, quot and numeric ones);
// anything else stays as it is.
std::string HtmlUnescapeText(std::string_view text);

// True when the list is a framed copy: the frame's opening line first and its closing
// line last.
bool IsHtmlFramed(const StringList& list);
// The plain protocol text of the list: a framed copy loses its two frame lines and is
// unescaped; in any other list every frame text is removed, ignoring case.
void StripHtmlFrame(StringList& list);
// Frames the (plain) list: the opening line, the escaped lines, the closing line.
void AddHtmlFrame(StringList& list);

}  // namespace kv
