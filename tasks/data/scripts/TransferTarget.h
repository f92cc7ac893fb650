#pragma once
// The columns of the transfer's target table and the values they cannot hold as they
// are. The engines refuse a number that is too large or a text that is too long, but
// they round a fraction of a second, the last digits of a decimal or a number with a
// fraction in a whole-number column to what the column holds without a word, and
// MariaDB in its non-strict modes cuts or zeroes far more. Such a value fails its row
// instead, named with its column.
#include <string>
#include <vector>

#include "tasks/data/sql/DbConnection.h"

namespace kv {

// The target's columns in the order of the statement's column list, from a query that
// returns no row; empty when the target cannot be described (the table is missing): the
// engine then reports what it refuses.
std::vector<DbColumn> DescribeTarget(DbConnection& db, const std::string& quotedTable,
                                     const std::string& columnList);

// Why the target column cannot hold the value unchanged ("hat mehr Nachkommastellen, als
// die Spalte hält (2)"); empty when it can or when the engine itself decides (texts,
// floats, numbers too large). The dialect says whether a time column holds a span of
// hours (MySQL) or a time of day (the others).
std::string ColumnRefusal(const DbValue& value, const DbColumn& target, int dialect);

// A MariaDB/MySQL session in a strict mode for the time of the transfer, so that the
// server refuses a value it would otherwise cut, round or zero with a warning: the
// session's own mode, to be given back by LeaveStrictMode (the connection is fetched
// anew for it: a halt may have closed the one of the start).
[[nodiscard]] Result<std::string> EnterStrictMode(DbConnection& db);
[[nodiscard]] Status LeaveStrictMode(DbConnection& db, const std::string& mode);

}  // namespace kv
