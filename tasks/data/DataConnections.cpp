/*
 * Opens, commits and closes the database connections of two option pages, each of them Firebird,
 * MS SQL or MySQL as its checkboxes say. Connecting is a toggle: the page's kind picks the slot
 * array, an empty slot is opened and a filled one closed. Page 1 uses slot 1 and a second
 * connection in slot 3, page 2 uses slot 2. The query worker is stopped before a slot is closed,
 * since it may still be using the connection. A disconnect requested while the log has a task open
 * is put off until the log reports the tasks ended.
 */
#include "tasks/data/DataConnections.h"

#include <utility>

#include "engine/MemoText.h"
#include "engine/services/RunContext.h"
#include "foundation/DateUtils.h"
#include "foundation/NumberFormat.h"
#include "platform/Text.h"
#include "foundation/sql/SqlLiterals.h"
#include "foundation/Placeholders.h"
#include "foundation/Trace.h"
#include "platform/DateTime.h"
#include "platform/EventPump.h"
#include "tasks/data/QueryThread.h"
#include "tasks/data/firebird/FirebirdConnection.h"
#include "tasks/data/odbc/OdbcConnection.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv {

// Any number but 2 gives page 1. The tables are function statics, so the reference stays valid for
// callers to hold.
const DbPageOptions& DbPage(int db) {
  static const DbPageOptions kDb1{"SqlServer1FB", "SqlServer1MS", "SqlServer1My", "sqlServer",
                                  "sqlDatabase",  "sqlUser",      "sqlPass"};
  static const DbPageOptions kDb2{"SqlServer2FB", "SqlServer2MS", "SqlServer2My", "SqlServer2",
                                  "SqlDatabase2", "SqlUser2",     "SqlPass2"};
  return db == 2 ? kDb2 : kDb1;
}

// MS SQL is asked first and wins when both boxes are checked; with neither checked the page counts
// as Firebird.
DbKind KindOf(RunContext& run, int db) {
  const DbPageOptions& p = DbPage(db);
  if (run.Checked(p.MsSql)) return DbKind::MsSql;
  if (run.Checked(p.MySql)) return DbKind::MySql;
  return DbKind::Firebird;
}

int DialectOf(DbKind kind) {
  switch (kind) {
    case DbKind::MsSql: return kSqlDialectMsSql;
    case DbKind::MySql: return kSqlDialectMySql;
    case DbKind::Firebird: break;
  }
  return kSqlDialectFirebird;
}

// Server "srv" and database "/db/a.fdb" give "srv:/db/a.fdb"; a blank server leaves the database
// name alone. Trim serves the test only, so blanks around a real server name stay in the result.
std::string FirebirdDatabaseName(const std::string& server, const std::string& database) {
  return Trim(server).empty() ? database : server + ":" + database;
}

Result<std::unique_ptr<DbConnection>> DbOpener::OpenFirebird(const std::string& database, const std::string& user,
                                                             const std::string& password, FirebirdCommit commit) {
  return kv::OpenFirebird({database, user, password, commit});
}

Result<std::unique_ptr<DbConnection>> DbOpener::OpenOdbc(const std::string& connectionString) {
  // Both connection strings ask their driver for UTF-8.
  return kv::OpenOdbc(connectionString, OdbcText::Utf8);
}

// A null opener selects the object's own; one passed in is borrowed and must outlive this object.
DataConnections::DataConnections(RunContext& run, SqlLog& log, DbOpener* opener)
    : run_(run), log_(log), opener_(opener ? opener : &ownOpener_) {
  log_.OnTasksEnded = [this] {
    if (!closePending_) return;
    // Both marks are reset before or while the call is made, so a further end of tasks during the
    // disconnect finds nothing pending.
    closePending_ = false;
    DataBaseDisconnectAll(std::exchange(closeForced_, false));
  };
}

DataConnections::~DataConnections() {
  // The callback captures this, and the log may outlive this object; it goes first so that
  // stopping the worker cannot set off a late disconnect.
  log_.OnTasksEnded = nullptr;
  StopWorker();
  // Connections still open at the end close quietly (their destructors give up
  // uncommitted work); the window's close has disconnected them with force before.
}

// Borrowed from the slot: null while nothing is open there, and not to be kept across a toggle or
// disconnect.
DbConnection* DataConnections::Db1() {
  return KindOf(run_, 1) == DbKind::Firebird ? fb_[1].get() : odbc_[1].get();
}

void DataConnections::StopWorker() {
  if (QueryThread* worker = QueryThread::Registered()) worker->CancelAndJoin();
}

void DataConnections::CloseSlot(std::unique_ptr<DbConnection>& slot) {
  if (!slot) return;
  Status st = slot->Close();
  // The slot is emptied even when Close failed, so it reads as closed from here on and the error
  // is only logged.
  slot.reset();
  if (!st.ok()) log_.SqlLogAbort(st.text);
}

namespace {

std::string Opt(RunContext& run, const char* name) { return run.O(name).Text(); }

}  // namespace

void DataConnections::ToggleOdbc(int db, bool force) {
  (void)force;  // the ODBC kinds are never held
  const DbPageOptions& p = DbPage(db);
  const DbKind kind = KindOf(run_, db);
  const std::string n = std::to_string(db);
  const std::string server = Opt(run_, p.Server), database = Opt(run_, p.Database), user = Opt(run_, p.User);
  const char* label = kind == DbKind::MsSql ? "MS-SQL-Verbindung-" : "Maria-Verbindung-";
  const char* trace = kind == DbKind::MsSql ? "MS-CONNECT-" : "Maria-CONNECT-";
  SqlLog::PrefixScope prefix(log_, label + n + " : " + server + " " + database + " (" + user + ") ");
  if (odbc_[db]) {
    log_.SqlLogRaw("trennen");
    StopWorker();
    CloseSlot(odbc_[db]);
    if (db == 1) CloseSlot(odbc_[3]);
  } else {
    // Asked only on the way to opening; a set kvnBreak does not hinder closing.
    if (run_.Flags().kvnBreak) return;
    log_.SqlLogRaw("herstellen");
    const std::string password = Opt(run_, p.Password);
    const std::string connection = kind == DbKind::MsSql
                                       ? MsSqlConnectionString(server, database, user, password, getEnvVar("COMPUTERNAME"))
                                       : MySqlConnectionString(server, user, password);
    // The string before and after it is filled in, both without the password.
    DebugTrace(trace + n + " = " + ConnectionStringForLog(odbcString_[db]));
    odbcString_[db] = connection;
    DebugTrace(trace + n + " = " + ConnectionStringForLog(connection));
    auto opened = opener_->OpenOdbc(connection);
    if (!opened) {
      log_.SqlLogAbort(opened.status().text);
      return;
    }
    odbc_[db] = std::move(opened).value();
    if (db == 1) {
      // Slot 1 is already filled here. If this second opening fails, slot 1 stays open, and the
      // next toggle takes the closing branch, where CloseSlot accepts the empty slot 3.
      auto second = opener_->OpenOdbc(connection);
      if (!second) {
        log_.SqlLogAbort(second.status().text);
        return;
      }
      odbc_[3] = std::move(second).value();
    }
  }
  // Read from the slot itself, so the log tells the state reached rather than the one asked for.
  log_.SqlLogRaw(odbc_[db] ? "hergestellt" : "getrennt");
}

void DataConnections::ToggleFirebird(int db, bool force) {
  const DbPageOptions& p = DbPage(db);
  const std::string n = std::to_string(db);
  const std::string server = Opt(run_, p.Server), database = Opt(run_, p.Database), user = Opt(run_, p.User);
  SqlLog::PrefixScope prefix(log_, "FB-SQL-Verbindung-" + n + " : " + server + ":" + database + " (" + user + ") ");
  if (!fb_[db]) {
    if (run_.Flags().kvnBreak) return;
    log_.SqlLogRaw("herstellen");
    const std::string name = FirebirdDatabaseName(server, database);
    const std::string password = Opt(run_, p.Password);
    auto opened = opener_->OpenFirebird(name, user, password, FirebirdCommit::EveryStatement);
    if (!opened) {
      log_.SqlLogAbort(opened.status().text);
      return;
    }
    fb_[db] = std::move(opened).value();
    if (db == 1) {
      // The script connection: a script is one transaction, a block row another.
      auto second = opener_->OpenFirebird(name, user, password, FirebirdCommit::Explicit);
      if (!second) {
        log_.SqlLogAbort(second.status().text);
        return;
      }
      fb_[3] = std::move(second).value();
    }
  } else if (!run_.O("OptConnectionHold").Checked() || force) {
    // Reached when OptConnectionHold is off or force is set; otherwise the connection is kept and
    // the last line logs it as still open.
    StopWorker();
    // The open queries' work is committed before the connection goes.
    for (int q = 1; q <= 3; ++q) {
      // The loop visits all three slots whichever page is closing, so toggling page 2 also commits
      // open queries in slots 1 and 3.
      if (!fb_[q] || !queryOpen_[q]) continue;
      log_.SqlLogRaw("commit " + std::to_string(q));
      Status st = fb_[q]->Commit();
      // Cleared before the status is looked at, so a failed commit is not tried again at the next
      // disconnect.
      queryOpen_[q] = false;
      if (!st.ok()) {
        MemoAdd(run_.Log().dxMemoErr, DateTimeStampText(Now()) + (db == 1 ? " Commit " : " commit ") + st.text);
        // Leaves only the commit loop; the closing below still takes place.
        break;
      }
    }
    log_.SqlLogRaw("trennen");
    CloseSlot(fb_[db]);
    if (db == 1) CloseSlot(fb_[3]);
  }
  log_.SqlLogRaw(fb_[db] ? "hergestellt" : "getrennt");
}

void DataConnections::sqlConnectExecute1(bool force) {
  if (KindOf(run_, 1) == DbKind::Firebird)
    ToggleFirebird(1, force);
  else
    ToggleOdbc(1, force);
}

void DataConnections::sqlConnectExecute2(bool force) {
  if (KindOf(run_, 2) == DbKind::Firebird)
    ToggleFirebird(2, force);
  else
    ToggleOdbc(2, force);
}

void DataConnections::DataBaseDisconnectAll(bool force) {
  // Nothing is closed under a running query: the worker is broken off and let go first.
  StopWorker();
  // The grid is detached before any connection is closed, and only under force, as an unforced
  // call may leave held connections open.
  if (force && OnDetachGrid) OnDetachGrid();
  // The test keeps the toggle a close: on an empty slot it would open a connection. Slot 3 goes
  // along with slot 1.
  if (fb_[1]) ToggleFirebird(1, force);
  if (fb_[2]) ToggleFirebird(2, force);
  // ODBC slots close whatever force says, each on its own, so the result does not depend on which
  // kind the checkboxes show now. Errors go to the trace, not the SQL log.
  for (int slot : {1, 2, 3}) {
    if (!odbc_[slot]) continue;
    Status st = odbc_[slot]->Close();
    odbc_[slot].reset();
    if (!st.ok()) DebugTrace("DataBaseDisconnectAll: " + st.text);
  }
}

void DataConnections::DisconnectAllWhenIdle(bool force) {
  if (!log_.TaskOpen()) return DataBaseDisconnectAll(force);
  closePending_ = true;
  // Force sticks: a request with true followed by one with false still ends in a single forced
  // disconnect.
  closeForced_ = closeForced_ || force;
}

void DataConnections::IBScript1Statement() {
  ++StatementCounter;
  log_.SqlInfo = "Script : " + FormatInt64(0, StatementCounter);
  // The callback is optional; without it the text can still be read from SqlInfo.
  if (log_.OnSqlInfo) log_.OnSqlInfo(log_.SqlInfo);
  // Lets waiting events be handled between the statements of a long script.
  ProcessMessages();
}

}  // namespace kv
