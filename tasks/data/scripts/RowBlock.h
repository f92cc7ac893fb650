#pragma once
// The row block of a script: "<kvnblock>" .. "</kvnblock>" holds a statement template
// that runs once per row of the import buffer with the row's values put in for the
// parameter names. These are the text rules of the block; the running is in
// DataScripts.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class SealedValues;

// ":XF" with one or two digits widened to three (":xf12" gives ":XF012").
std::string WidenXfParameters(std::string_view text);

// The table a block names, by the rules of its kind; empty with the failure's text in
// error when a check fails.
std::string BlockTable(std::string_view block, bool firebird, std::string& error);

// "XQ_", "XZ_" or ":" on Firebird, ":" on MS SQL.
std::string BlockParameterPrefix(std::string_view block, bool firebird);

// Firebird: the text before the first "BEGIN" is the header, the rest the template.
void SplitBlockHeader(std::string_view block, std::string& header, std::string& body);

// For every field whether its name follows "x_euro(" directly in the statement.
std::vector<bool> EuroMarks(std::string_view statement, const std::vector<std::string>& fields);

// The template with the row's values put in, then its x_zahl, x_euro and x_date forms
// expanded. Names and forms are read from the template only. A value goes in by where
// its name stands, as the dialect reads the template: in the statement as a literal
// (SqlQuoted), inside a '...' string as the literal's body. A name in a comment, in a
// quoted name or glued to a word before it takes no value: the answer is empty and
// error says which name. The template's placeholder values are sealed in seals: the
// forms read them, the answer keeps their marks.
std::string FillRowTemplate(std::string_view body, std::string_view prefix, const std::vector<std::string>& fields,
                            const std::vector<std::string>& values, const std::vector<bool>& euro, int dialect,
                            const SealedValues& seals, std::string& error);

}  // namespace kv
