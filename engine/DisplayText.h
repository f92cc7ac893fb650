#pragma once
// A text of the run display that the walk sets at every file but that only protocol
// lines and sync-list rows read: the file's date or attribute bits are kept as they are
// and written out when somebody reads them. GUI thread only, like the rest of the run
// display.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/walk/FindRecord.h"

namespace kv {

class FileFieldText {
 public:
  FileFieldText() = default;
  // FindDataDateText of the time, at the first read.
  void SetDate(FileTime time);
  // Engine::AttribToStr of the bits, at the first read.
  void SetAttributes(int attributes);
  FileFieldText& operator=(std::string_view text);
  void clear();

  const std::string& str() const;
  operator const std::string&() const { return str(); }  // NOLINT: reads as the text it stands for
  std::size_t size() const { return str().size(); }
  bool empty() const { return str().empty(); }

  friend bool operator==(const FileFieldText& a, std::string_view b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const FileFieldText& t) { return out << t.str(); }

 private:
  enum class Pending : std::uint8_t { None, Date, Attributes };
  mutable std::string text_;
  mutable Pending pending_ = Pending::None;
  std::uint64_t value_ = 0;
};

}  // namespace kv
