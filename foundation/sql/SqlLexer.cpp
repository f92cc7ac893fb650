/*
 * Classifies an SQL text in one pass made by the constructor; the lookups afterwards only read the
 * finished tables. Run picks a reader by the byte at i_, and the reader marks its range with the
 * current token number and moves i_ past it. Where the reading cannot be decided, RestUnsure marks
 * all that remains and thereby ends the loop.
 */
#include "foundation/sql/SqlLexer.h"

#include "foundation/sql/SqlLiterals.h"

namespace kv {

namespace {

// Bytes from 0x80 count as part of a word, so a q after a UTF-8 letter does not start one.
bool WordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

char QClose(char open) {
  switch (open) {
    case '(': return ')';
    case '{': return '}';
    case '[': return ']';
    case '<': return '>';
    default: return open;
  }
}

}  // namespace

// The text is kept as a view, so its bytes must outlive the lexer: OpenerOf reads them again.
SqlLexer::SqlLexer(std::string_view text, int dialect)
    : t_(text),
      my_(dialect == kSqlDialectMySql),
      ms_(dialect == kSqlDialectMsSql),
      place_(text.size(), SqlPlace::Code),
      token_(text.size(), 0),
      escaped_(text.size(), false) {
  Run();
}

// Walks back as long as the token number stays the same. An ordinary code byte has a number of its
// own and is returned itself.
char SqlLexer::OpenerOf(std::size_t i) const {
  while (i > 0 && token_[i - 1] == token_[i]) --i;
  return t_[i];
}

void SqlLexer::Mark(std::size_t from, std::size_t to, SqlPlace p) {
  for (std::size_t k = from; k < to && k < n(); ++k) {
    place_[k] = p;
    token_[k] = tok_;
  }
}

void SqlLexer::RestUnsure(std::size_t from) {
  // A new number keeps the rest apart from a token whose beginning was just marked.
  ++tok_;
  Mark(from, n(), SqlPlace::Unsure);
  i_ = n();
}

void SqlLexer::Run() {
  while (i_ < n()) {
    ++tok_;
    const char c = t_[i_];
    // Tested before the plain string, which would otherwise take the quote; the q was marked as
    // Code one round earlier.
    if (c == '\'' && !my_ && !ms_ && QStart()) {
      QuotedString();
    } else if (c == '\'') {
      Quoted('\'', SqlPlace::String, my_);
    } else if (c == '"') {
      Quoted('"', my_ ? SqlPlace::DqString : SqlPlace::Name, my_);
    } else if (c == '`' && my_) {
      Quoted('`', SqlPlace::Name, false);
    } else if (c == '[' && ms_) {
      // Quoted steps over the opener without looking at it, so passing the closing bracket is
      // enough; "]]" stays inside the name.
      Quoted(']', SqlPlace::Name, false);
    } else if (c == '-' && At(i_ + 1) == '-' &&
               (!my_ || i_ + 2 >= n() || static_cast<unsigned char>(At(i_ + 2)) <= 0x20)) {
      // For MySQL "--" needs a blank, a control byte or the end behind it, so 5--1 remains
      // arithmetic there.
      LineComment();
    } else if (c == '#' && my_) {
      LineComment();
    } else if (c == '/' && At(i_ + 1) == '*') {
      BlockComment();
    } else if (c == '*' && At(i_ + 1) == '/' && executed_) {
      executed_ = false;
      Mark(i_, i_ + 2, SqlPlace::Code);
      i_ += 2;
    } else {
      Mark(i_, i_ + 1, SqlPlace::Code);
      ++i_;
    }
  }
}

// A "'" right after a q or Q that starts a word opens a Firebird q-string.
bool SqlLexer::QStart() const {
  if (i_ == 0 || (t_[i_ - 1] != 'q' && t_[i_ - 1] != 'Q')) return false;
  return i_ < 2 || !WordChar(t_[i_ - 2]);
}

void SqlLexer::QuotedString() {
  const std::size_t start = i_;
  if (i_ + 1 >= n()) return RestUnsure(start);
  const char close = QClose(t_[i_ + 1]);
  // Only the closing delimiter together with a quote ends the string: in q'{it's}' the inner quote
  // is text.
  std::size_t j = i_ + 2;
  while (j < n() && !(t_[j] == close && At(j + 1) == '\'')) ++j;
  const std::size_t end = j < n() ? j + 2 : n();
  Mark(start, end, SqlPlace::QString);
  i_ = end;
}

// A quoted token whose closing quote is doubled inside; MySQL strings also take
// backslash escapes.
void SqlLexer::Quoted(char quote, SqlPlace p, bool backslash) {
  const std::size_t start = i_;
  std::size_t j = i_ + 1;
  while (j < n()) {
    if (backslash && t_[j] == '\\') {
      if (j + 1 < n()) {
        // \' and \" end the string or not by the server's mode (NO_BACKSLASH_ESCAPES,
        // ANSI_QUOTES): from here on the reading is open.
        if (t_[j + 1] == quote) {
          Mark(start, j, p);
          return RestUnsure(j);
        }
        escaped_[j + 1] = true;
      }
      // Skips the escaped byte too, so that the second backslash of "\\" does not escape what
      // follows.
      j += 2;
      continue;
    }
    if (t_[j] == quote) {
      if (At(j + 1) == quote) {
        j += 2;
        continue;
      }
      ++j;
      break;
    }
    ++j;
  }
  // A backslash as the last byte has moved j one past the end.
  if (j > n()) j = n();
  Mark(start, j, p);
  i_ = j;
}

void SqlLexer::LineComment() {
  const std::size_t start = i_;
  std::size_t j = i_;
  while (j < n() && t_[j] != '\n') {
    // A CR alone ends the line for some servers, not for others.
    if (t_[j] == '\r' && At(j + 1) != '\n') {
      Mark(start, j, SqlPlace::Comment);
      return RestUnsure(j);
    }
    ++j;
  }
  Mark(start, j, SqlPlace::Comment);
  // The line feed is left to Run, which marks it as Code.
  i_ = j;
}

void SqlLexer::BlockComment() {
  const std::size_t start = i_;
  if (my_ && (At(i_ + 2) == '!' || (At(i_ + 2) == 'M' && At(i_ + 3) == '!'))) {
    // MySQL and MariaDB run what stands in /*! ... */ and /*M! ... */.
    if (executed_) return RestUnsure(start);
    executed_ = true;
    const std::size_t open = At(i_ + 2) == '!' ? 3 : 4;
    Mark(start, start + open, SqlPlace::Code);
    i_ += open;
    return;
  }
  std::size_t j = i_ + 2;
  int depth = 1;
  while (j < n() && depth > 0) {
    if (t_[j] == '*' && At(j + 1) == '/') {
      --depth;
      j += 2;
    } else if (ms_ && t_[j] == '/' && At(j + 1) == '*') {
      ++depth;  // MS SQL nests block comments
      j += 2;
    } else {
      ++j;
    }
  }
  if (j > n()) j = n();
  Mark(start, j, SqlPlace::Comment);
  i_ = j;
}

}  // namespace kv
