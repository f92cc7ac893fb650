#include "foundation/SqlValuePlaces.h"

#include <cstdint>

#include "foundation/SealedValues.h"
#include "foundation/SqlLiterals.h"
#include "foundation/VisibleValue.h"

namespace kv {

namespace {

enum class Place : std::uint8_t {
  Code,
  String,    // '...'
  DqString,  // MySQL "...": a string, or a name under ANSI_QUOTES
  Name,      // "..." (Firebird, MS SQL), `...` (MySQL), [...] (MS SQL)
  QString,   // Firebird q'{...}'
  Comment,
  Unsure,    // the text's reading is open from here on
};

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

// Every byte's place and token, as the dialect's server reads the text.
class Lexer {
 public:
  Lexer(std::string_view text, int dialect)
      : t_(text),
        my_(dialect == kSqlDialectMySql),
        ms_(dialect == kSqlDialectMsSql),
        place_(text.size(), Place::Code),
        token_(text.size(), 0),
        escaped_(text.size(), false) {
    Run();
  }

  Place PlaceAt(std::size_t i) const { return place_[i]; }
  std::uint32_t TokenAt(std::size_t i) const { return token_[i]; }
  bool EscapedAt(std::size_t i) const { return escaped_[i]; }
  // The first byte of the token at i (its opening quote).
  char OpenerOf(std::size_t i) const {
    while (i > 0 && token_[i - 1] == token_[i]) --i;
    return t_[i];
  }

 private:
  std::size_t n() const { return t_.size(); }
  char At(std::size_t i) const { return i < n() ? t_[i] : '\0'; }
  void Mark(std::size_t from, std::size_t to, Place p) {
    for (std::size_t k = from; k < to && k < n(); ++k) {
      place_[k] = p;
      token_[k] = tok_;
    }
  }
  void RestUnsure(std::size_t from) {
    ++tok_;
    Mark(from, n(), Place::Unsure);
    i_ = n();
  }

  void Run() {
    while (i_ < n()) {
      ++tok_;
      const char c = t_[i_];
      if (c == '\'' && !my_ && !ms_ && QStart()) {
        QuotedString();
      } else if (c == '\'') {
        Quoted('\'', Place::String, my_);
      } else if (c == '"') {
        Quoted('"', my_ ? Place::DqString : Place::Name, my_);
      } else if (c == '`' && my_) {
        Quoted('`', Place::Name, false);
      } else if (c == '[' && ms_) {
        Quoted(']', Place::Name, false);
      } else if (c == '-' && At(i_ + 1) == '-' && (!my_ || i_ + 2 >= n() || static_cast<unsigned char>(At(i_ + 2)) <= 0x20)) {
        LineComment();
      } else if (c == '#' && my_) {
        LineComment();
      } else if (c == '/' && At(i_ + 1) == '*') {
        BlockComment();
      } else if (c == '*' && At(i_ + 1) == '/' && executed_) {
        executed_ = false;
        Mark(i_, i_ + 2, Place::Code);
        i_ += 2;
      } else {
        Mark(i_, i_ + 1, Place::Code);
        ++i_;
      }
    }
  }

  // A "'" right after a q or Q that starts a word opens a Firebird q-string.
  bool QStart() const {
    if (i_ == 0 || (t_[i_ - 1] != 'q' && t_[i_ - 1] != 'Q')) return false;
    return i_ < 2 || !WordChar(t_[i_ - 2]);
  }

  void QuotedString() {
    const std::size_t start = i_;
    if (i_ + 1 >= n()) return RestUnsure(start);
    const char close = QClose(t_[i_ + 1]);
    std::size_t j = i_ + 2;
    while (j < n() && !(t_[j] == close && At(j + 1) == '\'')) ++j;
    const std::size_t end = j < n() ? j + 2 : n();
    Mark(start, end, Place::QString);
    i_ = end;
  }

  // A quoted token whose closing quote is doubled inside; MySQL strings also take
  // backslash escapes.
  void Quoted(char quote, Place p, bool backslash) {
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
    if (j > n()) j = n();
    Mark(start, j, p);
    i_ = j;
  }

  void LineComment() {
    const std::size_t start = i_;
    std::size_t j = i_;
    while (j < n() && t_[j] != '\n') {
      // A CR alone ends the line for some servers, not for others.
      if (t_[j] == '\r' && At(j + 1) != '\n') {
        Mark(start, j, Place::Comment);
        return RestUnsure(j);
      }
      ++j;
    }
    Mark(start, j, Place::Comment);
    i_ = j;
  }

  void BlockComment() {
    const std::size_t start = i_;
    if (my_ && (At(i_ + 2) == '!' || (At(i_ + 2) == 'M' && At(i_ + 3) == '!'))) {
      // MySQL and MariaDB run what stands in /*! ... */ and /*M! ... */.
      if (executed_) return RestUnsure(start);
      executed_ = true;
      const std::size_t open = At(i_ + 2) == '!' ? 3 : 4;
      Mark(start, start + open, Place::Code);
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
    Mark(start, j, Place::Comment);
    i_ = j;
  }

  std::string_view t_;
  bool my_, ms_;
  std::vector<Place> place_;
  std::vector<std::uint32_t> token_;
  std::vector<bool> escaped_;
  std::size_t i_ = 0;
  std::uint32_t tok_ = 0;
  bool executed_ = false;
};

bool Has(std::string_view v, char c) { return v.find(c) != std::string_view::npos; }

// How one occurrence of a value goes in.
struct Decision {
  bool refused = false;
  bool quoted = false;    // refused between quotes
  bool checked = false;   // read again in the finished text
  Place place = Place::Code;
  std::string text;
};

Decision Decide(const Lexer& lex, std::size_t at, const std::string& value, bool program, int dialect) {
  Decision d;
  const Place p = lex.PlaceAt(at);
  d.place = p;
  auto refuse = [&](bool quoted) {
    d.refused = true;
    d.quoted = quoted;
    return d;
  };
  switch (p) {
    case Place::String:
      if (lex.EscapedAt(at)) return refuse(true);
      d.text = SqlStringBody(value, dialect);
      d.checked = true;
      return d;
    case Place::DqString:
      // Text under either reading only without its quote, backslash and NUL.
      if (Has(value, '"') || Has(value, '\\') || Has(value, '\0')) return refuse(true);
      d.text = value;
      d.checked = true;
      return d;
    case Place::Name: {
      if (Has(value, '\0') || Has(value, '\r') || Has(value, '\n')) return refuse(true);
      const char open = lex.OpenerOf(at);
      const char close = open == '[' ? ']' : open;
      for (char c : value) {
        d.text += c;
        if (c == close) d.text += c;
      }
      d.checked = true;
      return d;
    }
    case Place::QString:  // its end is a delimiter of the user's choice: like outside quotes
    case Place::Code:
    case Place::Comment:
    case Place::Unsure: break;
  }
  if (!program && !IsPlainSqlWord(value)) return refuse(p == Place::Unsure || p == Place::QString);
  d.text = value;
  return d;
}

}  // namespace

std::vector<SqlBytePlace> SqlBytePlaces(std::string_view text, int dialect) {
  const Lexer lex(text, dialect);
  std::vector<SqlBytePlace> out(text.size(), SqlBytePlace::Other);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lex.PlaceAt(i) == Place::Code) out[i] = SqlBytePlace::Code;
    if (lex.PlaceAt(i) == Place::String && !lex.EscapedAt(i)) out[i] = SqlBytePlace::String;
  }
  return out;
}

bool IsPlainSqlWord(std::string_view value) {
  for (char c : value)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
      return false;
  return true;
}

PlacedSql PlaceSqlValues(std::string_view sealed, const SealedValues& seals, int dialect) {
  PlacedSql out;
  // Where each value stands, with one letter in its place.
  std::string neutral;
  std::vector<std::pair<std::size_t, std::size_t>> marks;  // position, seal index
  seals.Walk(
      sealed, [&](std::string_view piece) { neutral.append(piece); },
      [&](std::size_t index) {
        marks.emplace_back(neutral.size(), index);
        neutral.push_back('x');
      });
  if (marks.empty()) {
    out.text = std::string(sealed);
    out.sealedText = out.text;
    return out;
  }
  const Lexer before(neutral, dialect);
  std::vector<Decision> decisions;
  for (const auto& [at, index] : marks)
    decisions.push_back(Decide(before, at, seals.Value(index), seals.Source(index) == ValueSource::Program, dialect));

  // The finished text, with the span of every value that went between quotes.
  struct Span {
    std::size_t from, to, mark;
  };
  std::vector<Span> spans;
  std::size_t next = 0;
  seals.Walk(
      sealed,
      [&](std::string_view piece) {
        out.text.append(piece);
        out.sealedText.append(piece);
      },
      [&](std::size_t index) {
        const Decision& d = decisions[next];
        if (d.checked && !d.text.empty()) spans.push_back({out.text.size(), out.text.size() + d.text.size(), next});
        out.text += d.text;
        out.sealedText += out.placed.Seal(d.text, seals.Label(index), seals.Source(index));
        ++next;
      });
  std::vector<bool> refusedMark(decisions.size(), false);
  for (std::size_t k = 0; k < decisions.size(); ++k) refusedMark[k] = decisions[k].refused;
  // Read again: every value between quotes stays inside the token it was put into.
  if (!spans.empty()) {
    const Lexer after(out.text, dialect);
    for (const Span& s : spans) {
      const Decision& d = decisions[s.mark];
      bool inside = s.from > 0;
      for (std::size_t k = s.from; inside && k < s.to; ++k)
        inside = after.PlaceAt(k) == d.place && after.TokenAt(k) == after.TokenAt(s.from - 1);
      if (inside && d.place == Place::String) inside = !after.EscapedAt(s.from);
      if (!inside) {
        refusedMark[s.mark] = true;
        decisions[s.mark].quoted = true;
      }
    }
  }
  std::vector<bool> listed(seals.Count(), false);
  for (std::size_t k = 0; k < decisions.size(); ++k) {
    const std::size_t index = marks[k].second;
    if (!refusedMark[k] || listed[index]) continue;
    listed[index] = true;
    out.refused.push_back({index, decisions[k].quoted});
  }
  return out;
}

std::vector<std::string> SqlRefusalTexts(const SealedValues& seals, const std::vector<RefusedSqlValue>& refused) {
  std::vector<std::string> out;
  for (const RefusedSqlValue& r : refused) {
    const RefusedValueNames names = NamesOfRefused(seals, r.index);
    if (r.quoted)
      out.push_back(names.head +
                    " steht an einer Stelle des SQL-Textes, an der er nicht sicher als Text gelesen wird; das "
                    "Statement wird nicht ausgeführt. Stattdessen den Platzhalter allein in einfache "
                    "Anführungszeichen setzen: '" + names.placeholder + "'");
    else
      out.push_back(names.head +
                    " steht im SQL-Text außerhalb von Anführungszeichen und ist weder Zahl noch einfacher Name; das "
                    "Statement wird nicht ausgeführt. Stattdessen den Platzhalter in Anführungszeichen setzen: '" +
                    names.placeholder + "'");
  }
  return out;
}

}  // namespace kv
