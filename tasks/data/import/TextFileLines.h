#pragma once
// The lines of a text file, read in pieces rather than whole, so that a large import
// file never stands in memory beside its rows. A line ends at CR LF, LF or CR; a
// last line without a break counts. The file is decoded to UTF-8 the way its whole
// content decides: a first pass checks it, a second one gives the lines.
#include <fstream>
#include <string>

#include "platform/Status.h"

namespace kv {

enum class TextFileEncoding {
  Detect,  // a byte-order mark means UTF-8, else UTF-8 when valid, else Windows-1252
  Utf8,    // UTF-8 with or without a mark; a file that is no UTF-8 is Windows-1252
};

class TextFileLines {
 public:
  // piece: how many bytes are read at a time.
  explicit TextFileLines(std::size_t piece = 1 << 20) : piece_(piece) {}
  // Opens the file and decides its encoding (reading it once).
  [[nodiscard]] Status Open(const std::string& path, TextFileEncoding encoding);
  // The next line without its break, in UTF-8; false at the end or on a read error
  // (then Failed() tells).
  bool Next(std::string& line);
  const Status& Failed() const { return failed_; }

 private:
  bool Raw(std::string& line);  // the next line's bytes as they are in the file
  void Rewind();  // to the start of the text, behind a byte-order mark

  std::size_t piece_;
  std::ifstream in_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool marked_ = false;  // the file starts with a byte-order mark
  bool fromWin1252_ = false;
  Status failed_;
};

}  // namespace kv
