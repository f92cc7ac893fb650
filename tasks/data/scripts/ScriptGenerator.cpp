/*
 * Writes sample SQL statements for the target table of an import and puts them into the session's
 * statement as a row block. The button handler queries one row to learn the columns, hands them to
 * the Gen functions, which only build text, and frames the result with a comment header. For
 * EXECUTE BLOCK it also takes variables from the Firebird catalogue and assignments from the
 * AssignPairs callback. The names follow the forms that the row block functions later look for, so
 * prefixes and tags must agree with them.
 */
#include "tasks/data/scripts/ScriptGenerator.h"

#include "foundation/CheckListHelpers.h"
#include "foundation/sql/SqlLiterals.h"
#include "foundation/TextUtils.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "tasks/data/import/DataOpsCommon.h"
#include "tasks/data/sql/DataSetHelpers.h"

namespace kv {

namespace {

const char* const kBr = "\r\n";

std::string Dashes() { return std::string(50, '-'); }

// A Float column is wrapped in x_euro unless the import data already has a decimal point: PRICE
// with prefix "XZ_" gives "x_euro(:XZ_PRICE)", otherwise ":XZ_PRICE".
std::string ValueForm(const TargetColumn& c, const std::string& prefix, bool decimalPoint) {
  if (!decimalPoint && c.Float) return "x_euro(:" + prefix + c.Name + ")";
  return ":" + prefix + c.Name;
}

// Items joined by ",", with a line break and four blanks before every every-th item.
std::string ListWithBreaks(const std::vector<std::string>& items, std::size_t every, const char* indent = "    ") {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ",";
    if (i > 0 && (i + 1) % every == 0) out += std::string(kBr) + indent;
    out += items[i];
  }
  return out;
}

}  // namespace

// Both lists are filled in one pass and broken at the same interval, so a name and its value have
// the same place in the two lists.
std::string GenInsert(const std::string& table, const std::vector<TargetColumn>& columns, const std::string& prefix,
                      bool decimalPoint, int dialect) {
  std::vector<std::string> names, values;
  for (const TargetColumn& c : columns) {
    names.push_back(QuoteIdentifier(c.Name, dialect));
    values.push_back(ValueForm(c, prefix, decimalPoint));
  }
  return "  INSERT INTO " + QuotedTable(table, dialect) + " " + kBr + "   (" + ListWithBreaks(names, 10) + ")" + kBr +
         "   VALUES " + kBr + "   (" + ListWithBreaks(values, 10) + ");";
}

std::string GenUpdate(const std::string& table, const std::vector<TargetColumn>& columns, bool decimalPoint,
                      int dialect) {
  std::vector<std::string> pairs;
  for (const TargetColumn& c : columns)
    pairs.push_back(QuoteIdentifier(c.Name, dialect) + "=" + ValueForm(c, "", decimalPoint));
  std::string out = "  UPDATE " + QuotedTable(table, dialect) + kBr + "   SET " + kBr + "    " + ListWithBreaks(pairs, 6);
  // The first column of the table serves as the key in WHERE and is also part of SET. Without
  // columns there is no first one to read, so the clause is left out.
  if (!columns.empty())
    out += std::string(kBr) + "  WHERE " + QuoteIdentifier(columns[0].Name, dialect) + "=" +
           ValueForm(columns[0], "", decimalPoint);
  return out;
}

std::string GenSelectInto(const std::string& table, const std::vector<TargetColumn>& columns, int dialect) {
  std::vector<std::string> names, targets;
  for (const TargetColumn& c : columns) {
    names.push_back(QuoteIdentifier(c.Name, dialect));
    targets.push_back(":" + c.Name);
  }
  // "ID = 0" is a condition for the user to replace, as its "-- ?" says. That comment runs to the
  // end of its line, so the break after it must stay or INTO would be commented out.
  return std::string("  SELECT ") + kBr + "   " + ListWithBreaks(names, 10) + kBr + "    FROM " +
         QuotedTable(table, dialect) + kBr + "   WHERE ID = 0 -- ? " + kBr + "   INTO " + kBr + "   " +
         ListWithBreaks(targets, 10) + ";";
}

std::string ScriptGenerator::Frame(const std::string& statement) {
  // Every header line begins with dashes and is therefore an SQL comment, so the framed text still
  // runs as a statement.
  return std::string(kBr) + Dashes() + kBr + "-- Erstellt von Karveno am " + DateTimeToStr(Now()) + " --" + kBr +
         "-- Auftrag : " + CheckListGetSelected(tasks_.Run().Session().JobList) + kBr + Dashes() + kBr + statement;
}

void ScriptGenerator::sqlImpGenInsertPropertiesButtonClick(GeneratedScript kind) {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  log.Prefix = "SQL-Script generieren : ";
  SqlLog::TaskScope task(log);
  // Placeholders are expanded before the test, so a name that expands to nothing or to blanks is
  // also reported as missing.
  const std::string table = Trim(ExpandData(tasks_, run.O("SqlTableName").Text()));
  if (table.empty()) {
    log.SqlPanelInfo("Es ist keine Tabelle in Daten - Import - Tabellenname eingetragen");
    return;
  }
  DataConnections& con = tasks_.Connections();
  const DbKind dbKind = KindOf(run, 1);
  const bool firebird = dbKind == DbKind::Firebird;
  // A connection is opened only when none is open. Success is judged by the pointer fetched
  // afterwards, not here, so the fetch must follow this line.
  if (firebird ? !con.FirebirdOpen(1) : !con.OdbcOpen(1)) con.sqlConnectExecute1(false);
  con.StatementCounter = 0;
  DbConnection* db = firebird ? con.Firebird(1) : con.Odbc(1);
  if (!db) return;
  const char* labels[4] = {"INSERT INTO ", "UPDATE ", "EXECUTE BLOCK WITH ", "SELECT INTO FROM "};
  // Past this point both kinds imply Firebird, which the catalogue calls of the ExecuteBlock case
  // rely on.
  if (!firebird && (kind == GeneratedScript::ExecuteBlock || kind == GeneratedScript::SelectInto)) {
    log.SqlPanelInfo("EXECUTE BLOCK / SELECT INTO wird in MS-SQL nicht unterstützt.");
    return;
  }
  // The enumerator's value is the index: the order of labels must follow that of GeneratedScript,
  // and a new kind needs an entry.
  log.SqlPanelInfo(labels[static_cast<int>(kind)] + table);
  const int dialect = DialectOf(dbKind);
  // One row is enough to learn the columns and whether the table has data; each server has its own
  // way to limit the rows.
  const std::string probe = firebird ? "SELECT * FROM " + QuotedTable(table, dialect) + " ROWS 1"
                            : dbKind == DbKind::MsSql ? "SELECT TOP 1 * FROM " + QuotedTable(table, dialect)
                                                      : "SELECT * FROM " + QuotedTable(table, dialect) + " LIMIT 1";
  auto r = db->Query(probe);
  if (!r.ok()) {
    log.SqlError(r.status().text);
    return;
  }
  std::vector<TargetColumn> columns;
  for (const DbColumn& c : (*r)->Columns()) columns.push_back({c.Name, IsFloatFieldType(c.Type)});
  auto first = (*r)->Next();
  // Kept before the loop below, which overwrites first while reading the result to its end.
  const bool hasRow = first.ok() && *first;
  while (first.ok() && *first) first = (*r)->Next();
  // The result is released before the commit, so no open query remains on the connection when the
  // transaction ends. The columns were copied out above.
  r->reset();
  if (firebird) (void)db->Commit();
  log.SqlPanelInfo("Zieltabelle " + table + (hasRow ? " enthält schon Daten" : " enthält noch keine Daten"));
  const bool decimalPoint = run.O("OptSqlImpDecimalPoint").Checked();
  std::string text;
  switch (kind) {
    case GeneratedScript::Insert: text = Frame(GenInsert(table, columns, "", decimalPoint, dialect)) + kBr; break;
    case GeneratedScript::Update: text = Frame(GenUpdate(table, columns, decimalPoint, dialect)) + kBr; break;
    case GeneratedScript::SelectInto: text = Frame(GenSelectInto(table, columns, dialect)) + kBr; break;
    case GeneratedScript::ExecuteBlock: {
      StringList declarations, targets;
      const std::string upper = AnsiUpperCase(table);
      if (!tasks_.FbDeclareVariables(upper, "XZ_", declarations) || !tasks_.FbFieldNameList(upper, "XZ_", "", targets)) {
        log.SqlError("RDB$ Felder nicht zu ermitteln");
        return;
      }
      // The catalogue names a 64-bit integer INT64, which a declaration does not accept.
      for (int i = 0; i < declarations.Count(); ++i)
        if (const std::string& d = declarations[i]; d.size() > 7 && d.compare(d.size() - 7, 7, " INT64;") == 0)
          declarations[i] = ReplaceTail(7, d, " BIGINT;");
      // Sorting brings equal declarations together, so comparing with the last one kept is enough
      // to remove duplicates. A variable declared twice would make the block fail.
      declarations.Sort();
      StringList unique;
      for (int i = 0; i < declarations.Count(); ++i)
        if (unique.Count() == 0 || unique[unique.Count() - 1] != declarations[i]) unique.Add(declarations[i]);
      StringList sources;
      // XQ_ names are the import fields. BlockParameterPrefix picks this prefix when it occurs, so
      // the row's values go to them and the XZ_ names remain variables.
      for (const ImportField& f : cds_.Fields()) sources.Add("XQ_" + f.Column.Name);
      std::vector<std::pair<std::string, std::string>> pairs;
      // The callback may be unset. Then, or when it returns no pairs, the block is still written,
      // only without assignments.
      if (targets.Count() > 0 && sources.Count() > 0 && AssignPairs) pairs = AssignPairs(targets, sources);
      std::string decl = Dashes() + kBr + "-- Zielfelder --" + kBr + Dashes() + kBr;
      for (int i = 0; i < unique.Count(); ++i) decl += unique[i] + kBr;
      if (!cds_.Fields().empty()) {
        decl += Dashes() + kBr + "-- Quellfelder --" + kBr + Dashes() + kBr;
        for (const ImportField& f : cds_.Fields()) decl += "DECLARE VARIABLE XQ_" + f.Column.Name + " VARCHAR(1024);" + kBr;
      }
      std::string assign;
      if (!pairs.empty()) {
        StringList lines;
        for (const auto& [t, src] : pairs) lines.Add("  " + t + " = " + src + ";");
        // Lining up the equals signs needs all lines at once, so they are collected in a list
        // before being joined.
        AlignListAt(lines, "=", " ");
        assign = Dashes() + kBr + "-- Zuordnungen --" + kBr + Dashes() + kBr;
        for (int i = 0; i < lines.Count(); ++i) assign += lines[i] + kBr;
        assign += Dashes() + kBr;
      }
      // Declarations must stand between AS and BEGIN, and BlockBodyStart takes the first "begin"
      // as the start of the template. The assignments come before the INSERT because it reads the
      // XZ_ variables they set.
      text = Frame(std::string("EXECUTE BLOCK") + kBr + "AS" + kBr + decl + "BEGIN" + kBr + assign +
                   GenInsert(table, columns, "XZ_", decimalPoint, dialect) + kBr + "END" + kBr);
      break;
    }
  }
  // All four kinds are wrapped in the tags that FindBlockText searches for without regard to case,
  // so plain INSERT and UPDATE texts also run once per row.
  InsertIntoStatement(run.Session(), "<kvnBlock>" + text + "</kvnBlock>" + kBr);
  log.SqlPanelInfo(std::to_string(columns.size()) + " Felder verarbeitet.");
}

}  // namespace kv
