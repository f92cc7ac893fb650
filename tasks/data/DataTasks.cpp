/*
 * Runs the checked steps of a job's data part in the order of one table, provided the calling
 * phase fits the job's settings. JobDatenRun gets the fitting phase from DataPartPerFile and hands
 * each checked step to RunStep, which chooses between the class's own queries, the RunOwnStep hook
 * and an error in the SQL log. The constructor attaches the page rules to the option model and
 * lets the connections detach the grid; the destructor takes the rules off again.
 */
#include "tasks/data/DataTasks.h"

#include "engine/MemoText.h"
#include "foundation/TextUtils.h"
#include "jobs/options/ProgramKeywords.h"
#include "tasks/data/DataPageRules.h"
#include "platform/Text.h"

namespace kv {

namespace {

// The steps of the data part in the order in which they run.
struct DataStepRow {
  const char* Option;
  const char* Caption;
};
constexpr DataStepRow kSteps[] = {
    {"optSqlImport", "Daten-Import"},
    {"OptSQLImportDatei", "Datei-Import Image"},
    {"OptSqlLesen", "Sql-Script lesen"},
    {"OptSqlQuery", "Sql-Abfrage"},
    {"OptSqlQueryZeilen", "Abfrage zeilenweise"},
    {"OptSqlScript", "Sql-Script"},
    {"OptSqlScriptZeilen", "Script zeilenweise"},
    {"OptSqlExport", "Ergebnisexport"},
    {"OptSqlTransfer", "Ergebnistransfer -> DB-2"},
};

}  // namespace

const RowBuffer* ResultGrid::Rows() const {
  switch (Bound) {
    case Source::Query: return &QueryRows;
    case Source::LineBuffer: return &LineRows;
    case Source::Import:
    case Source::None: break;
  }
  return nullptr;
}

DataTasks::DataTasks(RunContext& run, std::string journalFolder, DbOpener* opener)
    : run_(run), options_(run.Session().Model()), log_(run, std::move(journalFolder)), connections_(run, log_, opener) {
  connections_.OnDetachGrid = [this] {
    grid_.Detach();
    if (OnGridChanged) OnGridChanged();
  };
  pageRules_ = options_.SubscribeAll([this](Option& o) { DataPageOptionChanged(run_, o); });
}

DataTasks::~DataTasks() { options_.UnsubscribeAll(pageRules_); }

std::string DataTasks::ExpandText(std::string_view text) { return Expand ? Expand(text) : std::string(text); }

// The line break stands between lines, not after the last: "a" and "b" give "a\r\nb", and a
// statement without lines gives an empty text.
std::string DataTasks::StatementText() {
  std::string text;
  const StringList& lines = run_.Session().SqlStatement;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

// PerFile needs the import checked, the test option off, and at least one checked APVD1 or APND1
// whose text mentions the keyword. The texts are expanded first, so a keyword that comes in
// through a variable counts too.
DataPhase DataTasks::DataPartPerFile() {
  if (run_.O("OptTest").Checked() || !run_.O("optSqlImport").Checked()) return DataPhase::JobLevel;
  const bool before = run_.O("APVD1").Checked(), after = run_.O("APND1").Checked();
  using W = ProgramKeyword;
  if (before && MentionsKeyword(W::XDaten, ExpandText(run_.O("APVDPR").Text()))) return DataPhase::PerFile;
  if (after && MentionsKeyword(W::XDaten, ExpandText(run_.O("APNDPR").Text()))) return DataPhase::PerFile;
  if (before && MentionsKeyword(W::RunDaten, ExpandText(run_.O("APVDPP").Text()))) return DataPhase::PerFile;
  if (after && MentionsKeyword(W::RunDaten, ExpandText(run_.O("APNDPP").Text()))) return DataPhase::PerFile;
  return DataPhase::JobLevel;
}

void DataTasks::JobDatenRun(DataPhase phase) {
  if (run_.HaltRequested() || run_.Flags().kvnBreak || run_.Flags().BreakAll) return;
  const DataPhase planned = DataPartPerFile();
  log_.MemoLine("[ Auftrag : " + ExpandText(run_.Session().EditJob) + " ] (" +
                std::to_string(static_cast<int>(phase)) + "," + std::to_string(static_cast<int>(planned)) + ")");
  // A call in the phase that was not planned ends here, so the steps do not run in both phases;
  // OnDemand passes whatever was planned. The log line above is written in either case and shows
  // both numbers.
  if (phase != planned && phase != DataPhase::OnDemand) return;
  bool any = false;
  for (const DataStepRow& step : kSteps) any = any || run_.O(step.Option).Checked();
  if (!any) return;
  for (const DataStepRow& step : kSteps) {
    // Asked again before each step, so a halt during one step keeps the following ones from
    // starting.
    if (run_.HaltRequested() || run_.Flags().kvnBreak) break;
    if (run_.O(step.Option).Checked()) RunStep(step.Option);
  }
}

void DataTasks::RunStep(const char* option) {
  const std::string name = option;
  if (name == "OptSqlQuery") return sqlSelectPropertiesButtonClick();
  if (name == "OptSqlQueryZeilen") return SqlSelectZeilenPropertiesButtonClick();
  // The hook answers true when it ran the step. With no hook set, or an answer of false, the table
  // supplies the caption for the error: "OptSqlExport" is reported as "Ergebnisexport".
  if (RunOwnStep && RunOwnStep(name)) return;
  for (const DataStepRow& step : kSteps)
    if (name == step.Option) return NotAvailable(step.Caption);
}

void DataTasks::NotAvailable(const char* caption) {
  // A checked step that this version cannot run is a failure of the data part, not a
  // silent success.
  SqlLog::PrefixScope prefix(log_, std::string(caption) + " : ");
  log_.SqlError("dieser Schritt ist in dieser Version nicht verfügbar");
}

void DataTasks::Listejustieren0Click(int tag) {
  if (tag == 0) grid_.AutoWidth = false;
  if (tag == 1) grid_.AutoWidth = true;
  // Other tags change nothing and cause no refresh.
  if ((tag == 0 || tag == 1) && OnGridChanged) OnGridChanged();
}

}  // namespace kv
