// SIGTERM while the program runs a row block of a job on embedded Firebird, as a user
// ends it from a shell: the block ends its row and reports how many rows it took over,
// which is what the table holds, no error is counted and the run ends as halted.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "DataOpsTestEnv.h"
#include "app/ProgramRunTest.h"

namespace kv::test {
namespace {

using SignalJobRun = ProgramRunTest;

TEST_F(SignalJobRun, SigtermDuringABlockLeavesTheLoggedRowsInTheTable) {
  if (IsSkipped() || HasFatalFailure()) return;
  // The database is created and closed in a scope of its own, because embedded Firebird opens its
  // file for one process and the spawned program needs it to itself.
  const std::string fdb = home + "/lager.fdb";
  {
    auto fb = CreateFirebirdDatabase({fdb, "SYSDBA", ""}, "UTF8");
    ASSERT_TRUE(fb.ok()) << fb.status().text;
    KV_ASSERT_OK((*fb)->Execute("create table lager (nr integer, name varchar(40))"));
    KV_ASSERT_OK((*fb)->Close());
  }
  {
    std::ofstream csv(home + "/rows.csv");
    // Row 1 reads "1;Name 1", so :XF001 takes 1 and :XF002 takes "Name 1". The large count keeps
    // the block busy long enough for the signal to land in the middle of it.
    for (int i = 1; i <= 200000; ++i) csv << i << ";Name " << i << "\n";
    std::ofstream(home + "/job.kvc") << "[JobList]\n0Block=1\n\n[job0]\nOptExtern_Checked=True\n"
                                     << "optSqlImport_Checked=True\nOptSqlScript_Checked=True\nOptSqlAnzeige_Checked=True\n"
                                     << "SqlServer1FB_Checked=True\nsqlServer_Text=\nsqlDatabase_Text=" << fdb
                                     << "\nsqlUser_Text=SYSDBA\nsqlImpFolder_Text=" << home
                                     << "\nsqlimpFile_Text=rows.csv\noptSqlImpTyp3_Checked=True\n\n[sqlStatement0]\n"
                                     << "Count=1\nItem0=[..]<kvnblock>insert into lager (nr, name) values (:XF001, "
                                     << ":XF002)</kvnblock>\n";
  }
  const pid_t pid = Spawn({home + "/job.kvc", "/run"}, "FIREBIRD_LOCK=" + ScratchRoot() + "/fblock");
  ASSERT_GT(pid, 0);
  bool running = false;
  // Polls the journal every 50 ms, 2400 times at most, which is about 120 seconds. A signal sent
  // before the block has started would test the start of the run instead of the block.
  for (int i = 0; i < 120 * 20 && !running; ++i) {
    running = SqlJournal(home).find("kvnBlock gestartet") != std::string::npos;
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(running) << Stderr();
  ::kill(pid, SIGTERM);
  // A halted run ends with exit code 5, so the program has to handle the signal itself and leave
  // in its own way.
  EXPECT_EQ(Wait(pid, 120), 5) << Stderr();
  const std::string journal = SqlJournal(home);
  EXPECT_NE(Stdout().find(" 0 Fehler, angehalten"), std::string::npos) << Stdout() << journal;
  EXPECT_EQ(journal.find("connection shutdown"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("abgebrochen"), std::string::npos) << journal;
  std::smatch m;
  // The count is written with dots between thousands: "12.345 von 200.000" yields "12.345", and
  // without its dots "12345", the form in which count(*) comes back.
  ASSERT_TRUE(std::regex_search(journal, m, std::regex("([0-9.]+) von 200\\.000 Zeilen übernommen"))) << journal;
  std::string taken = m[1];
  taken.erase(std::remove(taken.begin(), taken.end(), '.'), taken.end());
  auto fb = OpenFirebird({fdb, "SYSDBA", ""});
  ASSERT_TRUE(fb.ok()) << fb.status().text;
  auto r = (*fb)->Query("select count(*) from lager");
  ASSERT_TRUE(r.ok()) << r.status().text;
  EXPECT_EQ(AllRows(**r), (std::vector<std::vector<std::string>>{{taken}}));
  // The result goes before the connection it was read from is closed.
  r->reset();
  (void)(*fb)->Close();
}

}  // namespace
}  // namespace kv::test
