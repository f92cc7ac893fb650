#pragma once
// The plain-text body of a mail that has only an HTML body: the visible text of the
// HTML, read with libxml2's forgiving HTML parser (broken markup still gives its text).
// Paragraphs and headings are separated by an empty line, <br> and table rows end a
// line, list items start a line with "- ", table cells are separated by a tab, and a
// link whose target differs from its text is followed by the target in angle brackets.
// <pre> keeps its line breaks and blanks; head, script and style give nothing.
#include <string>
#include <string_view>

namespace kv {

// The text with LF line breaks, without trailing blanks on a line and without more
// than one empty line in a row.
std::string HtmlToPlainText(std::string_view html);

}  // namespace kv
