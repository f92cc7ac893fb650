#pragma once
// Decoding that never fails: what is no character of the text's encoding becomes the
// replacement character U+FFFD, and the caller learns that it happened.
#include <string>
#include <string_view>

namespace kv {

// The text with every byte that starts no valid UTF-8 sequence replaced by U+FFFD;
// replaced (when given) tells whether there was one.
std::string ReplaceInvalidUtf8(std::string_view s, bool* replaced = nullptr);
// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD and sets replaced.
std::string Utf16ToUtf8(std::u16string_view units, bool* replaced = nullptr);

}  // namespace kv
