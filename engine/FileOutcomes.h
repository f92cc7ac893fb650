#pragma once
// What finally happened to each file of a run, for the line a command-line run ends
// with: a file that several passes meet (the copy pass and the delete pass of a
// mirror, the two ways of a synchronisation, a second repetition) counts once, by its
// weightiest outcome. The protocol's statistics keep their counts per pass.
//
// A file is known by its job and its path below the walked root, so that a source file
// and its target are one file. Only a hash of that is kept: eight bytes a file.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kv {

// In rising weight: a copy outweighs a skip of the same file in another pass, a
// failure everything.
enum class FileOutcome : std::uint8_t { Skipped = 1, Copied = 2, Deleted = 3, Failed = 4 };

struct OutcomeTotals {
  long long copied = 0, skipped = 0, deleted = 0, failed = 0;
};

class FileOutcomes {
 public:
  // The file `path` walked below `root` (a path outside it counts by itself).
  void Record(int job, std::string_view root, std::string_view path, FileOutcome outcome);
  OutcomeTotals Totals() const;

 private:
  std::unordered_map<std::uint64_t, FileOutcome> byFile_;
};

}  // namespace kv
