// Reads every row of a query through the database layer and prints the rows per
// second and the peak memory, so the layer can be held against the engines' own
// command-line clients (bench/db-run.sh).
//
//   kv_db_bench firebird DATABASE USER PASSWORD SQL
//   kv_db_bench odbc CONNECTION-STRING SQL   (a driver told to speak UTF-8)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tasks/data/firebird/FirebirdConnection.h"
#include "tasks/data/odbc/OdbcConnection.h"

int main(int argc, char** argv) {
  using namespace kv;
  const std::string kind = argc > 1 ? argv[1] : "";
  Result<std::unique_ptr<DbConnection>> db = Status::Error(2, "Aufruf: kv_db_bench firebird|odbc ...");
  std::string sql;
  if (kind == "firebird" && argc == 6) {
    db = OpenFirebird({argv[2], argv[3], argv[4]});
    sql = argv[5];
  } else if (kind == "odbc" && argc == 4) {
    db = OpenOdbc(argv[2], OdbcText::Utf8);
    sql = argv[3];
  }
  if (!db) {
    std::fprintf(stderr, "%s\n", db.status().text.c_str());
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  auto q = (*db)->Query(sql);
  if (!q) {
    std::fprintf(stderr, "%s\n", q.status().text.c_str());
    return 1;
  }
  long long rows = 0, bytes = 0;
  for (;;) {
    auto more = (*q)->Next();
    if (!more) {
      std::fprintf(stderr, "%s\n", more.status().text.c_str());
      return 1;
    }
    if (!*more) break;
    ++rows;
    // Every value is turned into its text, as the grid would show it.
    for (std::size_t i = 0; i < (*q)->Columns().size(); ++i) bytes += static_cast<long long>(DbValueText((*q)->Value(i)).size());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%lld Zeilen, %lld Bytes Text, %.2f s, %.0f Zeilen/s, max. %ld MB\n", rows, bytes, seconds,
              rows / (seconds > 0 ? seconds : 1), ru.ru_maxrss / 1024);
  return 0;
}
