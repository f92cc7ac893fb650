/*
 * Runs the statement editor's text against the script connection of DB-1. sqlScriptExecute
 * connects, sets firebird_, which decides the connection Db() hands out, and goes to FirebirdPart
 * or OdbcPart; both expand the text first and pass it to RunBlock when it holds a kvnBlock. A
 * block is either a commit or disconnect order or a template that RunBlockRows fills and sends
 * once per visible import row. Decisions are read from the source text, while the built text, with
 * the values placed, is what gets sent.
 */
#include "tasks/data/scripts/DataScripts.h"

#include "foundation/NumberFormat.h"
#include "foundation/sql/SqlLiterals.h"
#include "foundation/TextUtils.h"
#include "platform/EventPump.h"
#include "platform/Text.h"
#include "tasks/data/SqlRunText.h"
#include "tasks/data/import/DataOpsCommon.h"
#include "tasks/data/scripts/RowBlock.h"

namespace kv {

namespace {

constexpr std::size_t kMaxBlockFields = 257;
// The halt action may close the connections while pending messages are processed.
constexpr const char* kClosed = "die Verbindung wurde getrennt";

}  // namespace

bool DataScripts::ErrorLimitReached() const { return tasks_.Run().ReachedErrorLimits().any(); }

// A null result means the connection is gone; Exec, Commit and Rollback turn it into the kClosed
// error, so callers handle a disconnect like any failed statement.
DbConnection* DataScripts::Db() {
  DataConnections& con = tasks_.Connections();
  return firebird_ ? con.Firebird(3) : con.Odbc(3);
}

// Only success or failure is passed on; whatever else the statement returns is dropped here.
Status DataScripts::Exec(const std::string& sql) {
  DbConnection* db = Db();
  if (!db) return Status::Error(-1, kClosed);
  auto r = db->Execute(sql);
  return r.ok() ? Status::Ok() : r.status();
}

Status DataScripts::Commit() {
  DbConnection* db = Db();
  return db ? db->Commit() : Status::Error(-1, kClosed);
}

Status DataScripts::Rollback() {
  DbConnection* db = Db();
  return db ? db->Rollback() : Status::Error(-1, kClosed);
}

void DataScripts::RollbackLogged() {
  SqlLog& log = tasks_.Log();
  // The line says what happened: a rollback that failed is reported instead.
  if (Status st = Rollback(); st.ok())
    log.SqlPanelInfo("CON1.3:ROLLBACK");
  else
    log.SqlErrorLine("ROLLBACK: " + st.text);
}

// Runs the statements in source order and stops at the first failure. It does not roll back
// itself: FirebirdPart and RunBlockRows do that when they get the error.
Status DataScripts::RunFirebirdScript(const SqlSource& sql, const ScriptParts& parts, const BuiltSql& built) {
  for (const auto& [from, to] : parts.statements) {
    // Whether a statement commits is the user's text's, never a value's.
    const std::string word = AsciiUpperCase(Trim(std::string_view(sql.Text()).substr(from, to - from)));
    const std::string statement = parts.Built(built, from, to);
    Status st = Status::Ok();
    // These words go to the connection's own Commit and Rollback instead of being sent as SQL. The
    // whole statement has to match: "commit work" does, while "COMMIT RETAIN" is executed as
    // ordinary text.
    if (word == "COMMIT" || word == "COMMIT WORK") {
      st = Commit();
    } else if (word == "ROLLBACK" || word == "ROLLBACK WORK") {
      st = Rollback();
    } else {
      st = Exec(statement);
    }
    if (!st.ok()) return st;
    // Reached only after success, so a failed statement is not counted; COMMIT and ROLLBACK count
    // like the others.
    tasks_.Connections().IBScript1Statement();
  }
  return Status::Ok();
}

void DataScripts::sqlScriptExecute(int mode) {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  if (run.Flags().kvnBreak) return;
  const DbKind kind = KindOf(run, 1);
  const char* label = kind == DbKind::MsSql ? "MS" : kind == DbKind::MySql ? "MY" : "FB";
  log.Prefix = std::string(label) + "-SQL-Script-" + std::to_string(mode) + " : ";
  SqlLog::TaskScope task(log);
  DataConnections& con = tasks_.Connections();
  // sqlConnectExecute1 is a toggle: the same call opens a closed connection further down. The open
  // checks are therefore needed, since after a DISCONNECT block or a halt an unconditional call
  // would connect again. A connection that was already open before the run is closed here too.
  auto closeAtEnd = [&] {
    if (con.FirebirdOpen(1)) con.sqlConnectExecute1(false);
    if (con.OdbcOpen(1)) con.sqlConnectExecute1(false);
  };
  if (IsBlank(StatementOf(run.Session()))) {
    log.SqlError("kein Statement vorhanden");
    closeAtEnd();
    return;
  }
  con.StatementCounter = 0;
  if (kind == DbKind::Firebird ? !con.FirebirdOpen(1) : !con.OdbcOpen(1)) con.sqlConnectExecute1(false);
  const bool haveText = !StatementOf(run.Session()).empty();
  // MySQL runs like MS SQL Server: plain scripts line by line, blocks with ":" names.
  firebird_ = kind == DbKind::Firebird;
  // Db() chooses by firebird_, so the flag must be set before either part runs. When connecting
  // failed, neither part starts.
  if (firebird_ && con.FirebirdOpen(1) && con.Firebird(3) && haveText) FirebirdPart();
  if (!firebird_ && con.OdbcOpen(1) && con.Odbc(3) && haveText) OdbcPart();
  closeAtEnd();
}

// Reads the statement from the session, so changes to it must be stored there first. CurrentSql
// gets the text with the values in it, whereas sql keeps them apart from the user's text. A script
// made up of comments alone ends here with an error.
bool DataScripts::ExpandedScript(SqlSource& sql) {
  sql = ExpandSql(tasks_, StatementOf(tasks_.Run().Session()), CommentsOut::AfterExpansion);
  tasks_.CurrentSql = sql.Open();
  if (!IsBlank(tasks_.CurrentSql)) return true;
  tasks_.Log().SqlError("ungültiger Kommentar im Statement");
  return false;
}

void DataScripts::FirebirdPart() {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  // The widened text is written back to the session because ExpandedScript reads it from there;
  // this has to come first.
  SetStatement(run.Session(), WidenXfParameters(StatementOf(run.Session())));
  SqlSource sql;
  if (!ExpandedScript(sql)) return;
  if (ContainsText("kvnblock", sql.Text(), false)) return RunBlock(true, sql);
  // The script is split into its statements as the user wrote it, and built as a whole.
  const ScriptParts parts = ScriptParts::Of(sql, 0, sql.Text().size(), {});
  SqlBuild how;
  how.dialect = kSqlDialectFirebird;
  how.forms = SqlForms::Expand;
  // The statement borders found in the source are handed to the build, so that RunFirebirdScript
  // can cut the same statements out of the built text even where values have changed its length.
  how.cuts = parts.cuts;
  BuiltSql built;
  // The script is built as a whole before anything is sent, so a refused build means that not even
  // its first statement runs.
  if (!BuildForRun(tasks_, sql, 0, sql.Text().size(), how, built)) return;
  log.SqlPanelInfo("EXECUTE");
  Status st = RunFirebirdScript(sql, parts, built);
  // The closing commit covers what follows the script's last own COMMIT. With "INSERT a; COMMIT;
  // INSERT b" and a failing second insert, the rollback takes back nothing of a.
  if (st.ok()) st = Commit();
  if (st.ok()) {
    log.SqlPanelInfo("CON1.3:COMMIT");
  } else {
    log.SqlError(st.text);
    RollbackLogged();
  }
  log.SqlSummaryInfo(FormatInt64(0, tasks_.Connections().StatementCounter) + " Zeilen verarbeitet.");
}

void DataScripts::OdbcPart() {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  SqlSource sql;
  if (!ExpandedScript(sql)) return;
  if (ContainsText("kvnblock", sql.Text(), false)) return RunBlock(false, sql);
  // Every line is a statement of its own: its values are placed as that line reads.
  const auto lines = TextLineRanges(sql.Text(), 0, sql.Text().size());
  SqlBuild how;
  how.dialect = DialectOf(KindOf(run, 1));
  how.forms = SqlForms::Expand;
  long long ok = 0, failed = 0;
  // A failed line does not stop the script, and lines already run stay in effect. With five lines
  // of which the third fails, the caption after it reads "3 / 5" and the closing line "4 von 5
  // Zeilen verarbeitet."
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto [from, to] = lines[i];
    BuiltSql line;
    if (!BuildForRun(tasks_, sql, from, to, how, line)) {
      ++failed;  // counted as the line's data error; the line is not sent
      log.MemoLine(sql.Open(from, to));
      run.Session().SetProgressCaption(std::to_string(ok + failed) + " / " + std::to_string(lines.size()));
      // Looked at on this path too, because the continue skips the check at the loop's end;
      // otherwise a run of refused lines could not be halted.
      if (HaltPending(run)) {
        log.SqlHaltLine();
        break;
      }
      continue;
    }
    const Status r = Exec(line.text);
    if (r.ok()) {
      ++ok;
      tasks_.Connections().IBScript1Statement();
    } else {
      ++failed;
      log.SqlError("Zeile:" + FormatInt64(0, static_cast<std::int64_t>(i + 1)) + " - " + r.text);
      log.MemoLine(sql.Open(from, to));
    }
    run.Session().SetProgressCaption(std::to_string(ok + failed) + " / " + std::to_string(lines.size()));
    if (HaltPending(run)) {
      log.SqlHaltLine();
      break;
    }
  }
  log.SqlPanelInfo(std::to_string(ok) + " von " + std::to_string(lines.size()) + " Zeilen verarbeitet.");
}

void DataScripts::RunBlock(bool firebird, const SqlSource& sql) {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  // The block is read from the user's text: names, tags and forms are the user's, never
  // a value's.
  const int dialect = DialectOf(KindOf(run, 1));
  // Firebird logs the parser start before the block is searched, ODBC only once it is found; hence
  // the end line for a missing block is written for Firebird alone.
  if (firebird) log.SqlPanelInfo("kvnBlock Parser gestartet");
  std::size_t from = 0, to = 0;
  if (!FindBlockText(sql.Text(), from, to)) {
    log.SqlError("ungültiger kvnBlock im Statement");
    if (firebird) log.SqlPanelInfo("kvnBlock Parser beendet");
    return;
  }
  const std::string block = sql.Text().substr(from, to - from);
  if (!firebird) log.SqlPanelInfo("kvnBlock Parser gestartet");
  auto parserEnd = [&] { log.SqlPanelInfo("kvnBlock Parser beendet"); };
  // Tested before the statement kinds: a block holding either word anywhere is taken as a commit
  // block, and its other statements are not run. It also needs no import data.
  if (ContainsText("commit", block, false) || ContainsText("disconnect", block, false)) {
    RunCommitBlock(firebird, block);
    parserEnd();
    return;
  }
  if (!ContainsAnyText({"insert", "update", "select"}, block, false)) {
    log.SqlError("kein DISCONNECT, COMMIT, INSERT oder UPDATE im Statement gefunden.");
    if (firebird) parserEnd();
    return;
  }
  if (cds_.RecordCount() == 0) {
    log.SqlError("Keine Daten im Import gefunden");
    parserEnd();
    return;
  }
  std::string error;
  const std::string table = BlockTable(block, firebird, error);
  if (!error.empty()) {
    log.SqlError(error);
    parserEnd();
    return;
  }
  // The name as the log shows it, with the values that stand in it.
  const std::size_t at = block.find(table);
  // at counts from the start of the block, but Open expects places in the whole source: with from
  // = 40 and at = 12 the name starts at 52.
  const std::string shown = at == std::string::npos ? table : sql.Open(from + at, from + at + table.size());
  RunBlockRows(firebird, sql, from, to, shown, dialect);
}

void DataScripts::RunBlockRows(bool firebird, const SqlSource& sql, std::size_t from, std::size_t to,
                               const std::string& table, int dialect) {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  auto parserEnd = [&] { log.SqlPanelInfo("kvnBlock Parser beendet"); };
  log.SqlPanelInfo("kvnBlock gestartet");
  log.SqlPanelInfo("Tabelle = " + table);
  const std::string_view block = std::string_view(sql.Text()).substr(from, to - from);
  const std::string prefix = BlockParameterPrefix(block, firebird);
  if (firebird) BlockRowCounter = 1;
  std::vector<std::string> names;
  for (const ImportField& f : cds_.Fields()) names.push_back(f.Column.Name);
  // Checked before the first row is sent: 257 fields pass, 258 end the block with nothing
  // executed.
  if (names.size() > kMaxBlockFields) {
    log.SqlErrorLine("Statement: \r\n" + tasks_.CurrentSql + "\r\n");
    log.SqlError("mehr als " + std::to_string(kMaxBlockFields) + " Felder im Import");
    return;
  }
  const RowParameters parameters(prefix, names, EuroMarks(sql.Text(), names));
  // The header goes unchanged in front of every row's statement; the names are taken
  // from the template after it. Both are read as one text, as the server reads them,
  // and split into statements as the user wrote them.
  const std::size_t body = firebird ? from + BlockBodyStart(block) : from;
  const ScriptParts parts = firebird ? ScriptParts::Of(sql, from, to, {body}) : ScriptParts::Whole(from, to, {body});
  // Indexes into AllRows, taken once for the whole loop; the buffer's rows must keep their places
  // until it ends.
  const std::vector<std::size_t> rows = cds_.VisibleRows();
  long long done = 0;
  for (std::size_t r : rows) {
    if (firebird) {
      // The caption shows the row total and the current row. The counter starts at 1 and is raised
      // after use, so three rows leave it at 4.
      run.Session().SetProgressCaption(FormatInt64(0, static_cast<std::int64_t>(rows.size())) + ":" +
                                       std::to_string(BlockRowCounter));
      ProcessMessages();
      ++BlockRowCounter;
    }
    std::vector<std::string> values;
    for (const DbValue& v : cds_.AllRows()[r].Values()) values.push_back(DbValueText(v));
    // Only the values differ from row to row, so the parameters and the cuts, both worked out from
    // the source, are reused for each one.
    BuiltSql built = FillRow(sql, from, to, body, parameters, values, dialect, parts.cuts);
    // A refused row ends the block, unlike one that fails on the server; rows committed before it
    // stay.
    if (!ReportRefused(tasks_, sql, built)) {
      parserEnd();
      return;
    }
    // CurrentSql is the row's statement without the header.
    tasks_.CurrentSql = parts.Built(built, body, to);
    const Status st = RunBlockStatement(firebird, sql, parts, built);
    // A row is done exactly when its commit succeeded (ODBC: the server commits each
    // statement); the halt is looked at only between rows, so a row never ends half run.
    if (st.ok()) {
      // Counts successes, not the position: if the second of three rows failed, a halt after the
      // third among ten reports "2 von 10 Zeilen übernommen".
      ++done;
    } else {
      log.SqlLogRaw(built.text);
      log.SqlError(st.text);
      if (firebird) {
        // Clears the failed row's transaction so that the next row starts without its leftovers;
        // earlier rows have their own commits and are not touched.
        RollbackLogged();
        if (ErrorLimitReached()) return;
      }
    }
    if (HaltPending(run)) {
      ReportBlockHalt(done, rows.size());
      parserEnd();
      return;
    }
  }
  EndBlock(firebird, rows.size());
}

void DataScripts::RunCommitBlock(bool firebird, const std::string& block) {
  SqlLog& log = tasks_.Log();
  if (!firebird) log.SqlPanelInfo("kvnBlock gestartet");
  // The commit comes before the disconnect so that open work is kept. A failed commit is only
  // logged, and a requested disconnect still follows.
  if (Status st = tasks_.CommitAllTransactions(); !st.ok()) log.SqlError(st.text);
  if (ContainsText("disconnect", block, false)) tasks_.Connections().DataBaseDisconnectAll(true);
  if (!firebird) log.SqlPanelInfo("kvnBlock beendet");
}

Status DataScripts::RunBlockStatement(bool firebird, const SqlSource& sql, const ScriptParts& parts,
                                     const BuiltSql& built) {
  Status st = Status::Ok();
  if (firebird) {
    st = RunFirebirdScript(sql, parts, built);
    // A failing commit makes the row count as failed, and the caller then rolls it back.
    if (st.ok()) st = Commit();
  } else {
    // ODBC gets the block as one text, not split into statements, so one call is one counted
    // statement.
    st = Exec(built.text);
    if (st.ok()) tasks_.Connections().IBScript1Statement();
  }
  return st;
}

void DataScripts::ReportBlockHalt(long long done, std::size_t rows) {
  SqlLog& log = tasks_.Log();
  log.SqlHaltLine();
  // The count lines of the end are not written on a halt; this one tells a restart
  // where to go on.
  log.SqlSummaryInfo(FormatInt64(0, done) + " von " + FormatInt64(0, static_cast<std::int64_t>(rows)) +
                     " Zeilen übernommen");
  log.SqlPanelInfo("kvnBlock beendet");
}

// Reached only when the loop ran through all rows. The totals differ in kind: Firebird shows the
// statement counter, ODBC the number of rows, including those that failed.
void DataScripts::EndBlock(bool firebird, std::size_t rows) {
  SqlLog& log = tasks_.Log();
  if (firebird) {
    if (Status st = Commit(); !st.ok()) log.SqlError(st.text);
    log.SqlPanelInfo("CON1.3:COMMIT");
    log.SqlPanelInfo("kvnBlock beendet");
    log.SqlPanelInfo("kvnBlock Parser beendet");
    log.SqlSummaryInfo(FormatInt64(0, tasks_.Connections().StatementCounter) + " Zeilen verarbeitet.");
  } else {
    log.SqlSummaryInfo(FormatInt64(0, static_cast<std::int64_t>(rows)) + " Zeilen verarbeitet");
    log.SqlPanelInfo("kvnBlock beendet");
    log.SqlPanelInfo("kvnBlock Parser beendet");
  }
}

void DataScripts::sqlScriptZeilenPropertiesButtonClick() {
  const StringList& lines = tasks_.Run().Session().SqlStatement;
  // The "#" must be the very first character; a blank before it makes the text an ordinary script.
  // The empty test has to precede the access to the first character.
  if (lines.Count() == 0 || lines[0].empty() || lines[0][0] != '#') return sqlScriptExecute(2);
  RunCommands();
}

}  // namespace kv
