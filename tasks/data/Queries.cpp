// The queries of the data page: the query with its control columns and the query per
// line with its buffer, both opened on the query worker.
#include "engine/MemoText.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumberFormat.h"
#include "foundation/sql/SqlLiterals.h"
#include "foundation/Trace.h"
#include "platform/Text.h"
#include "tasks/data/DataTasks.h"
#include "tasks/data/QueryThread.h"
#include "tasks/data/SqlRunText.h"

namespace kv {

namespace {

std::string OneLine(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i] == '\n' || text[i] == '\r' ? '/' : text[i]);
  }
  return out;
}

bool IsBlank(const std::string& s) { return Trim(s).empty(); }

// Where the lines of the text begin and end: split at LF, a CR before it left out; the
// last line also when it is empty.
std::vector<std::pair<std::size_t, std::size_t>> Lines(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    if (end > start && text[end - 1] == '\r') --end;
    out.emplace_back(start, end);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

const char* QueryPrefix(DbKind kind) {
  switch (kind) {
    case DbKind::MsSql: return "MS-SQL-Abfrage : ";
    case DbKind::MySql: return "Maria-SQL-Abfrage : ";
    case DbKind::Firebird: break;
  }
  return "FB-SQL-Abfrage : ";
}

// Marks a query operation as running for its whole length.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

std::string ControlColumnWord(std::string_view columnName) {
  const std::size_t open = columnName.find('{');
  if (open == std::string_view::npos) return {};
  const std::size_t close = columnName.find('}', open + 1);
  if (close == std::string_view::npos) return {};
  const std::string word = AsciiUpperCase(columnName.substr(open + 1, close - open - 1));
  return word == "HALT" || word == "OK" || word == "INFO" ? word : std::string();
}

DataTasks::QueryRun DataTasks::RunOnWorker(DbConnection& db, const std::string& sql,
                                           const std::function<Status(DbResult&)>& consume) {
  QueryThread worker(db, sql, consume);
  worker.Start();
  if (worker.Wait(run_) == QueryThread::WaitEnd::Halted) {
    worker.CancelAndJoin();
    AfterHalt();
    return {QueryEnd::Halted, Status::Ok()};
  }
  Status failure = worker.Finish();
  const QueryEnd end = failure ? QueryEnd::Done : QueryEnd::Failed;
  return {end, std::move(failure)};
}

void DataTasks::AfterHalt() {
  // The halt action may have closed the connections itself: a closed one stays closed.
  if (KindOf(run_, 1) == DbKind::Firebird && connections_.FirebirdOpen(1))
    connections_.sqlConnectExecute1(false);
}

void DataTasks::EvaluateControlColumns(const RowBuffer& rows) {
  const auto& columns = rows.Columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string word = ControlColumnWord(columns[i].Name);
    if (word.empty()) continue;
    std::string value;
    if (!rows.Rows().empty()) {
      value = DbValueText(rows.Rows().front()[i]);
    } else {
      value = "\r\nibq1.fieldcount=" + std::to_string(columns.size()) + "\r\nibq1.field" + std::to_string(i) + "=" +
              columns[i].Name + "\r\nDas Ergebnis hat keine Zeile";
    }
    if (word == "INFO") {
      log_.SqlSummaryInfo("Ergebnis {" + word + "} = " + value);
      continue;
    }
    const bool stop = run_.O("APF").Checked() && value == (word == "HALT" ? "1" : "0");
    if (stop) {
      run_.Flags().kvnBreak = true;
      run_.Flags().JobHalted = true;
    }
    log_.SqlSummaryInfo("Ergebnis {" + word + "} = " + value +
                        (stop ? " , Auftrag wird angehalten" : " , Auftrag wird fortgesetzt"));
  }
}

void DataTasks::BindGrid(ResultGrid::Source source, std::int64_t rowCount) {
  grid_.Bound = source;
  grid_.FitColumns = rowCount < 100;
  if (OnGridChanged) OnGridChanged();
}

bool DataTasks::BeginQuery(bool firebird, std::string& statement) {
  statement = StatementText();
  if (IsBlank(statement)) {
    log_.SqlError("kein Statement vorhanden");
    return false;
  }
  connections_.StatementCounter = 0;
  if (firebird ? !connections_.FirebirdOpen(1) : !connections_.OdbcOpen(1)) connections_.sqlConnectExecute1(false);
  grid_.Detach();
  if (OnGridChanged) OnGridChanged();
  return true;
}

bool DataTasks::CleanStatement(const std::string& statement, bool commentsFirst, SqlSource& sql) {
  // Firebird strips the comments before the expansion, the ODBC kinds after it.
  sql = ExpandSql(*this, statement, commentsFirst ? CommentsOut::BeforeExpansion : CommentsOut::AfterExpansion);
  CurrentSql = sql.Open();
  DebugTrace("Statement vorher :\r\n" + statement);
  DebugTrace("Statement nachher:\r\n" + CurrentSql);
  if (!IsBlank(CurrentSql)) return true;
  log_.SqlError("ungültiger Kommentar im Statement");
  return false;
}

void DataTasks::WithQuery(const std::function<void(DbKind kind, const std::string& statement, bool show)>& query) {
  // A query whose wait lets a second one start (a click, a timer) would share the
  // connection with the running worker: nothing happens while one runs.
  if (run_.Flags().kvnBreak || busy_) return;
  BusyScope busy(busy_);
  const DbKind kind = KindOf(run_, 1);
  SqlLog::PrefixScope prefix(log_, QueryPrefix(kind));
  SqlLog::TaskScope frame(log_);
  const bool firebird = kind == DbKind::Firebird;
  std::string statement;
  if (!BeginQuery(firebird, statement)) return;
  query(kind, statement, run_.O("OptSqlAnzeige").Checked());
}

void DataTasks::sqlSelectPropertiesButtonClick() {
  WithQuery([this](DbKind kind, const std::string& statement, bool show) { SelectQuery(kind, statement, show); });
}

void DataTasks::SelectQuery(DbKind kind, const std::string& statement, bool show) {
  const bool firebird = kind == DbKind::Firebird;
  DbConnection* db = firebird ? connections_.Firebird(1) : connections_.Odbc(1);
  if (!db) return;  // the toggle has reported why

  SqlSource sql;
  if (!CleanStatement(statement, firebird, sql)) return;
  SqlBuild how;
  how.dialect = DialectOf(kind);
  BuiltSql placed;
  if (!BuildForRun(*this, sql, 0, sql.Text().size(), how, placed)) return;
  CurrentSql = placed.text;
  CursorHourglass();
  // The grid keeps its window of rows in memory, without the display only the first row
  // (the control columns read it); the rest goes to the buffer's spool file, so that the
  // export and the transfer read every row of this one execution.
  RowBuffer& rows = grid_.QueryRows;
  rows = RowBuffer(show ? kGridWindowRows : 1);
  const QueryRun query = RunOnWorker(*db, CurrentSql, [&rows](DbResult& r) {
    rows.Define(r.Columns());
    for (;;) {
      auto more = r.Next();
      if (!more) return more.status();
      if (!*more) return Status::Ok();
      std::vector<DbValue> row;
      row.reserve(r.Columns().size());
      for (std::size_t i = 0; i < r.Columns().size(); ++i) row.push_back(r.Value(i));
      Status st = rows.Append(std::move(row));
      if (!st.ok()) return st;
    }
  });
  if (query.end == QueryEnd::Failed) {
    if (!firebird) log_.SqlErrorLine("Statement : \r\n" + CurrentSql + "\r\n");
    log_.SqlError(OneLine(query.failure.text));
  } else if (query.end == QueryEnd::Done) {
    connections_.MarkQueryOpen(1, true);
    if (firebird) EvaluateControlColumns(rows);
    if (show) {
      log_.SqlSummaryInfo("Zeilen : " + std::to_string(rows.RowCount()) + " einlesen");
      BindGrid(ResultGrid::Source::Query, rows.RowCount());
    }
  }
  log_.SqlSummaryInfo("Zeilen : " + FormatInt64(0, rows.RowCount()) + " eingelesen");
}

void DataTasks::SqlSelectZeilenPropertiesButtonClick() {
  WithQuery([this](DbKind kind, const std::string& statement, bool show) { LineQuery(kind, statement, show); });
}

void DataTasks::LineQuery(DbKind kind, const std::string& statement, bool show) {
  std::int64_t sum = 0;
  if (kind != DbKind::Firebird) {
    if (connections_.OdbcOpen(1)) log_.SqlError("die Funktion steht nur unter FireBird zur Verfügung");
    return;
  }
  DbConnection* db = connections_.Firebird(1);
  if (!db) return;
  SqlSource sql;
  if (!CleanStatement(statement, true, sql)) return;
  CursorHourglass();
  grid_.LineRows.Clear();
  // Every line is a query of its own: its values are placed as that line reads.
  const auto lines = Lines(sql.Text());
  SqlBuild how;
  how.dialect = kSqlDialectFirebird;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const bool first = n == 0;
    std::string errors;
    BuiltSql built;
    if (!BuildForRun(*this, sql, lines[n].first, lines[n].second, how, built)) continue;
    const std::string& line = built.text;
    std::int64_t posted = 0, read = 0;
    RowBuffer& buffer = grid_.LineRows;
    const QueryRun query = RunOnWorker(*db, line, [&](DbResult& r) {
      if (first) buffer.Define(r.Columns());
      posted = AppendRows(r, buffer, 0, 0, errors, read);
      return Status::Ok();
    });
    if (query.end == QueryEnd::Halted) break;
    if (query.end == QueryEnd::Failed) {
      log_.SqlError(OneLine(query.failure.text));
      continue;
    }
    if (posted < 0) {
      log_.SqlError(OneLine(errors));
      // Rows of a later line that do not fit the buffer end the operation.
      if (!first || !buffer.Defined()) return;
    }
    sum += read;
    log_.SqlSummaryInfo("Scriptzeile = " + std::to_string(n + 1) + " / Ergebnis = " + std::to_string(read) +
                        " Summe = " + std::to_string(sum));
    if (show) BindGrid(ResultGrid::Source::LineBuffer, buffer.RowCount());
  }
  log_.SqlSummaryInfo("Scriptzeilen = " + std::to_string(lines.size()) + " / Ergebnisse = " + std::to_string(sum) +
                      " ");
}

}  // namespace kv
