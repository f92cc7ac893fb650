#pragma once
// One row of the import buffer, held compactly: its cells one after another in a single
// string (a type byte; a text or bytes behind their length, a number in its 8 bytes and
// the digits of one beyond 64 bits behind theirs), so that a million imported lines take
// little more memory than their text. Cells are read as copies; a cell is changed
// through Set.
#include <cstdint>
#include <string>
#include <vector>

#include "tasks/data/sql/DbValue.h"

namespace kv {

class ImportRow {
 public:
  ImportRow() = default;
  explicit ImportRow(const std::vector<DbValue>& values);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  DbValue operator[](std::size_t cell) const;
  // As operator[], and std::out_of_range beyond the last cell (a caller's mistake).
  DbValue at(std::size_t cell) const;
  std::vector<DbValue> Values() const;

  void Set(std::size_t cell, const DbValue& value);
  void Append(const DbValue& value);
  // Room for cells of that many bytes in all (a text takes its length and up to 3
  // more), so that appending them allocates once and no more than they need.
  void Reserve(std::size_t bytes) { data_.reserve(bytes); }

 private:
  // Where the cell starts in data_ (data_.size() for the one past the last).
  std::size_t Offset(std::size_t cell) const;
  std::size_t CellEnd(std::size_t at) const;
  DbValue Decode(std::size_t at) const;

  std::string data_;
  std::uint32_t count_ = 0;
};

}  // namespace kv
