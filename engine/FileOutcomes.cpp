#include "engine/FileOutcomes.h"

#include <functional>

namespace kv {

namespace {

constexpr std::uint64_t kOutcomeBits = 7;

std::string_view BelowRoot(std::string_view root, std::string_view path) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  if (root.empty() || path.substr(0, root.size()) != root) return path;
  if (path.size() > root.size() && path[root.size()] != '/') return path;  // "/a/bc" is not below "/a/b"
  path.remove_prefix(root.size());
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

// The first slot to look at for a key; the table's size is a power of two.
std::size_t HomeOf(std::uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

void FileOutcomes::Grow() {
  std::vector<std::uint64_t> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint64_t s : old) {
    if (s == 0) continue;
    std::size_t i = HomeOf(s & ~kOutcomeBits, mask);
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void FileOutcomes::Record(int job, std::string_view root, std::string_view path, FileOutcome outcome) {
  const std::uint64_t h = std::hash<std::string_view>{}(BelowRoot(root, path));
  const std::uint64_t key = (h ^ (static_cast<std::uint64_t>(job) * 0x9E3779B97F4A7C15ull)) & ~kOutcomeBits;
  const auto weight = static_cast<std::uint64_t>(outcome);
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = HomeOf(key, mask);; i = (i + 1) & mask) {
    std::uint64_t& s = slots_[i];
    if (s == 0) {
      s = key | weight;
      ++used_;
      return;
    }
    if ((s & ~kOutcomeBits) == key) {
      if ((s & kOutcomeBits) < weight) s = key | weight;
      return;
    }
  }
}

OutcomeTotals FileOutcomes::Totals() const {
  OutcomeTotals t;
  for (const std::uint64_t s : slots_) {
    switch (static_cast<FileOutcome>(s & kOutcomeBits)) {
      case FileOutcome::Skipped: ++t.skipped; break;
      case FileOutcome::Copied: ++t.copied; break;
      case FileOutcome::Deleted: ++t.deleted; break;
      case FileOutcome::Failed: ++t.failed; break;
    }
  }
  return t;
}

}  // namespace kv
