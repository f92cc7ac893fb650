#pragma once
// Small text rules of the mail layer: header values without line breaks, content ids,
// MIME types by file extension, address lists split into single addresses.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// CR and LF removed (a header value taken from a file can never start a new header);
// other control characters become blanks.
std::string HeaderSafe(std::string_view value);

// The file name without folder; with the prefix flag "cid:" before it.
std::string ContentIdOf(std::string_view fileName, bool prefix);

// The MIME type of a file by its extension ("application/octet-stream" when unknown).
std::string MimeTypeOfFile(std::string_view fileName);

// The addresses of an address text: ";" and "," separate; names in the form
// "Name <a@b>" are kept as given. Blank items are dropped.
std::vector<std::string> SplitAddressText(std::string_view text);

// The bare address of "Name <a@b>" or "a@b" (empty when there is no "@").
std::string BareAddress(std::string_view item);

// A plausible mailbox: one "@", a local part and a domain with a dot or a host name,
// no blanks, no angle brackets or quotes left.
bool PlausibleAddress(std::string_view address);

// 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(std::string_view host);

}  // namespace kv
