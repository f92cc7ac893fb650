#include "foundation/SqlStatement.h"

#include <cctype>

#include "foundation/Placeholders.h"
#include "foundation/SqlDynamic.h"
#include "foundation/SqlLexer.h"
#include "foundation/SqlLiterals.h"

namespace kv {

namespace {

bool Has(std::string_view v, char c) { return v.find(c) != std::string_view::npos; }

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.'; }

// How one occurrence of a value of the expansion (or a parameter) goes in.
struct Decision {
  bool refused = false;
  bool quoted = false;   // refused between quotes
  bool moved = false;    // refused for the text around it (a dynamic text), not its own place
  bool checked = false;  // read again in the finished text
  bool whole = false;    // checked as a literal of its own (a parameter in code)
  SqlPlace place = SqlPlace::Code;
  std::string text;
};

// Whether text[from, to), put in as `place` (or as a literal of its own), is still that
// token when `after` reads the finished text.
bool Stays(const SqlLexer& after, std::size_t size, std::size_t from, std::size_t to, SqlPlace place, bool whole) {
  if (whole) {
    // A literal in code: one string token of its own, from its quote to its quote.
    bool stays = after.PlaceAt(from) == SqlPlace::String &&
                 (from == 0 || after.TokenAt(from - 1) != after.TokenAt(from)) &&
                 (to == size || after.TokenAt(to) != after.TokenAt(to - 1));
    for (std::size_t k = from; stays && k < to; ++k) stays = after.TokenAt(k) == after.TokenAt(from);
    return stays;
  }
  // Inside the quotes it was put between.
  bool stays = from > 0;
  for (std::size_t k = from; stays && k < to; ++k)
    stays = after.PlaceAt(k) == place && after.TokenAt(k) == after.TokenAt(from - 1);
  if (stays && place == SqlPlace::String) stays = !after.EscapedAt(from);
  return stays;
}

// How deep dynamic texts are followed (a string that runs a string ...).
constexpr int kMaxLevels = 4;

// Decides what goes in for `length` bytes at position at of text, level by level: the
// innermost text (`leaf`) decides it at its place, and each dynamic text around takes
// that as its string's body, quoted once more.
template <typename Leaf>
Decision DecideLevels(std::string_view text, const SqlLexer& lex, const SqlDynamicReading& dynamic, std::size_t at,
                      std::size_t length, int dialect, int depth, const Leaf& leaf) {
  Decision refused;
  refused.refused = refused.quoted = refused.moved = true;
  const SqlDynamicText* d = dynamic.Holding(at);
  if (!d) {
    // A string of a text that runs something not known may be SQL.
    if (dynamic.unknown && lex.PlaceAt(at) == SqlPlace::String) return refused;
    return leaf(lex, text, at, depth > 0);
  }
  SqlInnerText inner;
  if (depth >= kMaxLevels || at + length > d->close || !InnerSql(text, *d, at, dialect, inner)) return refused;
  const SqlLexer innerLex(inner.text, dialect);
  const Decision in = DecideLevels(inner.text, innerLex, ReadDynamicSql(inner.text, innerLex), inner.at, length,
                                   dialect, depth + 1, leaf);
  if (in.refused) return refused;
  if (in.checked && !in.text.empty()) {
    const std::string after = inner.text.substr(0, inner.at) + in.text + inner.text.substr(inner.at + length);
    if (!Stays(SqlLexer(after, dialect), after.size(), inner.at, inner.at + in.text.size(), in.place, in.whole))
      return refused;
  }
  Decision out;
  out.place = SqlPlace::String;
  out.checked = true;
  out.text = SqlStringBody(in.text, dialect);
  return out;
}

Decision Decide(const SqlLexer& lex, std::size_t at, const std::string& value, bool program, int dialect) {
  Decision d;
  const SqlPlace p = lex.PlaceAt(at);
  d.place = p;
  auto refuse = [&](bool quoted) {
    d.refused = true;
    d.quoted = quoted;
    return d;
  };
  switch (p) {
    case SqlPlace::String:
      if (lex.EscapedAt(at)) return refuse(true);
      d.text = SqlStringBody(value, dialect);
      d.checked = true;
      return d;
    case SqlPlace::DqString:
      // Text under either reading only without its quote, backslash and NUL.
      if (Has(value, '"') || Has(value, '\\') || Has(value, '\0')) return refuse(true);
      d.text = value;
      d.checked = true;
      return d;
    case SqlPlace::Name: {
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
    case SqlPlace::QString:  // its end is a delimiter of the user's choice: like outside quotes
    case SqlPlace::Code:
    case SqlPlace::Comment:
    case SqlPlace::Unsure: break;
  }
  if (!program && !IsPlainSqlWord(value)) return refuse(p == SqlPlace::Unsure || p == SqlPlace::QString);
  d.text = value;
  return d;
}

struct Form {
  std::string_view opening;
  std::string (*value)(std::string_view);
};
constexpr Form kForms[] = {{"x_zahl(", &XZahlValue}, {"x_euro(", &XEuroValue}, {"x_date(", &XDateValue}};

bool OpensAt(std::string_view text, std::size_t i, std::string_view opening) {
  if (text.size() - i < opening.size()) return false;
  for (std::size_t k = 0; k < opening.size(); ++k) {
    char c = text[i + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != opening[k]) return false;
  }
  return true;
}

std::string ParameterPlaceError(std::string_view name) {
  return "Parameter " + std::string(name) +
         " steht in einem Kommentar, einem Namen in Anführungszeichen oder direkt hinter einem Wort; dort wird "
         "kein Wert eingesetzt";
}

std::string ParameterMovedError(std::string_view name) {
  return "Parameter " + std::string(name) +
         " steht an einer Stelle, an der sein Wert nicht sicher als Text gelesen wird; das Statement wird nicht "
         "ausgeführt";
}

class Builder {
 public:
  Builder(const SqlSource& source, std::size_t from, std::size_t to, const SqlBuild& how)
      : src_(source),
        from_(from),
        how_(how),
        view_(std::string_view(source.Text()).substr(from, to - from)),
        lex_(view_, how.dialect),
        dynamic_(ReadDynamicSql(view_, lex_)) {}

  BuiltSql Run() {
    std::size_t cut = 0;
    auto cutsUpTo = [&](std::size_t at) {
      for (; cut < how_.cuts.size() && how_.cuts[cut] <= at; ++cut) out_.cuts.push_back(out_.text.size());
    };
    for (std::size_t i = 0; i < view_.size() && out_.parameterError.empty();) {
      cutsUpTo(from_ + i);
      const std::size_t taken = Put(i, out_.text, false);
      if (taken > 0) {
        i += taken;
        continue;
      }
      if (how_.forms == SqlForms::Expand && from_ + i >= how_.parametersFrom)
        if (const std::size_t form = PutForm(i); form > 0) {
          i += form;
          continue;
        }
      out_.text += view_[i++];
    }
    cutsUpTo(static_cast<std::size_t>(-1));
    if (out_.parameterError.empty()) Confirm();
    ListRefused();
    return std::move(out_);
  }

 private:
  // What stands at i when it is a value or a parameter: put into `into` (the statement,
  // or a form's argument, which is never sent), answering the bytes of the text taken;
  // 0 for a byte of the text.
  std::size_t Put(std::size_t i, std::string& into, bool argument) {
    if (const std::size_t index = src_.ValueAt(from_ + i); index != SqlSource::npos) {
      PutValue(i, index, into, argument);
      return 1;
    }
    if (!how_.parameters || from_ + i < how_.parametersFrom) return 0;
    const SqlParameter p = how_.parameters(view_, i);
    if (p.length == 0 || !p.value) return 0;
    PutParameter(i, p, into, argument);
    return p.length;
  }

  void PutValue(std::size_t i, std::size_t index, std::string& into, bool argument) {
    const SealedValues& values = src_.Values();
    const std::string& value = values.Value(index);
    const bool program = values.Source(index) == ValueSource::Program;
    const auto leaf = [&](const SqlLexer& lex, std::string_view, std::size_t at, bool) {
      return Decide(lex, at, value, program, how_.dialect);
    };
    const Decision d = argument ? leaf(lex_, view_, i, false)
                                : DecideLevels(view_, lex_, dynamic_, i, 1, how_.dialect, 0, leaf);
    if (argument) {
      // The argument becomes a number, a date or null: the value is read, never sent.
      into += d.refused ? value : d.text;
      return;
    }
    occurrences_.push_back({index, d.refused, d.quoted, d.moved});
    if (d.refused) return;
    if (d.checked && !d.text.empty())
      spans_.push_back({into.size(), into.size() + d.text.size(), d.place, false, occurrences_.size() - 1, {}});
    into += d.text;
  }

  void PutParameter(std::size_t i, const SqlParameter& p, std::string& into, bool argument) {
    const std::string_view name = view_.substr(i, p.length);
    const auto leaf = [&](const SqlLexer& lex, std::string_view text, std::size_t at, bool inner) {
      Decision d;
      const SqlPlace place = lex.PlaceAt(at);
      const bool inString = place == SqlPlace::String && !lex.EscapedAt(at);
      // Glued to a word (a "q" before it makes a Firebird q-string of the literal) or in
      // a comment or a quoted name, a value would not stay a value.
      const bool glued = at > 0 && (IdentChar(text[at - 1]) || (inner ? text[at - 1] == SqlSource::kStandIn
                                                                       : src_.ValueAt(from_ + at - 1) != SqlSource::npos));
      if (!(inString || place == SqlPlace::Code) || (place == SqlPlace::Code && glued)) {
        d.refused = true;
        return d;
      }
      d.text = p.euro ? XEuroValue(*p.value)
               : inString ? SqlStringBody(*p.value, how_.dialect)
                          : SqlQuoted(*p.value, how_.dialect);
      d.place = SqlPlace::String;
      d.whole = !inString;
      d.checked = !p.euro && !d.text.empty() && !(place == SqlPlace::Code && d.text == "null");
      return d;
    };
    const Decision d = argument ? leaf(lex_, view_, i, false)
                                : DecideLevels(view_, lex_, dynamic_, i, p.length, how_.dialect, 0, leaf);
    if (d.refused) {
      out_.parameterError = d.moved ? ParameterMovedError(name) : ParameterPlaceError(name);
      return;
    }
    if (!argument && d.checked)
      spans_.push_back({into.size(), into.size() + d.text.size(), d.place, d.whole, SqlSource::npos, std::string(name)});
    into += d.text;
  }

  // A form of the text at i: its argument runs to the text's next ")" outside the
  // values and parameter names; the bytes taken, 0 when no form stands here.
  std::size_t PutForm(std::size_t i) {
    for (const Form& f : kForms) {
      if (!OpensAt(view_, i, f.opening)) continue;
      std::string argument;
      for (std::size_t j = i + f.opening.size(); j < view_.size();) {
        if (const std::size_t taken = Put(j, argument, true); taken > 0) {
          if (!out_.parameterError.empty()) return view_.size() - i;
          j += taken;
        } else if (view_[j] == ')') {
          out_.text += f.value(argument);
          return j + 1 - i;
        } else {
          argument += view_[j++];
        }
      }
      return 0;  // not closed: the text as it stands
    }
    return 0;
  }

  // The finished text read again: every value and literal stayed the token it was put in.
  void Confirm() {
    if (spans_.empty()) return;
    const std::string& t = out_.text;
    const SqlLexer after(t, how_.dialect);
    for (const Span& s : spans_) {
      if (Stays(after, t.size(), s.from, s.to, s.place, s.whole)) continue;
      if (s.occurrence != SqlSource::npos) {
        occurrences_[s.occurrence].refused = true;
        occurrences_[s.occurrence].quoted = true;
      } else if (out_.parameterError.empty()) {
        out_.parameterError = ParameterMovedError(s.name);
      }
    }
  }

  void ListRefused() {
    std::vector<bool> listed(src_.Values().Count(), false);
    for (const Occurrence& o : occurrences_) {
      if (!o.refused || listed[o.index]) continue;
      listed[o.index] = true;
      out_.refused.push_back({o.index, o.quoted, o.dynamic});
    }
  }

  struct Occurrence {
    std::size_t index;
    bool refused, quoted, dynamic;
  };
  struct Span {
    std::size_t from, to;
    SqlPlace place;
    bool whole;              // a literal of its own, else the inside of a quoted token
    std::size_t occurrence;  // the value's occurrence; npos for a parameter
    std::string name;        // the parameter's name
  };

  const SqlSource& src_;
  const std::size_t from_;
  const SqlBuild& how_;
  const std::string_view view_;
  const SqlLexer lex_;
  const SqlDynamicReading dynamic_;  // the strings of the text that are SQL themselves
  BuiltSql out_;
  std::vector<Occurrence> occurrences_;
  std::vector<Span> spans_;
};

}  // namespace

BuiltSql BuildSql(const SqlSource& source, std::size_t from, std::size_t to, const SqlBuild& how) {
  to = std::min(to, source.Text().size());
  from = std::min(from, to);
  return Builder(source, from, to, how).Run();
}

}  // namespace kv
