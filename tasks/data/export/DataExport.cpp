#include "tasks/data/export/DataExport.h"

#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/NumberFormat.h"
#include "foundation/Placeholders.h"
#include "foundation/TextUtils.h"
#include "jobs/options/AttachmentSlots.h"
#include "jobs/jobfile/JobFile.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/Text.h"
#include "tasks/data/DataConnections.h"
#include "tasks/data/export/ExportWriters.h"
#include "tasks/data/import/DataOpsCommon.h"
#include "tasks/data/GridData.h"

namespace kv {

namespace {

enum class ExportFormat { Xls, Xlsx, Text, Html, Xml, Sql };

// One row per export format, in the order of the data page's boxes (and of the files
// written): the box that asks for the format, the box that attaches its file to the
// protocol mail, the mail's attachment slot the file goes into, and the file's extension.
struct ExportFormatRow {
  ExportFormat format;
  const char* box;
  const char* attachBox;
  const char* slot;
  const char* extension;  // empty for the text export: ".TXT" or ".CSV" as its box says
};
constexpr ExportFormatRow kExportFormats[] = {
    {ExportFormat::Xls, "OptSqlExpTyp1", "OptSqlExtDatei1", kAttachmentSlots[0], ".XLS"},
    {ExportFormat::Xlsx, "OptSqlExpTyp2", "OptSqlExtDatei2", kAttachmentSlots[1], ".XLSX"},
    {ExportFormat::Text, "OptSqlExpTyp3", "OptSqlExtDatei3", kAttachmentSlots[2], ""},
    {ExportFormat::Html, "OptSqlExpTyp4", "OptSqlExtDatei4", kAttachmentSlots[3], ".HTML"},
    {ExportFormat::Xml, "OptSqlExpTyp5", "OptSqlExtDatei5", kAttachmentSlots[4], ".XML"},
    {ExportFormat::Sql, "OptSqlExpTyp6", "OptSqlExtDatei6", kAttachmentSlots[5], ".SQL"},
};

// The name without a typed extension ("report.xls" gives "report").
std::string WithoutExtension(const std::string& name) {
  const std::string ext = ExtractFileExt(name);
  return ext.empty() ? name : name.substr(0, name.size() - ext.size());
}

}  // namespace

std::string DataExport::ExportBase() {
  std::string folder = ExpandData(tasks_, tasks_.Run().O("sqlExpFolder").Text());
  if (Trim(folder).empty()) folder = getEnvVar("temp");
  if (Trim(folder).empty()) folder = GetTempDir();
  std::string base = ExpandData(tasks_, WithoutExtension(tasks_.Run().O("sqlExpFile").Text()));
  if (Trim(base).empty()) base = FileStampText(Now());
  return FolderFile(folder, base);
}

void DataExport::sqlExpSavePropertiesButtonClick() {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  if (run.Flags().kvnBreak) return;
  JobSession& s = run.Session();
  log.Prefix = "SQL-Export : ";
  const std::string report = ExpandData(tasks_, run.O("sqlExpReportName").Text());
  log.SqlPanelInfo("gestartet");
  const GridData grid(tasks_.Grid(), cds_);
  [&] {
    if (!run.O("OptSQLExtEmpty").Checked() && grid.RowCount() == 0) {
      log.SqlError("keine Daten zum Exportieren vorhanden");
      return;
    }
    bool anyFormat = false;
    for (const ExportFormatRow& f : kExportFormats) anyFormat = anyFormat || run.O(f.box).Checked();
    if (!anyFormat) {
      log.SqlError("kein Export-Format ausgewählt");
      return;
    }
    const std::string base = ExportBase();
    const std::string folder = base.substr(0, base.size() - ExtractFileName(base).size());
    // A folder on a share lies in the share's mount (its login made it); one whose share
    // is not mounted is never made under its own name, which is a folder of the local root.
    if (!folder.empty() && NamesShareOrDrive(LocalPathOf(folder))) {
      log.SqlError("Freigabe oder Laufwerk ist nicht verbunden: " + folder);
      return;
    }
    if (!folder.empty() && !ForceDirsW(LocalPathOf(folder))) {
      log.SqlError(folder + " nicht vorhanden");
      return;
    }
    int attachments = 0;
    for (const ExportFormatRow& f : kExportFormats) attachments += run.O(f.attachBox).Checked() ? 1 : 0;
    if (attachments > 0) run.O("XMA1").SetChecked(true);
    const std::string textExt = run.O("OptSqlExpCsv2").Checked() ? "CSV" : "TXT";
    std::string sep = "|";
    if (run.O("OptSqlExpCsv3").Checked()) sep = "\t";
    else if (run.O("OptSqlExpCsv4").Checked()) sep = ",";
    else if (run.O("OptSqlExpCsv5").Checked()) sep = ";";
    const CheckState q = run.O("OptSqlExpCsv6").State();
    const std::string quote = q == CheckState::Checked ? "'" : q == CheckState::Grayed ? "\"" : "";
    const SheetInfo info = SheetInfoFor(report);
    const std::string rows = FormatInt64(0, static_cast<std::int64_t>(grid.RowCount())) + " Zeilen exportiert";
    std::string last;
    for (const ExportFormatRow& f : kExportFormats) {
      if (!run.O(f.box).Checked()) continue;
      // The lines and the attachment slots name the file as the job does; it is written
      // where it lies.
      const std::string path = base + (f.format == ExportFormat::Text ? "." + textExt : std::string(f.extension));
      const std::string local = LocalPathOf(path);
      Status st = Status::Ok();
      ExportNotes notes;
      switch (f.format) {
        case ExportFormat::Xls:
          log.Prefix = "SQL-Export : ";
          st = WriteXls(grid, local, info, notes);
          if (!st.ok()) log.Prefix = "XLS-Export5: " + path + " : ";
          break;
        case ExportFormat::Xlsx:
          st = WriteXlsx(grid, local, info, notes);
          if (!st.ok()) log.Prefix = "XLS-Export5: " + path + " : ";
          break;
        case ExportFormat::Text: st = WriteTextExport(grid, local, sep, quote, notes); break;
        case ExportFormat::Html: st = WriteHtmlExport(grid, local, info.Title, notes); break;
        case ExportFormat::Xml: st = WriteXmlExport(grid, local, notes); break;
        case ExportFormat::Sql: {
          const bool written = GenInsert(grid, report, local);
          log.Prefix = "SQL-Export : ";
          if (!written) continue;
          break;
        }
      }
      // Rows beyond the grid's window come from the query's spool file.
      if (st.ok() && !grid.ReadError().empty()) st = Status::Error(-1, grid.ReadError());
      if (!st.ok()) {
        // A failed format does not stop the others.
        log.SqlError(st.text);
        log.Prefix = "SQL-Export : ";
        continue;
      }
      log.SqlPanelInfo(path);
      // Values the format has no form for are said once per file, not per value.
      for (const std::string& note : notes.Lines()) log.SqlPanelInfo(note);
      log.SqlSummaryInfo(rows);
      last = path;
      if (attachments > 1 && run.O(f.attachBox).Checked()) run.O(f.slot).SetText(path);
    }
    if (attachments == 1 && !last.empty()) {
      lastFile_ = last;
      for (const ExportFormatRow& f : kExportFormats)
        if (run.O(f.attachBox).Checked()) run.O(f.slot).SetText(last);
    }
  }();
  log.Prefix = "SQL-Export : ";
  log.SqlLogLine("beendet");
  // The export changed the attachment fields and the job keeps them.
  if (!s.JobFileName().empty()) (void)A_SichernExecute(s);
}

void DataExport::sqlExpClipPropertiesButtonClick() {
  SqlLog& log = tasks_.Log();
  log.Prefix = "SQL-Clipboard : ";
  SqlLog::TaskScope task(log);
  const GridData grid(tasks_.Grid(), cds_);
  if (!grid.Bound() || grid.RowCount() == 0) {
    log.SqlError("keine Daten zum Kopieren vorhanden");
    return;
  }
  std::string text;
  std::vector<std::size_t> cols;
  for (std::size_t c = 0; c < grid.Columns().size(); ++c)
    if (grid.Columns()[c].Visible) cols.push_back(c);
  for (std::size_t k = 0; k < cols.size(); ++k) text += (k ? "\t" : "") + grid.Columns()[cols[k]].Caption;
  text += "\r\n";
  for (std::size_t r = 0; r < grid.RowCount(); ++r) {
    for (std::size_t k = 0; k < cols.size(); ++k) text += (k ? "\t" : "") + grid.Text(r, cols[k]);
    text += "\r\n";
  }
  if (SetClipboard) SetClipboard(text);
  log.SqlPanelInfo("Daten wurden in die Zwischenablage kopiert");
}

void DataExport::sqlExpLoadPropertiesButtonClick() {
  RunContext& run = tasks_.Run();
  SqlLog& log = tasks_.Log();
  log.Prefix = "SQL-Export-Anzeige : ";
  std::string failure;
  if (IsBlank(lastFile_)) {
    failure = "keine Datei zum Anzeigen vorhanden";
  } else if (!FileExists(lastFile_)) {
    failure = "Datei zum Anzeigen fehlt : " + lastFile_;
  } else {
    std::string why = "kein Programm zum Öffnen";
    if (OpenFile && OpenFile(lastFile_, why)) {
      log.MemoLine(DateTimeStampText(Now()) + " - " + log.Prefix + lastFile_);
      return;
    }
    failure = lastFile_ + " Fehler : " + why;
  }
  // A general error, not a data error.
  run.Errors().Count(ErrorKind::File);
  log.SqlInfo = failure;
  if (log.OnSqlInfo) log.OnSqlInfo(failure);
  log.MemoLine(DateTimeStampText(Now()) + " - " + log.Prefix + failure);
  (void)run.ReportError(log.Prefix + failure);
}

bool DataExport::sqlGenInsert(const std::string& table, const std::string& fileName) {
  return GenInsert(GridData(tasks_.Grid(), cds_), table, fileName);
}

bool DataExport::GenInsert(const GridData& grid, const std::string& table, const std::string& fileName) {
  SqlLog& log = tasks_.Log();
  log.Prefix = "SQL-Insert-Script generieren : ";
  SqlLog::TaskScope task(log);
  if (IsBlank(table)) {
    log.SqlError("kein Tabellen-Name im Feld Report-Name angegeben");
    return false;
  }
  if (!grid.Bound()) {
    log.SqlError("keine Daten vorhanden");
    return false;
  }
  log.SqlPanelInfo(std::to_string(grid.Columns().size()) + " Datenfelder");
  // Names and literals follow the database the rows came from (the import's too: DB-1).
  const int dialect = DialectOf(KindOf(tasks_.Run(), 1));
  if (!ForceFileDir(fileName)) {
    log.SqlError("Ordner anlegen " + fileName);
    return false;
  }
  if (Status st = WriteSqlExport(grid, fileName, table, dialect); !st.ok()) {
    log.SqlError(st.text);
    return false;
  }
  return true;
}

}  // namespace kv
