#include "engine/CopyDisplay.h"

#include "foundation/NumberFormat.h"

namespace kv {

namespace {

constexpr std::size_t kPrefixChars = 80;

bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string ProgressPrefix(std::string_view fileName) {
  // Walk back over 80 characters; a continuation byte belongs to the character before.
  std::size_t start = fileName.size();
  std::size_t chars = 0;
  while (start > 0 && chars < kPrefixChars) {
    --start;
    while (start > 0 && ContinuationByte(fileName[start])) --start;
    ++chars;
  }
  return std::string(fileName.substr(start));
}

std::string CopyProgressCaption(std::string_view prefix, std::int64_t bytes) {
  return std::string(prefix) + " = " + FormatInt64(0, bytes) + " ";
}

}  // namespace kv
