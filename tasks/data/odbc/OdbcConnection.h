#pragma once
// ODBC connections through the unixODBC driver manager (the FreeTDS driver for MS SQL
// Server, "MariaDB Unicode" for MySQL/MariaDB, any other registered driver). The
// driver commits every statement; statements reach the server as they stand (no
// escape or marker processing of their text beyond the bound "?" parameters); every
// statement has a time-out of 60 seconds.
#include <memory>
#include <string>

#include "platform/Result.h"
#include "tasks/data/sql/DbConnection.h"

namespace kv {

inline constexpr int kOdbcCommandTimeoutSeconds = 60;

// How texts are read: Wide as UTF-16 (every driver), Utf8 as the driver's own bytes,
// for drivers told to speak UTF-8 (CharSet=utf8mb4, ClientCharset=UTF-8), which saves
// a conversion per value in the driver.
enum class OdbcText { Wide, Utf8 };

Result<std::unique_ptr<DbConnection>> OpenOdbc(const std::string& connectionString, OdbcText text = OdbcText::Wide);

}  // namespace kv
