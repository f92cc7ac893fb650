/*
 * Copies the rows of the grid or of the query's buffer into a DB-2 table, one statement per row.
 * The button handler opens the target, wraps the rows in a GridSource and calls sqlTransferInsert,
 * which reads the first row, builds the statement parts, writes row by row and logs the totals.
 * Values travel as bound parameters or as SQL text, as OptSqlFeldInhalte says. FirstRowRead leaves
 * the source on its first row, so InsertRows writes before it advances. The target connection is
 * fetched through TargetDb at each use, since message processing may close it.
 */
#include "tasks/data/scripts/Transfer.h"

#include <cctype>
#include <optional>

#include "foundation/NumberFormat.h"
#include "foundation/sql/SqlLiterals.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "platform/EventPump.h"
#include "platform/Text.h"
#include "tasks/data/import/DataOpsCommon.h"
#include "tasks/data/GridData.h"
#include "tasks/data/sql/DataSetHelpers.h"
#include "tasks/data/sql/SqlValueForms.h"
#include "tasks/data/scripts/TransferTarget.h"

namespace kv {

namespace {

class GridSource : public TransferSource {
 public:
  // Holds the grid by reference, so the GridData must outlive the source; the column descriptions
  // are copied once.
  explicit GridSource(const GridData& grid) : grid_(grid) {
    for (const GridColumn& c : grid.Columns()) columns_.push_back(c.Field);
  }
  const std::vector<DbColumn>& Columns() const override { return columns_; }
  std::int64_t PlannedRows() const override { return static_cast<std::int64_t>(grid_.RowCount()); }
  // Never returns an error itself. A read failure has to be asked of the grid's ReadError, as the
  // button handler does after the transfer.
  Result<bool> Next() override {
    ++row_;
    return static_cast<std::size_t>(row_) < grid_.RowCount();
  }
  const DbValue& Value(std::size_t column) const override {
    return grid_.Value(static_cast<std::size_t>(row_), column);
  }

 private:
  const GridData& grid_;
  std::vector<DbColumn> columns_;
  // Stands before the first row, so Next must have returned true before Value is called.
  long long row_ = -1;
};

// In the dialect's identifier quotes with inner ones doubled, unless the name brings
// its own quotes. MySQL reads double quotes as a string, so its names go in backticks.
std::string Quoted(const std::string& name, int dialect) {
  const char mark = dialect == kSqlDialectMySql ? '`' : '"';
  if (name.rfind(mark, 0) == 0) return name;
  // Doubling keeps an inner mark part of the name: on Firebird a"b becomes "a""b".
  std::string out(1, mark);
  for (char c : name) out += c == mark ? std::string(2, mark) : std::string(1, c);
  return out + mark;
}

std::vector<std::string> SplitAt(const std::string& text, char sep) {
  // Starting with one part means an empty text gives one empty entry, and "ID,,NAME" gives three;
  // MatchColumns skips the blank ones.
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// The key columns of MATCHING named like the columns themselves.
std::string MatchColumns(const std::string& match, CheckState names, int dialect) {
  std::string matchList;
  for (const std::string& key : SplitAt(match, ','))
    if (!Trim(key).empty()) matchList += (matchList.empty() ? "" : ",") + TransferColumnName(key, names, dialect);
  return matchList;
}

// The column list of the statement, each name quoted by the state of OptSqlFeldNamen.
std::string ColumnList(const std::vector<DbColumn>& cols, CheckState names, int dialect) {
  std::string list;
  for (std::size_t c = 0; c < cols.size(); ++c) {
    const std::string col = TransferColumnName(cols[c].Name, names, dialect);
    list += (c ? "," : "") + col;
    DebugTrace("A" + std::to_string(c) + ": " + cols[c].Name);
    DebugTrace("B" + std::to_string(c) + ": " + col);
  }
  return list;
}

// The statement up to its values: the table is the option's text, quoted, so that it
// cannot change the statement.
std::string InsertHead(const std::string& quotedTable, bool matching, const std::string& columnList) {
  std::string head = (matching ? "UPDATE OR INSERT INTO " : "INSERT INTO ") + quotedTable + "(" + columnList + ")VALUES(";
  DebugTrace("C: " + head);
  return head;
}

// The log prefix of the target's kind.
std::string TransferPrefix(DbKind kind) {
  switch (kind) {
    case DbKind::MsSql: return "MS-SQL-Transfer : ";
    case DbKind::MySql: return "MY-SQL-Transfer : ";
    case DbKind::Firebird: break;
  }
  return "FB-SQL-Transfer : ";
}

}  // namespace

// On Firebird the field Kunde becomes "Kunde" when unchecked, KUNDE when checked and "KUNDE" when
// grayed. Surrounding blanks are trimmed in each case.
std::string TransferColumnName(const std::string& field, CheckState names, int dialect) {
  const std::string t = Trim(field);
  switch (names) {
    case CheckState::Unchecked: return Quoted(t, dialect);
    case CheckState::Checked: {
      std::string out;
      for (char c : AnsiUpperCase(t))
        if (c != '"') out += c;
      // Unquoted only a plain name: anything else would change the statement.
      bool plain = !out.empty() && !std::isdigit(static_cast<unsigned char>(out[0]));
      // A blank or another special character, a leading digit or an empty name forces the quotes:
      // Order Nr becomes "ORDER NR", while ORDER_NR stays bare.
      for (char c : out) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$');
      return plain ? out : Quoted(out, dialect);
    }
    case CheckState::Grayed: return Quoted(AnsiUpperCase(t), dialect);
  }
  return Quoted(t, dialect);
}

void DataTransfer::SqlScriptTransferPropertiesButtonClick() {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  if (run.Flags().kvnBreak) return;
  const std::string table = ExpandData(tasks_, run.O("SqlTableName").Text());
  const DbKind targetKind = KindOf(run, 2);
  const bool odbcTarget = targetKind != DbKind::Firebird;
  log.Prefix = TransferPrefix(targetKind);
  SqlLog::TaskScope task(log);
  DataConnections& con = tasks_.Connections();
  con.StatementCounter = 0;
  const bool targetOpen = odbcTarget ? con.OdbcOpen(2) : con.FirebirdOpen(2);
  if (!targetOpen) con.sqlConnectExecute2(false);
  // Asked again because the attempt to connect may have failed; then no row is read.
  if (odbcTarget ? con.OdbcOpen(2) : con.FirebirdOpen(2)) {
    const bool fromGrid = run.O("OptSqlAnzeige").Checked();
    const bool msSource = KindOf(run, 1) != DbKind::Firebird;
    // The number tells target and row origin apart: a Firebird target gives 101 from the grid, 102
    // from a Firebird query and 103 from another source; an ODBC target gives 104, 105 and 106.
    const int number = (odbcTarget ? 104 : 101) + (fromGrid ? 0 : msSource ? 2 : 1);
    bool ok = false;
    // The rows of the one execution the query step counted: what the grid shows, or
    // without the display the query's own buffer (its rows beyond the first in the
    // spool file). The query never runs a second time.
    const GridData grid = fromGrid ? GridData(tasks_.Grid(), cds_) : GridData(tasks_.Grid().QueryRows);
    GridSource source(grid);
    ok = sqlTransferInsert(table, run.O("OptSqlImpDecimalPoint").Checked(), source, odbcTarget ? 2 : 1);
    // Rows that could not be read would otherwise pass as a short but successful transfer, so a
    // read error makes the whole result fail.
    if (!grid.ReadError().empty()) {
      log.SqlError(grid.ReadError());
      ok = false;
    }
    if (!ok) log.SqlError("mit Fehler #" + std::to_string(number) + " beendet");
  }
  // The state is tested afresh, as the connection may have been closed while the rows were
  // written.
  if (odbcTarget ? con.OdbcOpen(2) : con.FirebirdOpen(2)) con.sqlConnectExecute2(false);
}

bool DataTransfer::sqlTransferInsert(const std::string& table, bool decimalPoint, TransferSource& source,
                                     int target) {
  (void)decimalPoint;  // kept with the job; the statements do not depend on it
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  SqlLog::TaskScope task(log);
  const int dialect = target == 1 ? kSqlDialectFirebird : DialectOf(KindOf(run, 2));
  TransferCounts counts;
  counts.planned = source.PlannedRows();
  bool result = false;
  // Filled only for bound values on a MySQL target whose strict mode was set; empty means there is
  // nothing to restore.
  std::optional<std::string> sessionMode;  // a MySQL target's own mode, while it is strict
  if (FirstRowRead(table, source, target)) {
    const std::vector<DbColumn>& cols = source.Columns();
    log.SqlPanelInfo(std::to_string(cols.size()) + " Datenfelder");
    InsertStatements statements = Statements(table, cols, dialect);
    if (statements.literal) sessionMode = PrepareBinding(statements, cols.size(), target);
    if (counts.planned >= 0) log.SqlPanelInfo(FormatInt64(0, counts.planned) + " Datenzeilen");
    result = InsertRows(statements, source, target, counts);
    // A source that could not announce its row count gets the number read as its plan, so the
    // summary shows a real figure instead of -1.
    if (counts.planned < 0) counts.planned = counts.read;
  }
  // Runs after the rows whether or not some failed, because the mode belongs to the session and
  // would outlast the transfer. If the connection is gone there is no session left to reset.
  if (sessionMode)
    if (DbConnection* db = TargetDb(target))
      if (Status back = LeaveStrictMode(*db, *sessionMode); !back.ok())
        log.SqlErrorLine("Modus der Sitzung nicht zurückgesetzt: " + back.text);
  // Still negative only when FirstRowRead refused a source of unknown size.
  if (counts.planned < 0) counts.planned = 0;
  log.SqlSummaryInfo(" Datensätze-Soll:" + std::to_string(counts.planned) + " OK:" + std::to_string(counts.okRows) +
                     " Fehler:" + std::to_string(counts.errors));
  return result;
}

// On success the source stands on its first row and the target was found connected; PrepareBinding
// relies on the latter.
bool DataTransfer::FirstRowRead(const std::string& table, TransferSource& source, int target) {
  SqlLog& log = tasks_.Log();
  if (IsBlank(table)) {
    log.SqlError("keine Tabelle im Feld Daten - Import - Tabellenname angegeben");
    return false;
  }
  Result<bool> first = source.Next();
  if (!first.ok()) {
    log.SqlError(first.status().text);
    return false;
  }
  // An empty source and a missing target connection end with the same message.
  if (!*first || !TargetDb(target)) {
    log.SqlError("keine Daten vorhanden");
    return false;
  }
  return true;
}

// With checked names, columns ID and NAME and MATCHING on ID, head is UPDATE OR INSERT INTO
// table(ID,NAME)VALUES( and tail is MATCHING(ID) with a blank in front. The closing bracket of the
// values belongs to neither, so whoever joins the two must add it.
DataTransfer::InsertStatements DataTransfer::Statements(const std::string& table, const std::vector<DbColumn>& cols,
                                                        int dialect) {
  RunContext& run = tasks_.Run();
  InsertStatements s;
  s.dialect = dialect;
  const std::string match = Trim(run.O("OptSqlMatchNamen").Text());
  const CheckState names = run.O("OptSqlFeldNamen").State();
  const std::string matchList = MatchColumns(match, names, dialect);
  s.literal = run.O("OptSqlFeldInhalte").Checked();
  s.quotedTable = QuotedTable(table, dialect);
  s.columnList = ColumnList(cols, names, dialect);
  s.head = InsertHead(s.quotedTable, !match.empty(), s.columnList);
  s.tail = match.empty() ? std::string() : " MATCHING(" + matchList + ")";
  // Typed values are bound to markers: each arrives in its own type, however long,
  // whatever bytes it holds; what its column cannot hold unchanged fails its row.
  s.bound = s.head;
  // One marker per source column, in the order of columnList; WriteRow fills params in that same
  // order.
  for (std::size_t c = 0; c < cols.size(); ++c) s.bound += c ? ",?" : "?";
  s.bound += ")" + s.tail;
  return s;
}

std::optional<std::string> DataTransfer::PrepareBinding(InsertStatements& s, std::size_t columns, int target) {
  std::optional<std::string> sessionMode;
  if (s.dialect == kSqlDialectMySql) {
    // A refusal is logged and the transfer goes on in the session's present mode, with nothing to
    // set back.
    auto mode = EnterStrictMode(*TargetDb(target));
    if (mode.ok())
      sessionMode = *mode;
    else
      tasks_.Log().SqlErrorLine("strenger Modus nicht gesetzt: " + mode.status().text);
  }
  s.targetCols = DescribeTarget(*TargetDb(target), s.quotedTable, s.columnList);
  // The check in WriteRow pairs columns by index, so a description of another length is useless.
  // Emptied, it turns the check off and leaves the decision to the database.
  if (s.targetCols.size() != columns) s.targetCols.clear();
  return sessionMode;
}

// Expects the source on its first row. A halt ends the loop without counting as a failure, so the
// result stays true if no row failed before it.
bool DataTransfer::InsertRows(const InsertStatements& s, TransferSource& source, int target, TransferCounts& counts) {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  DataConnections& con = tasks_.Connections();
  const ErrorLimits limits = run.CurrentErrorLimits();
  bool ok = true;
  bool stop = false;
  std::string note = " F:0";
  DbParams params;
  for (bool more = true; more && !stop;) {
    ++counts.read;
    const Status st = WriteRow(s, source, target, params);
    if (st.ok()) {
      ++counts.okRows;
      con.IBScript1Statement();
    } else {
      // The text is rebuilt from the source's current row, so a failed row must be reported before
      // Next moves on.
      const std::string shown = s.literal ? LoggedStatement(s.head, s.tail, params, s.dialect)
                                          : RowStatement(s.head, s.tail, source, s.dialect);
      ReportFailedRow(shown, Status::Error(st.code, "Zeile " + std::to_string(counts.read) + ": " + st.text), target);
      ok = false;
      ++counts.errors;
      note = " F:" + std::to_string(counts.errors);
      // Both limits against this transfer's own failed rows, not the run's counters.
      if (limits.Reached(counts.errors, counts.errors).any()) stop = true;
    }
    Result<bool> next = source.Next();
    if (!next.ok()) {
      log.SqlError(next.status().text);
      ok = false;
      // A read error counts as an error although no row was written: after five good rows the
      // summary shows OK:5 and Fehler:1.
      ++counts.errors;
      break;
    }
    more = *next;
    // Counts written rows only, so the display also refreshes on each failed row while okRows
    // stands at 0, 100 or another multiple.
    if (counts.okRows % 100 == 0) {
      run.Session().SetProgressCaption(FormatInt64(0, counts.planned >= 0 ? counts.planned : counts.read) + ":" +
                                       std::to_string(counts.okRows) + note);
      ProcessMessages();
    }
    // Tested after the messages were processed, so a halt requested there takes effect before the
    // next row.
    if (run.HaltRequested()) {
      log.SqlHaltLine();
      stop = true;
    }
  }
  return ok;
}

Status DataTransfer::WriteRow(const InsertStatements& s, TransferSource& source, int target, DbParams& params) {
  if (!s.literal) return ExecuteRow(RowStatement(s.head, s.tail, source, s.dialect), {}, target);
  const std::vector<DbColumn>& cols = source.Columns();
  params.resize(cols.size());
  // Filled before the check so that LoggedStatement can show the values of a refused row too.
  for (std::size_t c = 0; c < cols.size(); ++c) params[c] = source.Value(c);
  Status st;
  // The first refused column ends the check and the row is never sent; its status names the column
  // for the log.
  for (std::size_t c = 0; c < s.targetCols.size() && st.ok(); ++c)
    if (const std::string refused = ColumnRefusal(params[c], s.targetCols[c], s.dialect); !refused.empty())
      st = Status::Error(-1, "Spalte " + cols[c].Name + ": " + refused);
  if (st.ok()) st = ExecuteRow(s.bound, params, target);
  return st;
}

std::string DataTransfer::RowStatement(const std::string& head, const std::string& tail, TransferSource& source,
                                       int dialect) {
  // Ready SQL from the source (contents not quoted): a text is pasted as it is and has
  // its value forms expanded where it writes them; a typed value goes as its literal.
  std::string sql = head;
  for (std::size_t c = 0; c < source.Columns().size(); ++c)
    sql += (c ? "," : "") + ExpandSqlValueForms(SqlFieldLiteral(source.Value(c), false, dialect), dialect);
  return sql + ")" + tail;
}

std::string DataTransfer::LoggedStatement(const std::string& head, const std::string& tail, const DbParams& values,
                                          int dialect) {
  std::string sql = head;
  for (std::size_t c = 0; c < values.size(); ++c) sql += (c ? "," : "") + SqlFieldLiteral(values[c], true, dialect);
  return sql + ")" + tail;
}

DbConnection* DataTransfer::TargetDb(int target) {
  DataConnections& con = tasks_.Connections();
  return target == 1 ? con.Firebird(2) : con.Odbc(2);
}

Status DataTransfer::ExecuteRow(const std::string& sql, const DbParams& params, int target) {
  // This status stands if TargetDb returns nothing.
  Status st = Status::Error(-1, "die Verbindung wurde getrennt");
  // Must come before the connection is fetched: a pointer taken earlier could be stale once a
  // message has closed it.
  if (target == 1) ProcessMessages();
  if (DbConnection* db = TargetDb(target)) {
    auto r = db->Execute(sql, params);
    // On Firebird a failed commit fails the row, though the statement itself succeeded. On the
    // ODBC side the executed statement decides alone.
    st = !r.ok() ? r.status() : target == 1 ? db->Commit() : Status::Ok();
  }
  return st;
}

// Firebird needs the rollback even for a single row, to end what the failed statement or commit
// left open before the next row starts. The ODBC branch only logs, putting the statement in a
// comment after the error.
void DataTransfer::ReportFailedRow(const std::string& sql, const Status& st, int target) {
  SqlLog& log = tasks_.Log();
  if (target == 1) {
    log.SqlLogRaw(sql + ";");
    log.SqlError(st.text);
    // The line says what happened: a rollback that failed is reported instead.
    DbConnection* db = TargetDb(target);
    const Status back = db ? db->Rollback() : Status::Error(-1, "die Verbindung wurde getrennt");
    if (back.ok())
      log.SqlPanelInfo("CON2:ROLLBACK");
    else
      log.SqlErrorLine("ROLLBACK: " + back.text);
  } else {
    log.SqlError(st.text);
    log.SqlLogRaw("Statement:/*" + sql + ";*/");
  }
}

}  // namespace kv
