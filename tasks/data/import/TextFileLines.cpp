#include "tasks/data/import/TextFileLines.h"

#include "platform/Text.h"
#include "platform/TextDecoding.h"

namespace kv {

namespace {

// The UTF-16 code unit at p in the given byte order.
char16_t Unit16(const char* p, bool bigEndian) {
  const auto a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[1]);
  return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
}

}  // namespace

char16_t TextFileLines::UnitAt(std::size_t i) const {
  if (Unit() == 1) return static_cast<unsigned char>(buf_[i]);
  return Unit16(buf_.data() + i, form_ == Form::Utf16Be);
}

const char* TextFileLines::EncodingName() const {
  switch (form_) {
    case Form::Win1252: return "Windows-1252";
    case Form::Utf16Le: return "UTF-16 LE";
    case Form::Utf16Be: return "UTF-16 BE";
    case Form::Utf8: break;
  }
  return "UTF-8";
}

void TextFileLines::Rewind() {
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(markSize_));
  buf_.clear();
  pos_ = 0;
  eof_ = false;
  lineNumber_ = 0;
}

bool TextFileLines::ReadPiece() {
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
  return true;
}

std::size_t TextFileLines::LineEnd() const {
  if (Unit() == 1) return buf_.find_first_of("\r\n", pos_);
  for (std::size_t i = pos_; i + 1 < buf_.size(); i += 2) {
    const char16_t c = UnitAt(i);
    if (c == u'\r' || c == u'\n') return i;
  }
  return std::string::npos;
}

bool TextFileLines::Raw(std::string& line) {
  const std::size_t unit = Unit();
  for (;;) {
    const std::size_t end = LineEnd();
    // A CR at the end of the piece may be the first half of CR LF: read on first.
    if (end != std::string::npos && !(UnitAt(end) == u'\r' && end + 2 * unit > buf_.size() && !eof_)) {
      line.assign(buf_, pos_, end - pos_);
      const std::size_t next = end + unit;
      pos_ = UnitAt(end) == u'\r' && next + unit <= buf_.size() && UnitAt(next) == u'\n' ? next + unit : next;
      return true;
    }
    if (eof_) {
      if (pos_ >= buf_.size()) return false;
      line.assign(buf_, pos_);
      pos_ = buf_.size();
      return true;
    }
    if (!ReadPiece()) return false;
  }
}

Status TextFileLines::Open(const std::string& path, TextFileEncoding encoding) {
  in_.open(path, std::ios::binary);
  if (!in_) return Status::Error(-1, "Datei kann nicht gelesen werden: " + path);
  char head[3] = {};
  in_.read(head, 3);
  const std::string mark(head, static_cast<std::size_t>(in_.gcount()));
  form_ = Form::Utf8;
  markSize_ = 0;
  if (mark.rfind("\xEF\xBB\xBF", 0) == 0) {
    markSize_ = 3;
  } else if (mark.rfind("\xFF\xFE", 0) == 0) {
    // A spreadsheet's "Unicode text": UTF-16 whatever the option says.
    form_ = Form::Utf16Le;
    markSize_ = 2;
  } else if (mark.rfind("\xFE\xFF", 0) == 0) {
    form_ = Form::Utf16Be;
    markSize_ = 2;
  } else if (encoding == TextFileEncoding::Detect) {
    // Without a mark, a file that is UTF-8 throughout is UTF-8; any other is the
    // ANSI text older versions wrote.
    Rewind();
    bool valid = true;
    std::string line;
    while (valid && Raw(line)) valid = IsValidUtf8(line);
    if (!failed_.ok()) return failed_;
    if (!valid) form_ = Form::Win1252;
  }
  Rewind();
  return Status::Ok();
}

bool TextFileLines::Next(std::string& line) {
  if (!Raw(line)) return false;
  ++lineNumber_;
  replaced_ = false;
  switch (form_) {
    case Form::Win1252: line = Win1252ToUtf8(line); break;
    case Form::Utf8:
      if (!IsValidUtf8(line)) line = ReplaceInvalidUtf8(line, &replaced_);
      break;
    case Form::Utf16Le:
    case Form::Utf16Be: {
      std::u16string units;
      units.reserve(line.size() / 2);
      for (std::size_t i = 0; i + 1 < line.size(); i += 2) units.push_back(Unit16(line.data() + i, form_ == Form::Utf16Be));
      const bool odd = line.size() % 2 != 0;
      line = Utf16ToUtf8(units, &replaced_);
      if (odd) {
        // A last byte without its partner.
        AppendUtf8(line, 0xFFFD);
        replaced_ = true;
      }
      break;
    }
  }
  return true;
}

}  // namespace kv
