// The import of a CSV file (";" between the fields) or an XLSX workbook into the import
// buffer and, when asked, the export of what it imported in one format (xls, xlsx, txt,
// csv, html, xml or sql), the way a job runs them; prints the time of each and the peak
// memory, so that bench/db-run.sh can hold them against the import alone, MariaDB's LOAD
// DATA and an isql-fb script. Everything it writes goes below WORK-FOLDER, but a
// workbook's CSV conversion, which goes beside the workbook.
//
//   kv_import_bench FILE WORK-FOLDER [FORMAT]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/services/RunContext.h"
#include "jobs/state/AppState.h"
#include "tasks/data/DataTasks.h"
#include "tasks/data/scripts/DataOperations.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long PeakMegabytes() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;
}

// The run the data part works in: the context alone, without an engine around it.
struct BenchRun : kv::RunContext {
  using RunContext::RunContext;
};

// The export formats by name: the box that asks for each and the file's extension.
struct ExportFormat {
  const char* name;
  int box;  // OptSqlExpTyp1 .. 6
  const char* extension;
};
constexpr ExportFormat kFormats[] = {{"xls", 1, ".XLS"},   {"xlsx", 2, ".XLSX"}, {"txt", 3, ".TXT"}, {"csv", 3, ".CSV"},
                                     {"html", 4, ".HTML"}, {"xml", 5, ".XML"},   {"sql", 6, ".SQL"}};

}  // namespace

int main(int argc, char** argv) {
  using namespace kv;
  const ExportFormat* format = nullptr;
  if (argc == 4)
    for (const ExportFormat& f : kFormats)
      if (std::string(argv[3]) == f.name) format = &f;
  if (argc < 3 || argc > 4 || (argc == 4 && !format)) {
    std::fprintf(stderr, "Aufruf: kv_import_bench DATEI ARBEITSORDNER [xls|xlsx|txt|csv|html|xml|sql]\n");
    return 2;
  }
  const std::filesystem::path file = std::filesystem::absolute(argv[1]);
  const std::string work = std::filesystem::absolute(argv[2]).string();
  AppState app;
  BenchRun run(app);
  DataTasks tasks(run, work + "/journal");
  DataOperations ops(tasks);
  JobSession& s = app.Session;
  s.Opt("sqlImpFolder").SetText(file.parent_path().string());
  s.Opt("sqlimpFile").SetText(file.filename().string());
  s.Opt("optSqlImpTyp3").SetChecked(true);
  auto start = std::chrono::steady_clock::now();
  ops.Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  const double imported = SecondsSince(start);
  const std::size_t rows = ops.Import().CDS().AllRows().size();
  std::printf("Import: %zu Zeilen, %.2f s, max. %ld MB", rows, imported, PeakMegabytes());
  if (format) {
    s.Opt("sqlExpFolder").SetText(work);
    s.Opt("sqlExpFile").SetText("bench");
    s.Opt("sqlExpReportName").SetText("BENCH");
    for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == format->box);
    s.Opt("OptSqlExpCsv2").SetChecked(std::string(format->name) == "csv");
    s.Opt("OptSqlExpCsv5").SetChecked(true);
    start = std::chrono::steady_clock::now();
    ops.Export().sqlExpSavePropertiesButtonClick();
    const std::string out = work + "/bench" + format->extension;
    std::error_code gone;
    const auto size = std::filesystem::file_size(out, gone);
    std::printf("; %s: %.2f s, %.0f MB Datei, max. %ld MB", format->name, SecondsSince(start),
                gone ? 0.0 : static_cast<double>(size) / 1e6, PeakMegabytes());
  }
  std::printf("\n");
  if (app.ErrorSql != 0) {
    for (int i = 0; i < app.Log.dxMemoSql.Count(); ++i) std::fprintf(stderr, "%s\n", app.Log.dxMemoSql[i].c_str());
    return 1;
  }
  return 0;
}
