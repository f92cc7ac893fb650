#pragma once
// A script's statements as the user wrote them: found in the source's own text before
// any value is in, with the positions the built text reports for them, so that each
// statement is taken out of the built text by position, never by reading it again.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "foundation/sql/SqlSource.h"
#include "foundation/sql/SqlStatement.h"

namespace kv {

struct ScriptParts {
  std::vector<std::pair<std::size_t, std::size_t>> statements;  // positions in the source
  std::vector<std::size_t> cuts;  // every position asked of the build (SqlBuild::cuts), ascending

  // The Firebird statements of the part from..to (SplitFirebirdScriptRanges), with the
  // positions from, to and extra asked as well.
  static ScriptParts Of(const SqlSource& sql, std::size_t from, std::size_t to, std::vector<std::size_t> extra);
  // The part from..to as one statement.
  static ScriptParts Whole(std::size_t from, std::size_t to, std::vector<std::size_t> extra);

  // What the build made of the source from..to, two positions of cuts.
  std::string Built(const BuiltSql& built, std::size_t from, std::size_t to) const;
};

}  // namespace kv
