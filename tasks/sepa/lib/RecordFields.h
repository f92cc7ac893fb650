#pragma once
// Fixed text fields of the library's records: a zero-terminated text in a field of a
// given size. The program and the library fill and read the records the same way, so
// this header has no dependencies.
#include <cstring>
#include <string>
#include <string_view>

namespace kv::sepa {

// The length of the text cut to at most max bytes, never inside a UTF-8 character.
inline std::size_t Utf8CutLength(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text.size();
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Copies the text into the field with its terminating zero, cut to fit (at a character
// boundary); the rest of the field is zero.
inline void CopyField(char* field, std::size_t size, std::string_view text) {
  if (size == 0) return;
  const std::size_t n = Utf8CutLength(text, size - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, size - n);
}

// The text of a field: up to its first zero byte or its size.
inline std::string FieldText(const char* field, std::size_t size) {
  std::size_t n = 0;
  while (n < size && field[n] != 0) ++n;
  return std::string(field, n);
}

}  // namespace kv::sepa
