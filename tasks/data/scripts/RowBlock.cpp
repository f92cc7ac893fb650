/*
 * Supplies the text steps that turn a row block into one finished statement per imported row.
 * FindBlockText yields the offsets of the template, BlockTable, BlockParameterPrefix and
 * BlockBodyStart read its target, its parameter form and the end of its header, and EuroMarks
 * tells which fields stand in x_euro forms. Prefix, fields and marks then build a RowParameters,
 * which FillRow hands to BuildSql as a callback for each row. The functions keep no state between
 * calls; RowParameters is set up once and only read afterwards, so one object serves many rows.
 */
#include "tasks/data/scripts/RowBlock.h"

#include <cctype>

#include "foundation/TextUtils.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.'; }

bool HasText(std::string_view what, std::string_view text) { return ContainsText(what, text, false); }

// Does text at i start with word (any case)?
bool StartsAt(std::string_view text, std::size_t i, std::string_view word) {
  // The length test comes first, so a word reaching past the end of the text is no match and the
  // comparison sees a full-length piece.
  if (i + word.size() > text.size()) return false;
  return AnsiSameText(text.substr(i, word.size()), word);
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
      // No digit, or three and more, leaves the text as it is, so a name already widened passes
      // unchanged. For ":xf7" digits is 1, two zeros are added and ":XF007" results.
      if (digits == 1 || digits == 2) {
        out += ":XF";
        out.append(3 - digits, '0');
        out.append(text.substr(i + 3, digits));
        // The loop's own ++i then moves to the first character after the digits.
        i = j - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The kind is found by searching for keywords anywhere in the block, not by parsing. On Firebird
// an insert takes precedence, so "UPDATE OR INSERT INTO T (ID) ... MATCHING (ID)" is read as an
// insert with table T. A block with none of the keywords gives an empty table and no error, so
// callers must look at error to tell a failure from a block without a table.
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
    // The check for "matching" fails after a table was found, so the name is dropped here to keep
    // the rule that an error comes with an empty table.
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
  // This follows the insert step without an else: in a block with both, the table found here
  // replaces that of the insert, and the checks of both must pass.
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
  // XQ_ is tested before XZ_ because a generated block holds both: XQ_ marks the import fields to
  // be filled, while XZ_ names are then variables of the block and must stay.
  if (HasText("XQ_", block)) return "XQ_";
  if (HasText("XZ_", block)) return "XZ_";
  return ":";
}

std::size_t BlockBodyStart(std::string_view block) {
  const std::size_t at = AsciiLowerCase(block).find("begin");
  return at == std::string::npos ? 0 : at;
}

bool FindBlockText(std::string_view statement, std::size_t& from, std::size_t& to) {
  // The tags are ASCII: a lower-case copy has the positions of the text.
  const std::string lower = AsciiLowerCase(statement);
  const std::size_t open = lower.find("<kvnblock>");
  if (open == std::string::npos) return false;
  // The opening tag has 10 characters, so from is the first position after it; to is the position
  // of the closing tag and is itself outside the text.
  from = open + 10;
  to = lower.find("</kvnblock>", from);
  return to != std::string::npos && to > from;
}

std::vector<bool> EuroMarks(std::string_view statement, const std::vector<std::string>& fields) {
  std::vector<bool> marks;
  for (const std::string& f : fields) {
    bool found = false;
    for (std::size_t at = 0; !found;) {
      // PosExCase counts from 1, at from 0. Setting at to p below starts the next search one
      // character after the last hit, so the loop advances and ends.
      const int p = PosExCase("x_euro(" + f, statement, false, static_cast<int>(at) + 1);
      if (p <= 0) break;
      // The character after the name decides, so that field "XF01" is not marked by
      // "x_euro(XF012)". With the hit at p = 1, end is 0 + 7 + 4 = 11, the "2", which belongs to a
      // name and rejects the hit.
      const std::size_t end = static_cast<std::size_t>(p - 1) + 7 + f.size();
      found = end >= statement.size() || !IdentChar(statement[end]);
      at = static_cast<std::size_t>(p);
    }
    marks.push_back(found);
  }
  return marks;
}

RowParameters::RowParameters(std::string prefix, std::vector<std::string> fields, std::vector<bool> euro)
    : prefix_(std::move(prefix)), fields_(std::move(fields)), euro_(std::move(euro)) {
  // A shorter list of marks counts as unmarked for the remaining fields, which keeps euro_[k]
  // valid for every field index.
  euro_.resize(fields_.size(), false);
  for (std::size_t k = 0; k < fields_.size(); ++k)
    probes_.push_back(euro_[k] ? prefix_ + "x_euro(" + fields_[k] + ")" : prefix_ + fields_[k]);
}

SqlParameter RowParameters::At(std::string_view text, std::size_t at, const std::vector<std::string>& values) const {
  static const std::string kNoValue;
  SqlParameter p;
  if (!StartsAt(text, at, prefix_)) return p;
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const std::string& probe = probes_[k];
    // A candidate must be longer than the best so far, so the order of the fields does not matter
    // and the first of two equal names wins. A length still unset at the end means that no
    // parameter begins here.
    if (probe.size() <= p.length || !StartsAt(text, at, probe)) continue;
    const std::size_t end = at + probe.size();
    // A plain name must end at a word boundary, so ":XF01" does not match within ":XF012". The
    // euro form ends with its own bracket and needs no such test.
    if (!euro_[k] && end < text.size() && IdentChar(text[end])) continue;
    p.length = probe.size();
    // The result points at the value instead of copying it: values must outlive its use, and
    // kNoValue is static for the same reason.
    p.value = k < values.size() ? &values[k] : &kNoValue;
    p.euro = euro_[k];
  }
  return p;
}

BuiltSql FillRow(const SqlSource& sql, std::size_t from, std::size_t to, std::size_t bodyFrom,
                 const RowParameters& names, const std::vector<std::string>& values, int dialect,
                 std::vector<std::size_t> cuts) {
  SqlBuild how;
  how.dialect = dialect;
  how.forms = SqlForms::Expand;
  how.parametersFrom = bodyFrom;
  how.cuts = std::move(cuts);
  // Both captures are references. They stay valid because how is local and the caller's objects
  // live until BuildSql returns.
  how.parameters = [&names, &values](std::string_view text, std::size_t at) { return names.At(text, at, values); };
  return BuildSql(sql, from, to, how);
}

}  // namespace kv
