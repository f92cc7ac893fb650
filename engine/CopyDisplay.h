#pragma once
// What the tool bar's progress item "Kopieren" shows of the current copy, as texts and
// numbers: the prefix (the end of the current file's name), the caption with the bytes
// copied, and the bound on how often a copy repaints the window.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The progress prefix: the last 80 characters (not bytes) of the file name.
std::string ProgressPrefix(std::string_view fileName);
// prefix + " = " + the bytes with thousands separators + " ".
std::string CopyProgressCaption(std::string_view prefix, std::int64_t bytes);

// Lets a repaint through at most once per interval, and always when forced (the first
// and the last chunk of a file, so the item never stays on a stale phase).
class DisplayThrottle {
 public:
  explicit DisplayThrottle(std::int64_t intervalMs) : intervalMs_(intervalMs) {}
  bool Due(std::int64_t nowMs, bool force) {
    if (!force && nowMs < nextMs_) return false;
    nextMs_ = nowMs + intervalMs_;
    return true;
  }

 private:
  std::int64_t intervalMs_;
  std::int64_t nextMs_ = 0;
};

}  // namespace kv
