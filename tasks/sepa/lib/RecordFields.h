#pragma once
// Fixed text fields of the library's records: a zero-terminated text in a field of a
// given size. The program and the library fill and read the records the same way, so
// this header has no dependencies.
#include <cstring>
#include <string>
#include <string_view>

namespace kv::sepa {

// Copies the text into the field with its terminating zero, cut to fit; the rest of
// the field is zero.
inline void CopyField(char* field, std::size_t size, std::string_view text) {
  if (size == 0) return;
  const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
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
