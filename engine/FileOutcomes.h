#pragma once
// What finally happened to each file of a run, for the line a command-line run ends
// with: a file that several passes meet (the copy pass and the delete pass of a
// mirror, the two ways of a synchronisation, a second repetition) counts once, by its
// weightiest outcome. The protocol's statistics keep their counts per pass.
//
// A file is known by its job and its path below the walked root, so that a source file
// and its target are one file. Only a hash of that is kept, with the outcome in its low
// bits: eight bytes a slot in an open table of at most half load. The files come in
// batches, whose slots are fetched from memory together before they are looked at:
// one file's slot is a cache miss, and one after the other they cost the walk more
// than the rest of a file's bookkeeping.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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
  OutcomeTotals Totals();

 private:
  struct Pending {
    std::uint64_t key;
    std::uint64_t weight;
  };
  void Grow();
  void Enter();
  // Puts a batch into the table (its slots fetched together first); a key already there
  // keeps the weightier outcome.
  void Place(const std::vector<Pending>& batch);

  // 0: free; else the file's hash without its low three bits, or'ed with its outcome.
  std::vector<std::uint64_t> slots_;
  std::size_t used_ = 0;
  std::vector<Pending> pending_;  // recorded, not yet in the table
};

}  // namespace kv
