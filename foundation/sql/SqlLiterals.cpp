/*
 * Turns texts and bytes into SQL literals and cuts comments out of SQL text. The value converters
 * use the platform's number and date readers, some with a second attempt on a cleaned or
 * rearranged text, and end in null when nothing reads. Quoting goes through SqlStringBody, except
 * for the dialects that write an apostrophe as a character function. Comment removal works on
 * CutText, which carries each byte's source position through every cut, and uses a quote mask to
 * tell comment marks from text.
 */
#include "foundation/sql/SqlLiterals.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "foundation/FloatText.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextUtils.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace kv {

namespace {

const std::string kNull = "null";
constexpr std::string_view kAcute = "\xC2\xB4";  // "´"

// Blank text counts as null here, unlike in SqlQuoted, which tests for the word alone and keeps an
// empty text as ''.
bool IsNullText(std::string_view text) {
  std::string t = Trim(text);
  return t.empty() || AsciiLowerCase(t) == kNull;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The searched text must not be empty: it would match everywhere without moving i, and the loop
// would not end.
std::string RemoveAll(std::string_view text, std::string_view what) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, what.size(), what) == 0) {
      i += what.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string ReplaceChar(std::string s, char from, char to) {
  for (char& c : s) {
    if (c == from) c = to;
  }
  return s;
}

// Reads a date only when its separators are the locale's, so that 01/02/2024 is not
// taken for 1 February by the lenient platform reader.
bool ReadLocaleDate(std::string_view word, TDateTime& out) {
  for (char c : word) {
    if (!IsDigit(c) && c != Locale().DateSeparator) return false;
  }
  return TryStrToDate(word, out);
}

// Three numeric parts in the given order (0 day, 1 month, 2 year); a year of one or two
// digits falls into the current century.
bool ReadDateParts(std::string_view word, char sep, const int order[3], TDateTime& out) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = word.find(sep, start);
    // Without a further separator the part runs to the end of the word; two separators in a row
    // give an empty part, refused below.
    parts.push_back(word.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  if (parts.size() != 3) return false;
  int v[3] = {0, 0, 0};
  int yearDigits = 0;
  for (int i = 0; i < 3; ++i) {
    std::string_view part = parts[static_cast<std::size_t>(i)];
    std::size_t maxLen = order[i] == 2 ? 4 : 2;
    if (part.empty() || part.size() > maxLen) return false;
    for (char c : part) {
      if (!IsDigit(c)) return false;
    }
    int n = 0;
    // The part holds one to four digits by now, so the conversion can neither fail nor overflow.
    std::from_chars(part.data(), part.data() + part.size(), n);
    // Whatever the order in the text, v ends up as day, month, year: 2024-12-31 with the order {2,
    // 1, 0} gives {31, 12, 2024}.
    v[order[i]] = n;
    if (order[i] == 2) yearDigits = static_cast<int>(part.size());
  }
  int year = v[2];
  // The integer division cuts the current year down to its century: in 2031 a 24 becomes 2000 +
  // 24. A year of three or four digits stays as it is.
  if (yearDigits <= 2) year += DecodeDate(Now()).year / 100 * 100;
  return TryEncodeDate(year, v[1], v[0], out);
}

}  // namespace

// 0 is none of the named dialects, so quotes are doubled and backslashes stay single.
std::string SqlQuoted(std::string_view text) { return SqlQuoted(text, 0); }

std::string SqlQuoted(std::string_view text, int dialect) {
  if (AsciiLowerCase(Trim(text)) == kNull) return kNull;
  // A backtick or an acute accent stands for an apostrophe.
  std::string apostrophes;
  apostrophes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '`') {
      apostrophes.push_back('\'');
    } else if (text.compare(i, kAcute.size(), kAcute) == 0) {
      apostrophes.push_back('\'');
      // Skips all but one byte of the accent; the loop's own ++i takes the last.
      i += kAcute.size() - 1;
    } else {
      apostrophes.push_back(text[i]);
    }
  }
  // The apostrophes put in above are doubled here along with the real ones: it`s becomes it's and
  // then 'it''s'.
  return "'" + SqlStringBody(apostrophes, dialect) + "'";
}

std::string SqlStringBody(std::string_view text, int dialect) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\'') {
      out += "''";
    } else if (dialect == kSqlDialectMySql && c == '\\') {
      out += "\\\\";
    } else if (dialect == kSqlDialectMySql && c == '\0') {
      out += "\\0";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

namespace {

void AppendHexLiteral(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "x'";
  for (const char c : bytes) {
    // A plain char may be negative, and shifting it would give an index outside kHex. As unsigned,
    // 0xE4 gives "E" and "4".
    const auto b = static_cast<unsigned char>(c);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  out += '\'';
}

}  // namespace

std::string SqlHexLiteral(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2 + 3);
  AppendHexLiteral(out, bytes);
  return out;
}

std::string SqlBinaryLiteral(std::string_view bytes) {
  constexpr std::size_t kChunk = 32000;
  std::string out;
  out.reserve(bytes.size() * 2 + 3 * (bytes.size() / kChunk + 1) + 32);
  // Beyond one chunk the empty blob comes first and the literals are joined to it: 70000 bytes
  // give three, of 32000, 32000 and 6000 bytes.
  if (bytes.size() > kChunk) out = "cast(x'' as blob sub_type 0)";
  // The test for 0 lets the loop run once for empty input, which gives x''.
  for (std::size_t at = 0; at < bytes.size() || at == 0; at += kChunk) {
    if (!out.empty()) out += "||";
    AppendHexLiteral(out, bytes.substr(at, kChunk));
  }
  return out;
}

std::string SqlIntValue(std::string_view text) {
  if (IsNullText(text)) return kNull;
  std::int64_t v = 0;
  if (TryStrToInt64Trim(text, v)) return std::to_string(v);
  // The leftover digits keep a minus sign that stands before the first of them, so that
  // "-5 €" stays negative instead of turning into 5.
  std::string digits;
  bool negative = false;
  for (char c : text) {
    if (IsDigit(c)) {
      digits.push_back(c);
    } else if (c == '-' && digits.empty()) {
      // Only a minus before the first digit counts; a later one is dropped like any other
      // character.
      negative = true;
    }
  }
  if (digits.empty()) return kNull;
  if (negative) digits.insert(0, 1, '-');
  // Fails when the digits do not fit 64 bits, as with twenty nines.
  if (!TryStrToInt64Trim(digits, v)) return kNull;
  return std::to_string(v);
}

std::string SqlFloatValue(std::string_view text, bool thousandsPoint) {
  if (IsNullText(text)) return kNull;
  double v = 0.0;
  // A text that the locale reads as it stands is settled here; thousandsPoint matters only after
  // this has failed.
  if (TryStrToFloat(text, v)) return FloatToStrSep(v, '.');
  std::string rest(text);
  for (std::string_view sign : {"$", "\xE2\x82\xAC", "\xC2\xA3", "%", " "}) rest = RemoveAll(rest, sign);
  rest = RemoveAll(rest, "\t");
  if (thousandsPoint) {
    // "1.234,50 €" is down to 1234,50 after this and is returned as 1234.50.
    rest = RemoveAll(rest, ".");
  } else {
    // The commas must go first, or the decimal sign would be removed with them: 1,234.50 becomes
    // 1234.50 and then 1234,50.
    rest = ReplaceChar(RemoveAll(rest, ","), '.', ',');
  }
  // The rest is prepared for a decimal comma; it must read in the locale's format.
  if (rest.empty() || !TryStrToFloat(rest, v)) return kNull;
  // Gives back the cleaned text and not v, so the digits stay as written, trailing zeros included.
  return ReplaceChar(rest, ',', '.');
}

// The result is the bare date without quotes, and the time and date-time versions below do the
// same.
std::string SqlDateValue(std::string_view text) {
  TDateTime d = 0;
  if (IsNullText(text) || !TryStrToDate(text, d)) return kNull;
  return DateToStr(d);
}

std::string SqlTimeValue(std::string_view text) {
  TDateTime t = 0;
  if (IsNullText(text) || !TryStrToTime(text, t)) return kNull;
  return TimeToStr(t);
}

std::string SqlDateTimeValue(std::string_view text) {
  TDateTime dt = 0;
  if (IsNullText(text) || !TryStrToDateTime(text, dt)) return kNull;
  return DateTimeToStr(dt);
}

// For dialects 1 to 4 each apostrophe closes the literal, joins a character function and opens the
// literal again: it's for dialect 2 gives 'it'+char(39)+'s'.
std::string SqlQuoteForDialect(std::string_view text, int dialect) {
  std::string_view quote;
  switch (dialect) {
    case 1: quote = "'||ascii_char(39)||'"; break;
    case 2: quote = "'+char(39)+'"; break;
    case 3: quote = "'||char(39)||'"; break;
    case 4: quote = "'|| chr(39)||'"; break;
    default: return "'" + SqlStringBody(text, dialect) + "'";
  }
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += quote;
    else
      out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

std::string SqlDateText(std::string_view text) {
  std::string t = Trim(text);
  if (t.empty()) return kNull;
  TDateTime d = 0;
  // The locale's own form is tried before the fixed orders below, first on the whole text and then
  // on the part before the first blank. So a separator that is also the locale's is read the
  // locale's way first.
  if (ReadLocaleDate(t, d)) return DateToStr(d);
  std::string word = t.substr(0, t.find(' '));
  if (ReadLocaleDate(word, d)) return DateToStr(d);
  static const int kMdy[3] = {1, 0, 2}, kYmd[3] = {2, 1, 0}, kDmy[3] = {0, 1, 2};
  bool read;
  // The separator decides the order: 12/31/2024 is month first, 2024-12-31 year first, 31.12.2024
  // day first.
  if (word.find('/') != std::string::npos) {
    read = ReadDateParts(word, '/', kMdy, d);
  } else if (word.find('-') != std::string::npos) {
    read = ReadDateParts(word, '-', kYmd, d);
  } else if (word.find('.') != std::string::npos) {
    read = ReadDateParts(word, '.', kDmy, d);
  } else if (word.size() == 6) {
    // Dashes are put in so that the same reader can check the parts: 241231 becomes 24-12-31, and
    // a letter among them is refused there.
    read = ReadDateParts(word.substr(0, 2) + "-" + word.substr(2, 2) + "-" + word.substr(4, 2), '-', kYmd, d);
  } else if (word.size() == 8) {
    read = ReadDateParts(word.substr(0, 4) + "-" + word.substr(4, 2) + "-" + word.substr(6, 2), '-', kYmd, d);
  } else {
    read = false;
  }
  return read ? DateToStr(d) : kNull;
}

namespace {

// Where the quoted parts of SQL text lie: '...' strings (with '' inside) and "..."
// identifiers; a comment mark inside them is text.
std::vector<bool> QuotedMask(std::string_view text) {
  std::vector<bool> quoted(text.size(), false);
  // Holds the quote that opened the part, so the other kind inside it is plain text. A part that
  // is never closed runs to the end.
  char open = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (open) {
      quoted[i] = true;
      if (c == open) {
        if (i + 1 < text.size() && text[i + 1] == open) {
          // A doubled quote is marked as a pair and leaves the part open.
          quoted[++i] = true;
        } else {
          open = 0;
        }
      }
    } else if (c == '\'' || c == '"') {
      open = c;
      quoted[i] = true;
    }
  }
  return quoted;
}

// The first position at or after from of mark outside quotes, or npos.
std::size_t FindUnquoted(std::string_view text, std::string_view mark, std::size_t from) {
  // The mask covers the text from its start and not from the given position, since a quote opened
  // earlier decides what lies behind.
  const std::vector<bool> quoted = QuotedMask(text);
  for (std::size_t p = text.find(mark, from); p != std::string_view::npos; p = text.find(mark, p + 1))
    if (!quoted[p]) return p;
  return std::string_view::npos;
}

}  // namespace

namespace {

// A text cut from another one, each byte with the place it had there.
class CutText {
 public:
  // text_ and from_ must keep the same length: entry i of from_ is the source position of byte i.
  // Every change below touches both.
  explicit CutText(std::string_view source) : text_(source) {
    for (std::size_t i = 0; i < source.size(); ++i) from_.push_back(i);
  }
  CutText() = default;
  const std::string& Text() const { return text_; }
  // The part from..to (to clamped), trimmed as Trim trims.
  CutText Trimmed(std::size_t from = 0, std::size_t to = std::string::npos) const {
    // Clamped before the bytes are looked at, because the default end is npos.
    to = std::min(to, text_.size());
    while (from < to && static_cast<unsigned char>(text_[from]) <= 0x20) ++from;
    while (to > from && static_cast<unsigned char>(text_[to - 1]) <= 0x20) --to;
    return Part(from, to);
  }
  // Needs from <= to <= the length; unlike Trimmed it does not clamp.
  CutText Part(std::size_t from, std::size_t to) const {
    CutText out;
    out.text_ = text_.substr(from, to - from);
    out.from_.assign(from_.begin() + static_cast<long>(from), from_.begin() + static_cast<long>(to));
    return out;
  }
  void Add(const CutText& more) {
    text_ += more.text_;
    from_.insert(from_.end(), more.from_.begin(), more.from_.end());
  }
  // Bytes of no place in the source.
  void AddNew(std::string_view more) {
    text_ += more;
    from_.insert(from_.end(), more.size(), KeptText::npos);
  }
  // The text must not be empty; the caller checks that first.
  void DropLast() {
    text_.pop_back();
    from_.pop_back();
  }
  KeptText Take() { return {std::move(text_), std::move(from_)}; }

 private:
  std::string text_;
  std::vector<std::size_t> from_;
};

}  // namespace

KeptText StripSqlCommentsKept(std::string_view sql) {
  CutText text = CutText(sql).Trimmed();
  for (;;) {
    // Each cut shifts the bytes behind it, so the search starts again at 0 with a fresh mask.
    const std::size_t open = FindUnquoted(text.Text(), "/*", 0);
    if (open == std::string::npos) break;
    const std::size_t close = text.Text().find("*/", open + 2);
    if (close == std::string::npos) return {};
    CutText joined = text.Part(0, open);
    joined.Add(text.Part(close + 2, text.Text().size()));
    text = joined.Trimmed();
  }
  // A text without "--" skips the rebuilding and so keeps its own line ends.
  if (text.Text().find("--") != std::string::npos) {
    // The quotes are read over the whole text, so that a string running over several
    // lines keeps a "--" inside it.
    const std::string& t = text.Text();
    const std::vector<bool> quoted = QuotedMask(t);
    CutText joined;
    bool first = true;
    std::size_t start = 0;
    for (;;) {
      const std::size_t nl = t.find('\n', start);
      const std::size_t stop = nl == std::string::npos ? t.size() : nl;
      CutText line = text.Part(start, stop);
      bool onlyComment = false;
      for (std::size_t p = t.find("--", start); p != std::string::npos && p < stop; p = t.find("--", p + 1)) {
        if (quoted[p]) continue;
        line = text.Trimmed(start, p);
        // Tells a line emptied by its comment, which is dropped, from one that was blank before,
        // which stays.
        onlyComment = line.Text().empty();
        break;
      }
      // Splitting at the line feed leaves the CR of a CR LF behind; it goes because the join adds
      // both again.
      if (!line.Text().empty() && line.Text().back() == '\r') line.DropLast();
      if (!onlyComment) {
        if (!first) joined.AddNew("\r\n");
        joined.Add(line);
        first = false;
      }
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    // t refers to the string inside text, so text may be replaced only after the loop.
    text = std::move(joined);
  }
  // Dropped comment lines can leave blank lines at either end, hence one more trim.
  return text.Trimmed().Take();
}

std::string StripSqlComments(std::string_view sql) { return StripSqlCommentsKept(sql).text; }

// For the texts a, " b,c " and an empty one the result is a,"b,c".
std::string JoinCommaText(const std::vector<std::string>& texts) {
  std::string out;
  bool first = true;
  for (const std::string& raw : texts) {
    const std::string t = Trim(raw);
    if (t.empty()) continue;
    if (!first) out.push_back(',');
    // A flag of its own marks the first text written, so skipped empty texts leave no stray comma.
    first = false;
    if (t.find(',') == std::string::npos && t.find('"') == std::string::npos) {
      out += t;
      continue;
    }
    out.push_back('"');
    for (char c : t) {
      out.push_back(c);
      if (c == '"') out.push_back('"');
    }
    out.push_back('"');
  }
  return out;
}

}  // namespace kv
