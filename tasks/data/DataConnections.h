#pragma once
// The two databases of a job's data part: DB-1 (queries, scripts, imports, exports)
// and DB-2 (the transfer target), each Firebird, MS SQL Server or MySQL by the kind
// boxes of its page. DB-1 holds a second connection of its kind for scripts. The
// toggles open a closed connection and close an open one (a held Firebird connection
// stays); every close first waits for the query worker to let go of the connection.
#include <memory>
#include <string>

#include "jobs/options/JobSession.h"
#include "tasks/data/SqlLog.h"
#include "tasks/data/firebird/FirebirdConnection.h"
#include "tasks/data/sql/DbConnection.h"

namespace kv {

class RunContext;

enum class DbKind { Firebird, MsSql, MySql };

// The options of one database page.
struct DbPageOptions {
  const char* Firebird;
  const char* MsSql;
  const char* MySql;
  const char* Server;
  const char* Database;
  const char* User;
  const char* Password;
};
const DbPageOptions& DbPage(int db);  // 1 or 2

// MS SQL Server when its MS box is checked, else MySQL when its Maria box is, else Firebird.
DbKind KindOf(RunContext& run, int db);
// The SQL dialect number of the literal helpers for the kind.
int DialectOf(DbKind kind);
// The Firebird database name: "server:database", or the database alone when no server
// is given (the embedded engine opens a plain path).
std::string FirebirdDatabaseName(const std::string& server, const std::string& database);

// Opens connections; the program's own uses the backends, tests may put another in.
class DbOpener {
 public:
  virtual ~DbOpener() = default;
  virtual Result<std::unique_ptr<DbConnection>> OpenFirebird(const std::string& database, const std::string& user,
                                                            const std::string& password, FirebirdCommit commit);
  virtual Result<std::unique_ptr<DbConnection>> OpenOdbc(const std::string& connectionString);
};

class DataConnections {
 public:
  DataConnections(RunContext& run, SqlLog& log, DbOpener* opener = nullptr);
  ~DataConnections();

  // sqlConnectExecute1 / sqlConnectExecute2.
  void sqlConnectExecute1(bool force);
  void sqlConnectExecute2(bool force);
  // DataBaseDisconnectAll: the Firebird toggles with force, every ODBC connection closed.
  void DataBaseDisconnectAll(bool force);
  // The disconnection of the halt action and of the exit: at once when no data operation
  // is open, else when the last one ends. An operation sees the halt at its next check
  // and ends what it does with the connections it began with, so a row that ran is
  // committed and logged as done, and nothing fails under it.
  void DisconnectAllWhenIdle(bool force);

  // Slots 1 (DB-1), 2 (DB-2), 3 (the script connection of DB-1).
  DbConnection* Firebird(int slot) { return fb_[slot].get(); }
  DbConnection* Odbc(int slot) { return odbc_[slot].get(); }
  bool FirebirdOpen(int slot) const { return fb_[slot] != nullptr; }
  bool OdbcOpen(int slot) const { return odbc_[slot] != nullptr; }
  // The connection that a query of DB-1 uses by its kind; null when not open.
  DbConnection* Db1();
  // A query has left its result open on the connection of the slot (committed before a
  // Firebird disconnection, as "commit 1" .. "commit 3").
  void MarkQueryOpen(int slot, bool open) { queryOpen_[slot] = open; }

  // The statement counter of the scripts (the queries and the transfer reset it).
  long long StatementCounter = 0;
  // One statement of a script ran: the counter rises, the panel shows it.
  void IBScript1Statement();

  // The window detaches its result grid before a forced disconnection.
  std::function<void()> OnDetachGrid;

 private:
  void ToggleOdbc(int db, bool force);
  void ToggleFirebird(int db, bool force);
  void CloseSlot(std::unique_ptr<DbConnection>& slot);
  void StopWorker();

  RunContext& run_;
  SqlLog& log_;
  DbOpener ownOpener_;
  DbOpener* opener_;
  std::unique_ptr<DbConnection> fb_[4];
  std::unique_ptr<DbConnection> odbc_[4];
  bool queryOpen_[4] = {false, false, false, false};
  std::string odbcString_[4];  // the connection string of the last opening
  bool closePending_ = false;  // a disconnection waits for the open operation's end
  bool closeForced_ = false;
};

}  // namespace kv
