#pragma once
// The rows of a result beyond what is kept in memory, written to an unnamed file of the
// user's private temporary folder and read back in order: an export or a transfer gets
// every row of the one execution that was counted, while the memory stays that of the
// grid's window. The file goes with the spool (it has no name on disk).
#include <cstdint>
#include <vector>

#include "platform/Result.h"
#include "platform/UniqueFd.h"
#include "tasks/data/sql/DbValue.h"

namespace kv {

class RowSpool {
 public:
  RowSpool() = default;
  RowSpool(const RowSpool&) = delete;
  RowSpool& operator=(const RowSpool&) = delete;

  // Appends a row (the file is made with the first one).
  [[nodiscard]] Status Append(const std::vector<DbValue>& row);
  std::int64_t Count() const { return count_; }
  // Row i (0-based, below Count()); reading in ascending order is the fast way.
  Result<const std::vector<DbValue>*> Row(std::int64_t i);
  void Clear();

 private:
  Status Flush();
  Status Seek(std::int64_t row);
  Status ReadNext();

  UniqueFd fd_;
  std::int64_t count_ = 0;
  std::uint64_t size_ = 0;             // bytes in the file
  std::vector<char> pending_;          // written rows not yet in the file
  std::vector<std::uint64_t> marks_;   // file offset of every kMarkEvery-th row
  // The reading cursor: the row read last and where the next one starts.
  std::int64_t current_ = -1;
  std::uint64_t next_ = 0;
  std::vector<DbValue> row_;
  std::vector<char> readBuffer_;
  std::uint64_t bufferStart_ = 0;
};

}  // namespace kv
