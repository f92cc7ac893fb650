#include "engine/FileOutcomes.h"

#include <functional>

namespace kv {

namespace {

std::string_view BelowRoot(std::string_view root, std::string_view path) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  if (root.empty() || path.substr(0, root.size()) != root) return path;
  if (path.size() > root.size() && path[root.size()] != '/') return path;  // "/a/bc" is not below "/a/b"
  path.remove_prefix(root.size());
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

}  // namespace

void FileOutcomes::Record(int job, std::string_view root, std::string_view path, FileOutcome outcome) {
  const std::uint64_t h = std::hash<std::string_view>{}(BelowRoot(root, path));
  const std::uint64_t key = h ^ (static_cast<std::uint64_t>(job) * 0x9E3779B97F4A7C15ull);
  FileOutcome& seen = byFile_[key];
  if (seen < outcome) seen = outcome;  // a fresh entry is 0, below every outcome
}

OutcomeTotals FileOutcomes::Totals() const {
  OutcomeTotals t;
  for (const auto& [key, outcome] : byFile_) {
    switch (outcome) {
      case FileOutcome::Skipped: ++t.skipped; break;
      case FileOutcome::Copied: ++t.copied; break;
      case FileOutcome::Deleted: ++t.deleted; break;
      case FileOutcome::Failed: ++t.failed; break;
    }
  }
  return t;
}

}  // namespace kv
