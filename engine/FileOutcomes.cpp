#include "engine/FileOutcomes.h"

#include <functional>

namespace kv {

namespace {

constexpr std::uint64_t kOutcomeBits = 7;
constexpr std::size_t kBatch = 64;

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
  used_ = 0;
  // In batches as well: the new slots of a batch are fetched together.
  std::vector<Pending> batch;
  batch.reserve(kBatch);
  for (const std::uint64_t s : old) {
    if (s == 0) continue;
    batch.push_back({s & ~kOutcomeBits, s & kOutcomeBits});
    if (batch.size() == kBatch) {
      Place(batch);
      batch.clear();
    }
  }
  Place(batch);
}

void FileOutcomes::Place(const std::vector<Pending>& batch) {
  const std::size_t mask = slots_.size() - 1;
  for (const Pending& p : batch) __builtin_prefetch(&slots_[HomeOf(p.key, mask)], 1);
  for (const Pending& p : batch) {
    for (std::size_t i = HomeOf(p.key, mask);; i = (i + 1) & mask) {
      std::uint64_t& s = slots_[i];
      if (s == 0) {
        s = p.key | p.weight;
        ++used_;
        break;
      }
      if ((s & ~kOutcomeBits) == p.key) {
        if ((s & kOutcomeBits) < p.weight) s = p.key | p.weight;
        break;
      }
    }
  }
}

void FileOutcomes::Record(int job, std::string_view root, std::string_view path, FileOutcome outcome) {
  const std::uint64_t h = std::hash<std::string_view>{}(BelowRoot(root, path));
  const std::uint64_t key = (h ^ (static_cast<std::uint64_t>(job) * 0x9E3779B97F4A7C15ull)) & ~kOutcomeBits;
  if (pending_.empty()) pending_.reserve(kBatch);
  pending_.push_back({key, static_cast<std::uint64_t>(outcome)});
  if (pending_.size() >= kBatch) Enter();
}

void FileOutcomes::Enter() {
  while (2 * (used_ + pending_.size()) > slots_.size()) Grow();
  Place(pending_);
  pending_.clear();
}

OutcomeTotals FileOutcomes::Totals() {
  Enter();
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
