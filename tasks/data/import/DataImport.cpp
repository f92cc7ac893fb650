/*
 * Reads a delimited text file or an XLSX workbook into the import buffer, stores a file as a BLOB
 * through Firebird connection 1, and edits the session's statement. The load button's handler
 * clears the filter and dispatches to one action. Text files and workbooks meet in AddRecord,
 * which takes the fields from the first record and appends the rest, and in FinishImport, which
 * shows the buffer in the grid. One RecordReading carries the counters from the first record to
 * that end. The grid must be detached before the buffer it shows is emptied. A set kvnBreak flag
 * stops both button handlers before they do any work.
 */
#include "tasks/data/import/DataImport.h"

#include <algorithm>

#include "foundation/NumberFormat.h"
#include "foundation/sql/SqlLiterals.h"
#include "foundation/TextUtils.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/StreamedFile.h"
#include "platform/Text.h"
#include "tasks/data/import/DataOpsCommon.h"
#include "tasks/data/import/TextFileLines.h"
#include "tasks/data/import/XlsxReader.h"

namespace kv {

namespace {

// Adds the quotes only; a quote inside s is not doubled, so this is for log texts and not for CSV
// or SQL.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Pads with leading zeros to three digits: 7 gives "007", 42 gives "042". A longer number stays as
// it is.
std::string Digits3(int n) {
  std::string d = std::to_string(n);
  while (d.size() < 3) d = "0" + d;
  return d;
}

// Line breaks of a message written as " / ".
std::string OneLine(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += " / ";
      // The "\n" of a "\r\n" pair is skipped, so "a\r\nb" becomes "a / b" with one slash and not
      // two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// An ".xls" file, or a file that starts like one (the compound-document signature of
// the old Excel format) whatever its name.
bool IsOldExcelFile(const std::string& path) {
  if (AnsiSameText(ExtractFileExt(path), ".xls")) return true;
  std::string head;
  // A file that cannot be read counts as not being old Excel; the import then goes on to open it
  // and reports the failure there.
  if (!ReadFileBytes(path, head).ok()) return false;
  // rfind with start position 0 can match only at the very beginning, which makes this a prefix
  // test that does not search the rest of the file.
  return head.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0;
}

// Zero takes the plural form as well: 1 gives "1 Spalte", 0 and 3 give "0 Spalten" and "3
// Spalten".
std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The buffer has the columns of the first record; what later records hold beyond them
// is not taken, and the log says so with the lines and columns it concerns.
std::string DataImport::WiderRecordsWarning(const RecordReading& r) {
  // Meant for readings with at least one wider record; without one MostFields is still 0 and the
  // range would run backwards. With Width 3 and MostFields 4 both ends are 4 and the singular text
  // names column 4; with MostFields 6 it names columns 4 to 6.
  const std::size_t from = r.Width + 1, to = r.MostFields;
  const std::string columns = from == to ? "Spalte " + std::to_string(from) + " dieser Zeilen wurde"
                                         : "Spalten " + std::to_string(from) + " bis " + std::to_string(to) +
                                               " dieser Zeilen wurden";
  return "Warnung: " + Counted(r.WiderRecords, "Zeile hat", "Zeilen haben") + " mehr Spalten als die erste Zeile (" +
         Counted(r.Width, "Spalte", "Spalten") + "), bis zu " + Counted(to, "Spalte", "Spalten") + ", zuerst Zeile " +
         std::to_string(r.FirstWider) + "; " + columns + " nicht übernommen";
}

// The boxes are asked in turn and a later one overrides an earlier one: with Typ1 and Typ3 both
// checked the result is ';', not the tab.
char DataImport::ImportSeparator() const {
  char sep = '|';
  if (tasks_.Run().O("optSqlImpTyp1").Checked()) sep = '\t';
  if (tasks_.Run().O("optSqlImpTyp2").Checked()) sep = ',';
  if (tasks_.Run().O("optSqlImpTyp3").Checked()) sep = ';';
  if (tasks_.Run().O("optSqlImpTyp4").Checked()) sep = ' ';
  return sep;
}

std::string DataImport::PlainFieldName(int column) { return "XF" + Digits3(column); }

// Spaces are dropped, '-' and '/' become '_', everything else stays in upper case: column 2 with
// the heading "Kunden Nr/Alt" gives "XF002_KUNDENNR_ALT". The column number in front keeps two
// equal headings apart.
std::string DataImport::HeadingFieldName(int column, const std::string& heading) {
  std::string name;
  for (char c : AnsiUpperCase(heading)) {
    if (c == ' ') continue;
    name += (c == '-' || c == '/') ? '_' : c;
  }
  return PlainFieldName(column) + "_" + name;
}

// One pass with two states. The record "a""b;c";d with separator ';' gives the fields a"b;c and d:
// the first quote opens, the doubled one adds a single quote, the semicolon inside is plain text,
// and the next quote closes.
std::vector<std::string> DataImport::SplitRecord(std::string_view record, char separator, bool* unclosed) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, atStart = true;
  for (std::size_t i = 0; i < record.size(); ++i) {
    const char c = record[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < record.size() && record[i + 1] == '"') {
          cur += '"';
          ++i;
        } else {
          // The closing quote does not end the field, only a separator or the record's end does.
          // Text that follows directly is added to the value, so "ab"c gives abc.
          quoted = false;
        }
      } else {
        cur += c;
      }
      continue;
    }
    if (c == separator) {
      out.push_back(cur);
      cur.clear();
      atStart = true;
      continue;
    }
    // A quote opens a quoted value only as the first character of a field. Later in the field it
    // is ordinary text, so 3" Rohr keeps its quote.
    if (c == '"' && atStart) {
      quoted = true;
      atStart = false;
      continue;
    }
    atStart = false;
    cur += c;
  }
  // The last field has no separator after it and is added here. An empty record therefore gives
  // one empty field, and "a;" gives two.
  out.push_back(cur);
  if (unclosed) *unclosed = quoted;
  return out;
}

namespace {

// A file on a share that is not mounted is not connected rather than missing.
std::string NotThereText(const std::string& path) {
  if (NamesShareOrDrive(LocalPathOf(path))) return "Freigabe oder Laufwerk ist nicht verbunden: " + path;
  return "Datei " + path + " nicht gefunden";
}

}  // namespace

// As the job names it; the file is read where it lies (LocalPathOf): a share in the mount
// its login made.
std::string DataImport::ImportPath() {
  return FolderFile(ExpandData(tasks_, tasks_.Run().O("sqlImpFolder").Text()), ExpandData(tasks_, tasks_.Run().O("sqlimpFile").Text()));
}

// Leaves the grid alone when it shows something other than the import, such as a query result, so
// emptying the buffer does not disturb that view.
void DataImport::DetachGrid() {
  ResultGrid& grid = tasks_.Grid();
  if (grid.Bound == ResultGrid::Source::Import) {
    grid.Detach();
    if (tasks_.OnGridChanged) tasks_.OnGridChanged();
  }
}

void DataImport::AttachGrid() {
  ResultGrid& grid = tasks_.Grid();
  grid.Bound = ResultGrid::Source::Import;
  // Columns are fitted to their content only for small imports: 99 rows still are, 100 are not.
  grid.FitColumns = cds_.AllRows().size() < 100;
  for (ImportField& f : cds_.Fields()) f.Align = ColumnAlign::Left;
  if (tasks_.OnGridChanged) tasks_.OnGridChanged();
}

// The file name is required for every button, Clear and Parameters included. An empty one sets
// kvnBreak, which ends this call at the check below and later calls too for as long as the flag
// stays set.
void DataImport::sqlImpLoadPropertiesButtonClick(ImportButton button) {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  log.Prefix = "SQL-Import : ";
  if (Trim(run.O("sqlimpFile").Text()).empty()) {
    log.SqlPanelInfo("Keine Importdatei angegeben. Auftrag wird mit \"kvnBreak\" beendet");
    run.Flags().kvnBreak = true;
  }
  if (run.Flags().kvnBreak) return;
  SqlLog::TaskScope task(log);
  // Off while the buffer is being changed and on again after the switch. The actions leave by
  // plain returns, so control comes back to the line that restores it; a new case must not return
  // from this method itself.
  cds_.ControlsUpdating = false;
  cds_.ClearFilter();
  switch (button) {
    case ImportButton::Data: ImportData(); break;
    case ImportButton::Blob: ImportBlob(); break;
    case ImportButton::Clear: ClearBuffer(); break;
    case ImportButton::Parameters: InsertParameters(); break;
  }
  cds_.ControlsUpdating = true;
}

void DataImport::ImportData() {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  // The previous import is given up before the new file is looked for, so a missing file leaves no
  // old rows behind that could be taken for the new ones.
  if (!cds_.AllRows().empty()) {
    DetachGrid();
    cds_.Reset();
  }
  std::string path = ImportPath();
  if (!FileExists(LocalPathOf(path))) {
    // Counted as a data error: a run whose import file is missing did not succeed.
    log.SqlError(NotThereText(path));
    run.Flags().kvnBreak = true;
    return;
  }
  parameterList_.clear();
  const char sep = ImportSeparator();
  if (sep == '|' && !run.O("optSqlImpTyp1").Checked() && !run.O("optSqlImpTyp2").Checked() &&
      !run.O("optSqlImpTyp3").Checked() && !run.O("optSqlImpTyp4").Checked())
    log.SqlPanelInfo("Kein Trennzeichen angegeben, Pipe | wird verwendet");
  if (IsOldExcelFile(path)) {
    // The binary Excel format is not read: taken as text it gives rows of junk.
    log.SqlError(Quoted(path) + " ist eine Excel-Datei im alten Format (.xls); eingelesen werden nur CSV-, TXT- "
                 "und XLSX-Dateien. Bitte als .xlsx oder .csv speichern.");
    return;
  }
  // The values fill Path, Headings, BuildNames and Trim by position, so their order must follow
  // the struct's declaration. The counters start at 0.
  RecordReading reading{path, run.O("optSqlImpFirstLineFieldNames").State() == CheckState::Checked,
                        run.O("optSqlImpBuildFieldName").Checked(), run.O("OptSqlImpTrim").Checked()};
  if (ContainsText(".XLSX", path, false)) {
    ImportWorkbook(path, sep, reading);
    return;
  }
  log.SqlPanelInfo(Quoted(path) + " ausgewählt");
  log.SqlPanelInfo(Quoted(path) + " wird eingelesen");
  // Needed although rows were dropped above: a file with nothing but a heading line leaves fields
  // without rows, and those would otherwise meet the new file's fields.
  cds_.Reset();
  // The file by lines, a piece at a time: it never stands whole beside its rows.
  // Without a byte-order mark or the UTF-8 option, a file that is no UTF-8 is read as
  // Windows-1252; otherwise what cannot be decoded is replaced in its own line.
  TextFileLines lines;
  if (Status st = lines.Open(LocalPathOf(path), run.O("OptSqlImpFormatUtf8").Checked() ? TextFileEncoding::Utf8
                                                                           : TextFileEncoding::Detect);
      !st.ok()) {
    log.SqlError(st.text);
    return;
  }
  if (lines.UnicodeWithoutMark())
    log.SqlPanelInfo(Quoted(path) + " ist " + lines.EncodingName() + " ohne Byte-Order-Mark und wird so eingelesen");
  std::string record;
  // Next returns false at the end of the file and also on a read error, which is why Failed is
  // asked after the loop. The rows read up to an error stay in the buffer and are shown.
  while (lines.Next(record)) {
    if (lines.Replaced())
      log.SqlPanelInfo("Warnung: Zeile " + std::to_string(lines.LineNumber()) + ": Bytes, die kein gültiges " +
                       lines.EncodingName() + " sind, durch \"�\" ersetzt");
    bool unclosed = false;
    std::vector<std::string> values = SplitRecord(record, sep, &unclosed);
    if (!AddRecord(reading, std::move(values), unclosed)) break;
  }
  if (!lines.Failed().ok()) log.SqlError(path + " " + lines.Failed().text);
  FinishImport(reading);
}

// Also reached after a halt, and then shows the records taken so far. A refused first record was
// already reported by AddRecord, so that case ends here silently and leaves the grid detached.
void DataImport::FinishImport(const RecordReading& reading) {
  SqlLog& log = tasks_.Log();
  if (reading.Line == 0) {
    log.SqlError("Kein Daten in der Datei");
    return;
  }
  if (reading.Failed) return;
  if (reading.WiderRecords > 0) log.SqlPanelInfo(WiderRecordsWarning(reading));
  AttachGrid();
  log.SqlSummaryInfo(FormatInt64(0, static_cast<std::int64_t>(cds_.AllRows().size())) + " Zeilen importiert");
}

// Counts the record first, so Line is 1 while the fields are being defined. Only a refused first
// record sets Failed; a halt returns false without it, and ImportWorkbook tells the two apart by
// that.
bool DataImport::AddRecord(RecordReading& r, std::vector<std::string> values, bool unclosed) {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  const std::size_t line = ++r.Line;
  if (unclosed)
    log.SqlPanelInfo("Warnung: Zeile " + std::to_string(line) +
                     ": Anführungszeichen nicht geschlossen, das Feld endet am Zeilenende");
  if (line == 1) {
    r.Width = values.size();
    if (r.Width > static_cast<std::size_t>(kImportMaxFields)) {
      log.SqlError("Es sind max 999 Spalten/Felder erlaubt, in der Tabelle befinden sich aber " +
                   std::to_string(r.Width));
      r.Failed = true;
      return false;
    }
    for (std::size_t c = 0; c < r.Width; ++c) {
      const int col = static_cast<int>(c) + 1;
      const std::string plain = PlainFieldName(col);
      // With BuildNames the columns get plain names such as XF001 even if the file has headings;
      // the heading line is still consumed below and does not become a row.
      std::string name = (r.Headings && !r.BuildNames) ? HeadingFieldName(col, values[c]) : plain;
      Status st = cds_.AddField(name);
      if (!st.ok()) {
        log.SqlError(st.text);
        log.SqlError(name);
        // A name the buffer refuses, for example because of characters in the heading, is tried
        // once more as the plain XFnnn. The parameter list is built from the name that was
        // accepted in the end.
        log.SqlPanelInfo("Versuche es mit " + plain);
        name = plain;
        if (Status again = cds_.AddField(name); !again.ok()) {
          log.SqlError(again.text);
          continue;
        }
      }
      if (!parameterList_.empty()) parameterList_ += ",";
      // The list starts with an indent and breaks before each column whose number divides by ten:
      // the first line holds :XF001 to :XF009, the second starts with :XF010. The comma is added
      // before the break, so it stands at the line's end.
      if (col % 10 == 0 || parameterList_.empty()) parameterList_ += (parameterList_.empty() ? "" : "\r\n") + std::string("    ");
      parameterList_ += ":" + name;
    }
    // A heading line ends here and is not stored. Without headings the first record falls through
    // and becomes the first row.
    if (r.Headings) return true;
  }
  if (r.Trim)
    for (std::string& v : values) v = Trim(v);
  if (values.size() > r.Width) {
    if (r.WiderRecords++ == 0) r.FirstWider = line;
    r.MostFields = std::max(r.MostFields, values.size());
    values.resize(r.Width);
  }
  std::size_t failed = 0;
  // A value the buffer does not accept is logged with its column and line, and the reading goes on
  // with the next record.
  if (Status st = cds_.AppendTexts(values, &failed); !st.ok())
    log.SqlError(r.Path + " Fehler : " + "Datenfeld (" + cds_.Fields()[failed].Column.Name + ") in Zeile " +
                 std::to_string(line) + " - Info: " + st.text);
  // Asked after the append, so the record in hand is still kept when the user halts.
  if (HaltPending(run)) {
    log.SqlHaltLine();
    return false;
  }
  return true;
}

void DataImport::ImportWorkbook(const std::string& path, char separator, RecordReading& reading) {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  log.SqlPanelInfo(ExtractFileName(path) + " wird in CSV konvertiert.");
  log.SqlPanelInfo(Quoted(path) + " wird eingelesen.");
  // Returns nothing, like the method itself, so that "return failed(...)" reports and leaves in
  // one statement.
  const auto failed = [&](const std::string& file, const char* what, const Status& st) {
    log.SqlErrorLine("Datei " + Quoted(file) + what);
    log.SqlError("Fehler " + st.text);
  };
  XlsxWorkbook book;
  if (Status st = book.Open(LocalPathOf(path)); !st.ok()) return failed(path, " nicht eingelesen", st);
  log.SqlPanelInfo(" Titel : " + Quoted(book.Title()));
  log.SqlPanelInfo(" Auth. : " + Quoted(book.Author()));
  log.SqlPanelInfo(" Appl. : " + Quoted(book.Application()));
  // Every sheet is read through once for its size before a row is taken: a fault
  // anywhere in the workbook then imports nothing. No sheet is held in memory.
  for (std::size_t i = 0; i < book.SheetCount(); ++i) {
    std::size_t rows = 0, columns = 0;
    bool halted = false;
    // The callback returns false to stop the sheet. A stop by halt must be told from a read error,
    // so it is kept in halted and checked after the status.
    const Status st = book.ReadRows(i, [&](std::vector<std::string>& cells) {
      if (++rows == 1) columns = cells.size();
      halted = HaltPending(run);
      return !halted;
    });
    if (!st.ok()) return failed(path, " nicht eingelesen", st);
    if (halted) return log.SqlHaltLine();
    log.SqlPanelInfo(" Tabelle : " + Quoted(book.SheetName(i)));
    log.SqlPanelInfo(" Zeilen  : " + std::to_string(rows));
    log.SqlPanelInfo(" Spalten : " + std::to_string(columns));
  }
  // The first ".xlsx" of the file name (any case) becomes ".csv".
  const std::string folder = path.substr(0, path.size() - ExtractFileName(path).size());
  std::string name = ExtractFileName(path);
  // PosCase counts from 1 and gives 0 when nothing is found, replace counts from 0: in
  // "Daten.XLSX" the position is 6, so five characters from index 5 are replaced and "Daten.csv"
  // results.
  const int at = PosCase(".xlsx", name, false);
  if (at > 0) name.replace(static_cast<std::size_t>(at - 1), 5, ".csv");
  const std::string csvPath = folder + name;
  log.SqlPanelInfo(Quoted(csvPath) + " wird gespeichert.");
  StreamedFile csv;
  // The import reads the file as UTF-8 or Windows-1252 by its options: a mark tells.
  if (Status st = csv.Open(LocalPathOf(csvPath)); !st.ok() || !(st = csv.Append("\xEF\xBB\xBF")).ok())
    return failed(csvPath, " nicht gespeichert", st);
  log.SqlPanelInfo(Quoted(csvPath) + " ausgewählt");
  log.SqlPanelInfo(Quoted(csvPath) + " wird eingelesen");
  cds_.Reset();
  // From here on errors in single values are reported with the CSV file's path, because AddRecord
  // takes it from the reading.
  reading.Path = csvPath;
  // The rows are taken as the workbook holds them (a cell's line break stays in its
  // cell) while the CSV file is written; a sheet whose first row is refused is still
  // converted whole.
  Status written;
  bool halted = false;
  // A workbook without sheets skips the reading; Line stays 0 and FinishImport reports that there
  // is no data.
  const Status st = book.SheetCount() == 0 ? Status::Ok() : book.ReadRows(0, [&](std::vector<std::string>& cells) {
    // The CSV line must be written before the cells are moved into AddRecord, which leaves them
    // without usable content.
    if (written = csv.Append(CsvLine(cells, separator) + "\r\n"); !written.ok()) return false;
    if (reading.Failed) {
      if ((halted = HaltPending(run))) log.SqlHaltLine();
    } else if (!AddRecord(reading, std::move(cells), false)) {
      // AddRecord returned false for one of two reasons: refused fields, where the conversion goes
      // on without it, or a halt, which stops the sheet.
      halted = !reading.Failed;
    }
    return !halted;
  });
  // A halt keeps the rows read so far, but no CSV file that lacks the rest.
  if (!halted) {
    if (!st.ok()) {
      // The rows were taken while the sheet was being read, so a late failure has to remove them
      // again; otherwise half a sheet would look like a finished import.
      cds_.Reset();
      return failed(path, " nicht eingelesen", st);
    }
    // Commit runs only if every line was written, and its own result then takes the place of the
    // write status, so one check covers both failures.
    if (written.ok()) written = csv.Commit();
    if (!written.ok()) {
      cds_.Reset();
      return failed(csvPath, " nicht gespeichert", written);
    }
  }
  FinishImport(reading);
}

// Checks everything that can be checked before the insert: the tags, the connection, the table and
// columns, then the file. A statement without the word kvnblock is no error and ends the method
// without a log line.
void DataImport::ImportBlob() {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  const std::string statement = StatementOf(run.Session());
  if (!ContainsText("kvnblock", statement, false)) return;
  log.SqlPanelInfo("kvnBlock Parser gestartet");
  const std::string block = TagValue("kvnblock", statement, "");
  if (block.empty()) {
    log.SqlError("ungültiger kvnBlock im Statement");
    log.SqlPanelInfo("kvnBlock Parser beendet");
    return;
  }
  const std::string tab = Trim(TagValue("tab", block, "")), nam = Trim(TagValue("nam", block, ""));
  const std::string ext = Trim(TagValue("ext", block, "")), img = Trim(TagValue("img", block, ""));
  const std::string txt = Trim(TagValue("txt", block, ""));
  if (tab.empty() || img.empty()) {
    log.SqlError(tab.empty() ? "Fehlende oder leere Angabe <tab></tab>" : "Fehlende oder leere Angabe <img></img>");
    log.SqlPanelInfo("kvnBlock Parser beendet");
    return;
  }
  DataConnections& con = tasks_.Connections();
  // Connection 1 is opened only when it is not open yet. If that did not help, Firebird returns
  // null and the import ends here.
  if (!con.FirebirdOpen(1)) con.sqlConnectExecute1(false);
  DbConnection* db = con.Firebird(1);
  if (!db) return;
  const int d = kSqlDialectFirebird;
  // The table and the named columns must exist: both opening queries read no row.
  std::vector<std::string> cols;
  // Tags left out or empty are skipped. The names go to QuoteIdentifier as written, without the
  // upper-casing that QuotedTable does for Firebird. The list cannot be empty, since img was
  // checked above.
  for (const std::string* c : {&nam, &ext, &img, &txt})
    if (!c->empty()) cols.push_back(QuoteIdentifier(*c, d));
  std::string list;
  for (const std::string& c : cols) list += (list.empty() ? "" : ",") + c;
  // The table is asked for alone first, so that an error in the second query points to a column
  // and not to the table.
  for (const std::string& sql : {"select * from " + QuoteIdentifier(tab, d) + " rows 0",
                                 "select " + list + " from " + QuoteIdentifier(tab, d) + " rows 0"}) {
    auto r = db->Query(sql);
    if (r.ok()) {
      while (true) {
        auto more = (*r)->Next();
        if (!more.ok() || !*more) break;
      }
    }
    if (!r.ok()) {
      log.SqlError("Fehler: " + OneLine(r.status().text));
      return;
    }
  }
  const std::string path = ImportPath();
  std::string bytes;
  if (!ReadNamedFile(path, bytes)) return;
  std::string sql = "insert into " + QuoteIdentifier(tab, d) + " (" + QuoteIdentifier(img, d);
  // Parameters are bound by position: the BLOB is the first, the extension the second, in the
  // order of the column list. A further column needs its name, its parameter and its question mark
  // at the same place.
  DbParams params{DbValue::OfBlob(bytes)};
  if (!ext.empty()) {
    // The leading dot is removed and more than three characters are shortened, as the sample table
    // declares EXT as CHAR(3): "pdf" passes, "jpeg" is one too long.
    std::string e = ExtractFileExt(path);
    if (!e.empty() && e[0] == '.') e = e.substr(1);
    if (Utf8Length(e) > 3) e = TruncateText(e, 3);
    sql += "," + QuoteIdentifier(ext, d);
    params.push_back(DbValue::OfText(e));
  }
  sql += ") values (?" + std::string(ext.empty() ? "" : ",?") + ")";
  auto done = db->Execute(sql, params);
  if (done.ok()) {
    // The insert is made permanent at once; if it failed, the rollback below ends its transaction
    // instead.
    if (Status c = db->Commit(); !c.ok()) log.SqlError("Fehler: " + OneLine(c.text));
  } else {
    log.SqlError("Fehler: " + OneLine(done.status().text));
    (void)db->Rollback();
  }
}

// Shared by the BLOB import and the script reading. A missing file is tested separately to give
// the clearer text about an unconnected share; a file that exists but cannot be read gives the
// system's message.
bool DataImport::ReadNamedFile(const std::string& path, std::string& bytes) {
  if (!FileExists(LocalPathOf(path))) {
    tasks_.Log().SqlError(NotThereText(path));
    return false;
  }
  if (Status st = ReadFileBytes(LocalPathOf(path), bytes); !st.ok()) {
    tasks_.Log().SqlError(st.text);
    return false;
  }
  return true;
}

void DataImport::ClearBuffer() {
  SqlLog& log = tasks_.Log();
  if (!cds_.AllRows().empty()) {
    log.SqlPanelInfo("Import wird gelöscht");
    DetachGrid();
    cds_.ClearRows();
  }
  // Covers a buffer with fields but no rows, which may also be shown in the grid. After the branch
  // above it finds the grid detached already.
  DetachGrid();
  cds_.Reset();
  log.SqlPanelInfo("Import ist leer");
}

// With both options checked the file option wins and the sample is inserted. The parameter list
// comes from the last data import, so that has to run first.
void DataImport::InsertParameters() {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  if (!run.O("optSqlImport").Checked() && !run.O("OptSQLImportDatei").Checked()) {
    log.SqlPanelInfo("Bitte erst eine der Optionen \"[x] Daten-Import\" oder \"[x] Datei-Import-Image\" wählen");
    return;
  }
  if (run.O("OptSQLImportDatei").Checked()) {
    log.SqlPanelInfo("Beispielscript wird eingefügt");
    InsertIntoStatement(run.Session(), BlobSample());
    return;
  }
  if (parameterList_.empty()) {
    log.SqlPanelInfo("Variablenliste ist leer, bitte erst Daten über Import einlesen");
    return;
  }
  log.SqlPanelInfo("Value Variablen werden eingefügt\r\n" + parameterList_);
  // The break in front puts the list on a new line after the existing statement; the one at the
  // end adds no empty line, because TextLines does not count a final break as a further line.
  InsertIntoStatement(run.Session(), "\r\n" + parameterList_ + "\r\n");
}

std::string DataImport::BlobSample() {
  const char* lines[] = {
      "Im folgenden Block werden die Feldnamen und die Tabelle in die importiert werden soll angeben:",
      "<kvnblock>", "   <tab>DATEN</tab>", "   <nam>DATEI</nam>", "   <ext>EXT</ext>", "   <img>IMAGE</img>",
      "   <txt>TEXT</txt>", "</kvnblock>", "", "Nicht genutzte Felder werden weglassen:", "", "   <tab>DATEN</tab>",
      "   <nam>DATEI</nam>", "   <img>IMAGE</img>", "", "Diese Felder müssen mindestens vorhanden und angegeben sein:",
      "", "   <tab>DATEN</tab>", "   <img>IMAGE</img>", "", "Beispiel für eine Datentabelle:", "",
      "   CREATE TABLE DATEN ", "   (", "      ID    BIGINT PRIMARY KEY,", "      DATEI VARCHAR(1024),",
      "      EXT   CHAR(3),", "      IMAGE BLOB SUB_TYPE 0,", "      TEXT  BLOB SUB_TYPE 1 ", "   );"};
  std::string out;
  // Each line gets its break in front, so the sample starts on a new line when it is appended to a
  // statement.
  for (const char* l : lines) out += std::string("\r\n") + l;
  return out;
}

// Replaces the whole statement, unlike InsertParameters, which appends. The file is read first, so
// a missing or unreadable one leaves the statement as it was.
void DataImport::SqlImpScriptPropertiesButtonClick() {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  if (run.Flags().kvnBreak) return;
  log.Prefix = "SQL-Script lesen : ";
  SqlLog::TaskScope task(log);
  const std::string path =
      FolderFile(ExpandData(tasks_, run.O("sqlScriptFolder").Text()), ExpandData(tasks_, run.O("sqlScriptFile").Text()));
  std::string bytes;
  if (!ReadNamedFile(path, bytes)) return;
  SetStatement(run.Session(), DecodeTextFile(bytes));
}

}  // namespace kv
