#pragma once
// The row block of a script: "<kvnblock>" .. "</kvnblock>" holds a statement template
// that runs once per row of the import buffer with the row's values put in for the
// parameter names. These are the text rules of the block; the running is in
// DataScripts.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/sql/SqlStatement.h"

namespace kv {

// ":XF" with one or two digits widened to three (":xf12" gives ":XF012").
std::string WidenXfParameters(std::string_view text);

// The table a block names, by the rules of its kind; empty with the failure's text in
// error when a check fails.
std::string BlockTable(std::string_view block, bool firebird, std::string& error);

// "XQ_", "XZ_" or ":" on Firebird, ":" on MS SQL.
std::string BlockParameterPrefix(std::string_view block, bool firebird);

// Firebird: the text before the first "BEGIN" (any case) is the header, the rest the
// template: where the template begins in the block (0 without "BEGIN").
std::size_t BlockBodyStart(std::string_view block);

// Where the text between the first "<kvnblock>" and the first "</kvnblock>" after it
// lies (tags in any case); false when it is empty or a tag is missing.
bool FindBlockText(std::string_view statement, std::size_t& from, std::size_t& to);

// For every field whether its name follows "x_euro(" directly in the statement.
std::vector<bool> EuroMarks(std::string_view statement, const std::vector<std::string>& fields);

// The parameter names of a block's template: the prefix followed by a field's name as a
// whole word, or for a field of the euro marks only the form prefix, "x_euro(", name and
// ")"; the longest that stands at a position. Names and forms are read from the
// template alone, never from a value.
class RowParameters {
 public:
  RowParameters(std::string prefix, std::vector<std::string> fields, std::vector<bool> euro);
  // The parameter beginning at position at of text whose value is in values (the row's
  // values in field order; a missing one is the empty text).
  SqlParameter At(std::string_view text, std::size_t at, const std::vector<std::string>& values) const;

 private:
  std::string prefix_;
  std::vector<std::string> fields_;
  std::vector<bool> euro_;
  std::vector<std::string> probes_;  // what each field is written as
};

// One row's statement: the part from..to of the source (a Firebird block's header and
// template read as one text, as the server reads them), with the row's values put in for
// the parameter names from bodyFrom on (data model rules 8 to 10: in the statement as a
// literal (SqlQuoted), inside a '...' string as its body; a name in a comment, a quoted
// name or glued to a word before it takes no value and the answer says which), the
// template's x_zahl, x_euro and x_date forms expanded and the placeholder values placed
// as everywhere. cuts as SqlBuild::cuts.
BuiltSql FillRow(const SqlSource& sql, std::size_t from, std::size_t to, std::size_t bodyFrom,
                 const RowParameters& names, const std::vector<std::string>& values, int dialect,
                 std::vector<std::size_t> cuts = {});

}  // namespace kv
