#pragma once
// What the database tests share: a lock folder of their own for the embedded Firebird
// engine, and the servers the CTest fixture started (scripts/test-db-servers.sh writes
// their addresses into <build>/testdb/servers.env, or into the folder KV_TEST_DB_DIR
// names: scripts/shuffled-data-tests.sh starts servers of its own there). A server that
// is missing is a failure, never a skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/services/RunContext.h"
#include "jobs/options/JobSession.h"
#include "tasks/data/sql/DbConnection.h"

namespace kv::test {

// The run the data part works in: the context alone, without an engine around it.
struct DataRun : RunContext {
  using RunContext::RunContext;
};

// The value of a key of servers.env; fails the test when the file or the key is missing.
std::string ServerValue(const std::string& key);
// A private folder of this test program (made once, removed at exit).
const std::string& ScratchRoot();

// The job's data page set to an embedded Firebird database as DB-1 for the job "Lager":
// the result shown, no error prompts, no error limits.
inline void UseEmbeddedFirebird(JobSession& s, const std::string& database, const std::string& password) {
  s.Opt("SqlServer1FB").SetChecked(true);
  s.Opt("sqlServer").SetText("");
  s.Opt("sqlDatabase").SetText(database);
  s.Opt("sqlUser").SetText("SYSDBA");
  s.Opt("sqlPass").SetText(password);
  s.Opt("OptSqlAnzeige").SetChecked(true);
  s.Opt("OptFehler").SetChecked(false);
  s.Opt("MaxErrorsStop").SetChecked(false);
  s.Opt("MaxErrorsStopAll").SetChecked(false);
  s.EditJob = "Lager";
}

// DB-1 of the job set to the MariaDB server of the fixture, with its login.
inline void UseMariaDb(JobSession& s) {
  s.Opt("SqlServer1FB").SetChecked(false);
  s.Opt("SqlServer1My").SetChecked(true);
  s.Opt("sqlServer").SetText(ServerValue("MY_SERVER"));
  s.Opt("sqlUser").SetText(ServerValue("MY_USER"));
  s.Opt("sqlPass").SetText(ServerValue("MY_PASSWORD"));
}

// The export of the job written to folder/out as "feindlich", report "HOSTILE_BACK".
inline void ExportIntoOut(JobSession& s, const std::string& folder) {
  s.Opt("sqlExpFolder").SetText(folder + "/out");
  s.Opt("sqlExpFile").SetText("feindlich");
  s.Opt("sqlExpReportName").SetText("HOSTILE_BACK");
}

// Reads the whole result into texts (DbValueText), "<null>" for nulls.
std::vector<std::vector<std::string>> AllRows(DbResult& r);

// Asserting helpers: the value of a Result or the failure with its text.
#define KV_ASSERT_OK(expr)                                            \
  do {                                                                \
    auto&& kv_st_ = (expr);                                           \
    ASSERT_TRUE(kv_st_.ok()) << #expr << ": " << StatusText(kv_st_); \
  } while (0)

inline std::string StatusText(const Status& s) { return s.text; }
template <typename T>
std::string StatusText(const Result<T>& r) {
  return r.status().text;
}

}  // namespace kv::test
