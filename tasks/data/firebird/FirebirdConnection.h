#pragma once
// Firebird connections through the client library's object interface. A database
// given as a plain file path opens with the embedded engine; "server:path" and
// "host/port:path" go to a server. SQL dialect 3, read committed, by default the server
// committing every statement (a script connection keeps its work for Commit or
// Rollback); texts travel as UTF-8 whatever the database's own character set.
#include <memory>
#include <string>

#include "platform/Result.h"
#include "tasks/data/sql/DbConnection.h"

namespace kv {

// EveryStatement: each statement is committed by the server when it ends. Explicit:
// the work stays in the transaction until Commit or Rollback.
enum class FirebirdCommit { EveryStatement, Explicit };

struct FirebirdLogin {
  std::string Database;  // the database name: path, server:path or host/port:path
  std::string User;
  std::string Password;
  FirebirdCommit Commit = FirebirdCommit::EveryStatement;
};

Result<std::unique_ptr<DbConnection>> OpenFirebird(const FirebirdLogin& login);
// A new database (tests and tools); defaultCharset "UTF8", "WIN1252" ...
Result<std::unique_ptr<DbConnection>> CreateFirebirdDatabase(const FirebirdLogin& login,
                                                            const std::string& defaultCharset);

}  // namespace kv
