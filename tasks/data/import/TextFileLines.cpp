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

// The UTF-32 code unit at p in the given byte order.
char32_t Unit32(const char* p, bool bigEndian) {
  char32_t v = 0;
  for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(p[bigEndian ? k : 3 - k]);
  return v;
}

// How much of the file's start is looked at for the NUL bytes of UTF-16 or UTF-32 text.
constexpr std::size_t kSniffBytes = 64 * 1024;

}  // namespace

std::size_t TextFileLines::Unit() const {
  switch (form_) {
    case Form::Utf16Le:
    case Form::Utf16Be: return 2;
    case Form::Utf32Le:
    case Form::Utf32Be: return 4;
    case Form::Utf8:
    case Form::Win1252: break;
  }
  return 1;
}

char32_t TextFileLines::UnitAt(std::size_t i) const {
  switch (Unit()) {
    case 2: return Unit16(buf_.data() + i, form_ == Form::Utf16Be);
    case 4: return Unit32(buf_.data() + i, form_ == Form::Utf32Be);
    default: return static_cast<unsigned char>(buf_[i]);
  }
}

TextFileLines::Form TextFileLines::FormOfFirstLine(const std::string& head) {
  // UTF-32 first: its characters hold NULs in the places of UTF-16's as well. A first
  // line (with its break) of nothing but code points, at least half of them below
  // U+10000, is UTF-32 (two UTF-16 characters make a unit from U+10000 on); one in
  // which at least half of the UTF-16 units hold a NUL byte at their high end, and none
  // is a NUL character, is UTF-16. A text of bytes has no NUL in it, or a stray one.
  for (const bool big : {false, true}) {
    std::size_t units = 0, plain = 0;
    bool valid = true;
    for (std::size_t i = 0; valid && i + 4 <= head.size(); i += 4) {
      const char32_t u = Unit32(head.data() + i, big);
      valid = u != 0 && u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
      ++units;
      plain += u < 0x10000 ? 1 : 0;
      if (u == U'\r' || u == U'\n') break;
    }
    if (valid && units > 0 && plain * 2 >= units) return big ? Form::Utf32Be : Form::Utf32Le;
  }
  for (const bool big : {false, true}) {
    std::size_t units = 0, high = 0;
    bool valid = true;
    for (std::size_t i = 0; valid && i + 2 <= head.size(); i += 2) {
      const char16_t u = Unit16(head.data() + i, big);
      valid = u != 0;
      ++units;
      high += (u & 0xFF00) == 0 ? 1 : 0;
      if (u == u'\r' || u == u'\n') break;
    }
    if (valid && units > 0 && high * 2 >= units) return big ? Form::Utf16Be : Form::Utf16Le;
  }
  return Form::Utf8;
}

const char* TextFileLines::EncodingName() const {
  switch (form_) {
    case Form::Win1252: return "Windows-1252";
    case Form::Utf16Le: return "UTF-16 LE";
    case Form::Utf16Be: return "UTF-16 BE";
    case Form::Utf32Le: return "UTF-32 LE";
    case Form::Utf32Be: return "UTF-32 BE";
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
  const std::size_t unit = Unit();
  if (unit == 1) return buf_.find_first_of("\r\n", pos_);
  for (std::size_t i = pos_; i + unit <= buf_.size(); i += unit) {
    const char32_t c = UnitAt(i);
    if (c == U'\r' || c == U'\n') return i;
  }
  return std::string::npos;
}

bool TextFileLines::Raw(std::string& line) {
  const std::size_t unit = Unit();
  for (;;) {
    const std::size_t end = LineEnd();
    // A CR at the end of the piece may be the first half of CR LF: read on first.
    if (end != std::string::npos && !(UnitAt(end) == U'\r' && end + 2 * unit > buf_.size() && !eof_)) {
      line.assign(buf_, pos_, end - pos_);
      const std::size_t next = end + unit;
      pos_ = UnitAt(end) == U'\r' && next + unit <= buf_.size() && UnitAt(next) == U'\n' ? next + unit : next;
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
  std::string mark(kSniffBytes, '\0');
  in_.read(mark.data(), static_cast<std::streamsize>(mark.size()));
  mark.resize(static_cast<std::size_t>(in_.gcount()));
  if (in_.bad()) return Status::Error(-1, "Lesefehler: " + path);
  form_ = Form::Utf8;
  markSize_ = 0;
  unmarked_ = false;
  if (mark.rfind("\xEF\xBB\xBF", 0) == 0) {
    markSize_ = 3;
  } else if (mark.rfind(std::string_view("\xFF\xFE\0\0", 4), 0) == 0) {
    form_ = Form::Utf32Le;
    markSize_ = 4;
  } else if (mark.rfind(std::string_view("\0\0\xFE\xFF", 4), 0) == 0) {
    form_ = Form::Utf32Be;
    markSize_ = 4;
  } else if (mark.rfind("\xFF\xFE", 0) == 0) {
    // A spreadsheet's "Unicode text": UTF-16 whatever the option says.
    form_ = Form::Utf16Le;
    markSize_ = 2;
  } else if (mark.rfind("\xFE\xFF", 0) == 0) {
    form_ = Form::Utf16Be;
    markSize_ = 2;
  } else if (const Form wide = FormOfFirstLine(mark); wide != Form::Utf8) {
    // Text saved as "Unicode" without a mark: read as bytes it would be rows of junk.
    form_ = wide;
    unmarked_ = true;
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
    case Form::Utf32Le:
    case Form::Utf32Be: {
      std::string text;
      text.reserve(line.size() / 2);
      for (std::size_t i = 0; i + 4 <= line.size(); i += 4) {
        const char32_t u = Unit32(line.data() + i, form_ == Form::Utf32Be);
        const bool character = u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
        AppendUtf8(text, character ? u : 0xFFFD);
        replaced_ = replaced_ || !character;
      }
      if (line.size() % 4 != 0) {
        // The last bytes without the rest of their unit.
        AppendUtf8(text, 0xFFFD);
        replaced_ = true;
      }
      line = std::move(text);
      break;
    }
  }
  return true;
}

}  // namespace kv
