#pragma once
// The lines of a text file, read in pieces rather than whole, so that a large import
// file never stands in memory beside its rows. A line ends at CR LF, LF or CR; a
// last line without a break counts. A byte-order mark decides the encoding (UTF-8,
// UTF-16 or UTF-32, LE or BE). Without one, a first line whose characters carry NUL
// bytes in the places of UTF-16 or UTF-32 (a file saved as "Unicode" without a mark)
// is read so; otherwise the option decides, or, when detecting, the whole content: a
// first pass checks whether it is UTF-8, a second one gives the lines.
#include <fstream>
#include <string>

#include "platform/Status.h"

namespace kv {

enum class TextFileEncoding {
  Detect,  // a byte-order mark or the NUL bytes tell, else UTF-8 when valid, else Windows-1252
  Utf8,    // a UTF-16 or UTF-32 byte-order mark or the NUL bytes tell, else UTF-8
};

class TextFileLines {
 public:
  // piece: how many bytes are read at a time.
  explicit TextFileLines(std::size_t piece = 1 << 20) : piece_(piece) {}
  // Opens the file and decides its encoding (reading it once when detecting without a mark).
  [[nodiscard]] Status Open(const std::string& path, TextFileEncoding encoding);
  // The next line without its break, in UTF-8; false at the end or on a read error
  // (then Failed() tells). What cannot be decoded is replaced by U+FFFD in its line only.
  bool Next(std::string& line);
  const Status& Failed() const { return failed_; }
  // The number of the line Next gave last (from 1), and whether it held bytes that
  // could not be decoded.
  std::size_t LineNumber() const { return lineNumber_; }
  bool Replaced() const { return replaced_; }
  // The encoding the file is read in ("UTF-8", "UTF-16 LE", ...), for messages.
  const char* EncodingName() const;
  // The file is UTF-16 or UTF-32 without a byte-order mark, told by its first line.
  bool UnicodeWithoutMark() const { return unmarked_; }

 private:
  enum class Form { Utf8, Win1252, Utf16Le, Utf16Be, Utf32Le, Utf32Be };
  bool Raw(std::string& line);  // the next line's bytes as they are in the file
  bool ReadPiece();             // more bytes into the buffer; false on a read error
  std::size_t LineEnd() const;  // the first break at or behind pos_ (npos: none yet)
  void Rewind();                // to the start of the text, behind a byte-order mark
  std::size_t Unit() const;
  char32_t UnitAt(std::size_t i) const;
  static Form FormOfFirstLine(const std::string& head);  // the form the NUL bytes tell, else Utf8

  std::size_t piece_;
  std::ifstream in_;
  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t markSize_ = 0;
  bool eof_ = false;
  Form form_ = Form::Utf8;
  std::size_t lineNumber_ = 0;
  bool replaced_ = false;
  bool unmarked_ = false;
  Status failed_;
};

}  // namespace kv
