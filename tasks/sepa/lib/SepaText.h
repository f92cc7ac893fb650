#pragma once
// Texts of the SEPA library: file bytes as UTF-8, the SEPA character set.
#include <string>
#include <string_view>

#include "RecordFields.h"

namespace kv::sepa {

// File bytes as UTF-8: a UTF-8 byte-order mark is dropped, valid UTF-8 stays as it is,
// anything else is read as Windows-1252.
std::string FileBytesToUtf8(std::string_view bytes);
// Latin-1 bytes (the bank directory) as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

// The text reduced to the SEPA Latin character set (a-z A-Z 0-9 / - ? : ( ) . , ' + and
// blank): German umlauts and sharp s are written out (ae, oe, ue, ss), accented Latin
// letters lose their accent, "&" becomes "+", any other character becomes ".". Runs of
// blanks become one; then the text is cut to at most maxLength characters and trimmed.
std::string SepaText(std::string_view utf8, std::size_t maxLength);

// Trimmed of blanks and TABs at both ends.
std::string TrimBlanks(std::string_view s);

}  // namespace kv::sepa
