#pragma once
// The Oracle dialect's word lists, kept apart for their size.
#include <vector>

#include "foundation/sql/SqlSyntax.h"

namespace kv {

std::vector<SqlWordList> SqlOracleWordLists();

}  // namespace kv
