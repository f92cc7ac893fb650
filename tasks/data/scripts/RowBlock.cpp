#include "tasks/data/scripts/RowBlock.h"

#include <cctype>

#include "foundation/Placeholders.h"
#include "foundation/SqlLiterals.h"
#include "foundation/SqlValuePlaces.h"
#include "foundation/TextUtils.h"
#include "platform/Text.h"
#include "tasks/data/SqlRunText.h"

namespace kv {

namespace {

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.'; }

bool HasText(std::string_view what, std::string_view text) { return ContainsText(what, text, false); }

// Does text at i start with word (any case)?
bool StartsAt(std::string_view text, std::size_t i, std::string_view word) {
  if (i + word.size() > text.size()) return false;
  return AnsiSameText(text.substr(i, word.size()), word);
}

bool HasXForm(std::string_view text) {
  return HasText("x_zahl(", text) || HasText("x_euro(", text) || HasText("x_date(", text);
}

}  // namespace

std::string WidenXfParameters(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ':' && i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        (text[i + 2] == 'f' || text[i + 2] == 'F')) {
      std::size_t j = i + 3;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      const std::size_t digits = j - (i + 3);
      if (digits == 1 || digits == 2) {
        out += ":XF";
        out.append(3 - digits, '0');
        out.append(text.substr(i + 3, digits));
        i = j - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string BlockTable(std::string_view block, bool firebird, std::string& error) {
  error.clear();
  std::string table;
  const bool ins = HasText("insert", block), upd = HasText("update", block), sel = HasText("select", block);
  auto updateTable = [&]() -> bool {
    table = Trim(TextBetween("update", "set", block, false));
    if (table.empty()) {
      error = "ungültiges Statement im kvnBlock, \"update : \"tablename set\" fehlt";
      return false;
    }
    if (!HasText("where", block)) {
      error = "ungültiges Statement im kvnBlock, \"update ohne where\" gefunden";
      return false;
    }
    return true;
  };
  auto fromTable = [&](const char* what) -> bool {
    table = WordAfter("from", block);
    if (table.empty()) {
      error = std::string("ungültiges Statement im kvnBlock, \"") + what + " : \"from tablename \" fehlt";
      return false;
    }
    return true;
  };
  if (firebird) {
    if (ins) {
      table = WordAfterPair("insert", "into", block, "()");
      if (table.empty()) {
        error = "ungültiges Statement im kvnBlock, \"insert : \"into tablename\" fehlt";
      } else if (upd && !HasText("matching", block)) {
        error = "ungültiges Statement im kvnBlock, \"insert update ohne matching\" gefunden";
      }
    } else if (upd) {
      updateTable();
    } else if (sel) {
      fromTable("select");
    }
    if (!error.empty()) table.clear();
    return table;
  }
  if (ins) {
    table = Trim(TextBetween("into", "(", block, false));
    if (table.empty()) {
      error = "ungültiges Statement im kvnBlock, \"insert : \"into tablename\" fehlt";
      return {};
    }
  }
  if (upd) {
    if (!updateTable()) return {};
  } else if (sel) {
    if (!fromTable("select")) return {};
  } else if (HasText("delete", block)) {
    if (!fromTable("delete")) return {};
  }
  return table;
}

std::string BlockParameterPrefix(std::string_view block, bool firebird) {
  if (!firebird) return ":";
  if (HasText("XQ_", block)) return "XQ_";
  if (HasText("XZ_", block)) return "XZ_";
  return ":";
}

void SplitBlockHeader(std::string_view block, std::string& header, std::string& body) {
  const int at = PosCase("begin", block, false);
  if (at <= 0) {
    header.clear();
    body = std::string(block);
    return;
  }
  header = std::string(block.substr(0, static_cast<std::size_t>(at - 1)));
  body = std::string(block.substr(static_cast<std::size_t>(at - 1)));
}

std::vector<bool> EuroMarks(std::string_view statement, const std::vector<std::string>& fields) {
  std::vector<bool> marks;
  for (const std::string& f : fields) {
    bool found = false;
    for (std::size_t at = 0; !found;) {
      const int p = PosExCase("x_euro(" + f, statement, false, static_cast<int>(at) + 1);
      if (p <= 0) break;
      const std::size_t end = static_cast<std::size_t>(p - 1) + 7 + f.size();
      found = end >= statement.size() || !IdentChar(statement[end]);
      at = static_cast<std::size_t>(p);
    }
    marks.push_back(found);
  }
  return marks;
}

std::string FillRowTemplate(std::string_view body, std::string_view prefix, const std::vector<std::string>& fields,
                            const std::vector<std::string>& values, const std::vector<bool>& euro, int dialect,
                            const SealedValues& seals, std::string& error) {
  error.clear();
  // The places of the template as the server reads it; the marks of sealed values stand
  // there as letters.
  std::string neutral(body);
  for (char& c : neutral)
    if (c == '\x0E' || c == '\x0F') c = 'x';
  const std::vector<SqlBytePlace> places = SqlBytePlaces(neutral, dialect);
  // A value that itself holds an x_ form stays out of the expansion: it goes in through
  // a mark that the expansion does not touch.
  std::vector<std::string> quoted(fields.size());
  std::vector<bool> late(fields.size(), false);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    quoted[k] = SqlQuoted(k < values.size() ? values[k] : std::string(), dialect);
    // A ")" in a value would end a form of the template around it.
    late[k] = HasXForm(quoted[k]) || quoted[k].find(')') != std::string::npos;
  }
  std::string out;
  std::vector<std::pair<std::string, std::string>> marks;
  for (std::size_t i = 0; i < body.size();) {
    // The longest field whose prefix and name stand here as a whole word.
    int best = -1;
    std::size_t bestLen = 0;
    bool bestEuro = false;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const std::string plain = std::string(prefix) + fields[k];
      const std::string form = std::string(prefix) + "x_euro(" + fields[k] + ")";
      const std::string& probe = euro[k] ? form : plain;
      if (probe.size() <= bestLen || !StartsAt(body, i, probe)) continue;
      const std::size_t end = i + probe.size();
      if (!euro[k] && end < body.size() && IdentChar(body[end])) continue;
      best = static_cast<int>(k);
      bestLen = probe.size();
      bestEuro = euro[k];
    }
    if (best < 0) {
      out += body[i++];
      continue;
    }
    const std::size_t k = static_cast<std::size_t>(best);
    const SqlBytePlace place = places[i];
    // Glued to a word ("q" before it makes a Firebird q-string of the literal) or in a
    // comment or a quoted name, a value would not stay a value.
    if (place == SqlBytePlace::Other || (place == SqlBytePlace::Code && i > 0 && IdentChar(body[i - 1]))) {
      error = "Parameter " + std::string(body.substr(i, bestLen)) +
              " steht in einem Kommentar, einem Namen in Anführungszeichen oder direkt hinter einem Wort; dort "
              "wird kein Wert eingesetzt";
      return {};
    }
    // The euro form is converted here, from the value alone: 1.234,56 gives 1234.56.
    const std::string raw = k < values.size() ? values[k] : std::string();
    std::string value;
    if (bestEuro)  // a ")" would end the form inside the value and leave the rest as SQL
      value = raw.find(')') != std::string::npos ? std::string("null") : ExpandXEuro("x_euro(" + raw + ")");
    else if (place == SqlBytePlace::String)
      value = SqlStringBody(raw, dialect);
    else
      value = quoted[k];
    if (late[k] || bestEuro || place == SqlBytePlace::String) {
      std::string mark = "\x01" + std::to_string(marks.size()) + "\x02";
      marks.emplace_back(mark, value);
      value = mark;
    }
    out += value;
    i += bestLen;
  }
  out = ExpandValueForms(std::move(out), seals, MarksAfter::Keep);
  for (const auto& [mark, value] : marks) {
    const std::size_t at = out.find(mark);
    if (at != std::string::npos) out.replace(at, mark.size(), value);
  }
  return out;
}

}  // namespace kv
