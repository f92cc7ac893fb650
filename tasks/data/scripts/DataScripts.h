#pragma once
// The script operation of the data page ("Script"): the statement editor's text runs
// against DB-1, as a whole (Firebird: one transaction) or line by line (MS SQL Server,
// MySQL), or as a row block once per row of the import buffer. Also the line-wise
// button with the internal commands on the import buffer.
#include <cstddef>
#include <string>

#include "tasks/data/DataTasks.h"
#include "tasks/data/ImportBuffer.h"
#include "tasks/data/SqlRunText.h"
#include "tasks/data/scripts/ScriptParts.h"

namespace kv {

class DataScripts {
 public:
  DataScripts(DataTasks& tasks, ImportBuffer& cds) : tasks_(tasks), cds_(cds) {}

  // sqlScriptPropertiesButtonClick: the script with the mode 2.
  void sqlScriptPropertiesButtonClick() { sqlScriptExecute(2); }
  // sqlScriptExecute: the mode is only shown in the log prefix.
  void sqlScriptExecute(int mode);
  // sqlScriptZeilenPropertiesButtonClick: "#" lists of internal commands, else the script.
  void sqlScriptZeilenPropertiesButtonClick();

  // The row counter of a Firebird block (IBScript3's Tag).
  long long BlockRowCounter = 0;

 private:
  // The editor's text expanded and without its comments (CurrentSql: with its values
  // in); false, reported, when nothing is left.
  bool ExpandedScript(SqlSource& sql);
  void FirebirdPart();
  void OdbcPart();
  // A block of either kind, from the expanded statement with its values beside it.
  void RunBlock(bool firebird, const SqlSource& sql);
  // The rows of a block (the source from..to) whose form and table were accepted, from
  // "kvnBlock gestartet" on.
  void RunBlockRows(bool firebird, const SqlSource& sql, std::size_t from, std::size_t to, const std::string& table,
                    int dialect);
  // The steps of a block: a COMMIT or DISCONNECT block; one row's statement (Firebird
  // in its transaction and committed, ODBC committed by the server); the lines of a
  // halt between rows; the end of a block that ran over every row.
  void RunCommitBlock(bool firebird, const std::string& block);
  Status RunBlockStatement(bool firebird, const SqlSource& sql, const ScriptParts& parts, const BuiltSql& built);
  void ReportBlockHalt(long long done, std::size_t rows);
  void EndBlock(bool firebird, std::size_t rows);
  // The statements of a Firebird script in its transaction, counted as they run: each
  // taken out of the built text by its place in the source.
  Status RunFirebirdScript(const SqlSource& sql, const ScriptParts& parts, const BuiltSql& built);
  // The script connection of DB-1, fetched anew for every call: pending messages are
  // processed between the statements, and the halt action may close it meanwhile.
  DbConnection* Db();
  Status Exec(const std::string& sql);
  Status Commit();
  Status Rollback();
  // A rollback with its log line: "CON1.3:ROLLBACK" only when it happened.
  void RollbackLogged();
  bool ErrorLimitReached() const;
  void RunCommands();

  DataTasks& tasks_;
  ImportBuffer& cds_;
  bool firebird_ = true;
};

}  // namespace kv
