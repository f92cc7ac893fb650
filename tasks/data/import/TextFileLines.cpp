#include "tasks/data/import/TextFileLines.h"

#include "platform/Text.h"

namespace kv {

namespace {
constexpr char kMark[] = "\xEF\xBB\xBF";
}  // namespace

void TextFileLines::Rewind() {
  in_.clear();
  in_.seekg(0);
  buf_.clear();
  pos_ = 0;
  eof_ = false;
  // A byte-order mark at the start is no part of the first line.
  char head[3] = {};
  in_.read(head, 3);
  marked_ = in_.gcount() == 3 && std::string(head, 3) == kMark;
  if (!marked_) {
    in_.clear();
    in_.seekg(0);
  }
}

bool TextFileLines::Raw(std::string& line) {
  for (;;) {
    const std::size_t end = buf_.find_first_of("\r\n", pos_);
    // A CR at the end of the piece may be the first half of CR LF: read on first.
    if (end != std::string::npos && !(buf_[end] == '\r' && end + 1 == buf_.size() && !eof_)) {
      line.assign(buf_, pos_, end - pos_);
      pos_ = end + (buf_[end] == '\r' && end + 1 < buf_.size() && buf_[end + 1] == '\n' ? 2 : 1);
      return true;
    }
    if (eof_) {
      if (pos_ >= buf_.size()) return false;
      line.assign(buf_, pos_);
      pos_ = buf_.size();
      return true;
    }
    buf_.erase(0, pos_);
    pos_ = 0;
    const std::size_t kept = buf_.size();
    buf_.resize(kept + piece_);
    in_.read(buf_.data() + kept, static_cast<std::streamsize>(piece_));
    buf_.resize(kept + static_cast<std::size_t>(in_.gcount()));
    if (in_.bad()) {
      failed_ = Status::Error(-1, "Lesefehler");
      return false;
    }
    eof_ = in_.eof();
  }
}

Status TextFileLines::Open(const std::string& path, TextFileEncoding encoding) {
  in_.open(path, std::ios::binary);
  if (!in_) return Status::Error(-1, "Datei kann nicht gelesen werden: " + path);
  Rewind();
  // The first pass: whether every line is UTF-8 and whether the file starts with a mark.
  bool valid = true;
  std::string line;
  while (valid && Raw(line)) valid = IsValidUtf8(line);
  if (!failed_.ok()) return failed_;
  fromWin1252_ = !valid && (encoding == TextFileEncoding::Utf8 || !marked_);
  Rewind();
  return Status::Ok();
}

bool TextFileLines::Next(std::string& line) {
  if (!Raw(line)) return false;
  if (fromWin1252_) line = Win1252ToUtf8(line);
  return true;
}

}  // namespace kv
