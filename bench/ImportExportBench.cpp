// The import of a CSV file (";" between the fields) or an XLSX workbook into the import
// buffer and, when asked, the XLSX export of what it imported, the way a job runs them;
// prints the time of each and the peak memory, so that bench/db-run.sh can hold them
// against MariaDB's LOAD DATA and an isql-fb script. Everything it writes goes below
// WORK-FOLDER, but a workbook's CSV conversion, which goes beside the workbook.
//
//   kv_import_bench FILE WORK-FOLDER [xlsx]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  using namespace kv;
  if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "xlsx")) {
    std::fprintf(stderr, "Aufruf: kv_import_bench DATEI ARBEITSORDNER [xlsx]\n");
    return 2;
  }
  const std::filesystem::path file = std::filesystem::absolute(argv[1]);
  const std::string work = std::filesystem::absolute(argv[2]).string();
  const bool xlsx = argc == 4;
  AppState app;
  DataTasks tasks(app, work + "/journal");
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
  if (xlsx) {
    s.Opt("sqlExpFolder").SetText(work);
    s.Opt("sqlExpFile").SetText("bench.xlsx");
    s.Opt("sqlExpReportName").SetText("BENCH");
    for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 2);
    start = std::chrono::steady_clock::now();
    ops.Export().sqlExpSavePropertiesButtonClick();
    std::printf("; XLSX: %.2f s, %.0f MB Datei, max. %ld MB", SecondsSince(start),
                static_cast<double>(std::filesystem::file_size(work + "/bench.XLSX")) / 1e6, PeakMegabytes());
  }
  std::printf("\n");
  if (app.ErrorSql != 0) {
    for (int i = 0; i < app.Log.dxMemoSql.Count(); ++i) std::fprintf(stderr, "%s\n", app.Log.dxMemoSql[i].c_str());
    return 1;
  }
  return 0;
}
