// The program runs a job's data part from the command line without a window: it
// connects to an embedded Firebird database, runs a query with {INFO} and {HALT}
// columns and writes the SQL journal.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "FirebirdTestLock.h"
#include "ProgramRunTest.h"
#include "tasks/data/firebird/FirebirdConnection.h"

namespace kv {
namespace {

// Runs the database work in a child process and gives back its error text (empty when
// it succeeded). This test program so never starts the embedded engine itself: the leak
// check at its exit stops every thread, and on some machines that crashed on the engine's.
std::string InChild(const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork";
  if (pid == 0) {
    ::close(fds[0]);
    const std::string err = work();
    // What the pipe takes is all the parent reads; a short write only shortens the text.
    (void)!::write(fds[1], err.data(), err.size());
    ::_exit(err.empty() ? 0 : 1);
  }
  ::close(fds[1]);
  std::string err;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (err.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) err = "the child failed";
  return err;
}

class DataRunEndToEnd : public test::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    lock = test::FirebirdTestLock();
    // FIREBIRD_LOCK names it for the whole test program from the first call on.
    ASSERT_FALSE(lock.empty());
    ASSERT_STREQ(std::getenv("FIREBIRD_LOCK"), lock.c_str());
    db = home + "/lager.fdb";
    const std::string err = InChild([this]() -> std::string {
      auto c = CreateFirebirdDatabase({db, "SYSDBA", ""}, "UTF8");
      if (!c.ok()) return c.status().text;
      for (const char* sql : {"create table lager (nr integer, name varchar(40), fehler integer)",
                              "insert into lager values (1, 'Schrauben', 0)",
                              "insert into lager values (2, 'Müttern', 1)"})
        if (auto done = (*c)->Execute(sql); !done.ok()) return done.status().text;
      Status st = (*c)->Close();
      return st.ok() ? "" : st.text;
    });
    ASSERT_EQ(err, "");
  }

  void WriteJob(bool apf, const std::string& password) {
    std::ofstream out(home + "/daten.kvc");
    out << "[JobList]\n0Daten=1\n\n[job0]\nOptExtern_Checked=True\nOptSqlQuery_Checked=True\n"
        << "OptSqlAnzeige_Checked=True\nSqlServer1FB_Checked=True\nsqlServer_Text=\nsqlDatabase_Text=" << db
        << "\nsqlUser_Text=SYSDBA\nsqlPass_Text=" << password << "\nAPF_Checked=" << (apf ? "True" : "False")
        << "\n\n[sqlStatement0]\nCount=2\n"
        << "Item0=[..]select count(*) as \"{INFO}\", sum(fehler) as \"{HALT}\"\n"
        << "Item1=[..]from lager -- die Fehlerzeilen\n";
  }

  std::string Journal() {
    const std::string folder = home + "/data/karveno/rgj";
    if (!std::filesystem::exists(folder)) return {};
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      struct stat st {};
      ::stat(e.path().c_str(), &st);
      EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
      return Read(e.path().string());
    }
    return {};
  }

  std::string lock, db;
};

TEST_F(DataRunEndToEnd, QueryWithInfoAndHaltColumnsWritesTheSqlJournal) {
  WriteJob(true, "Geheim;1");
  // The job halted by its {HALT} column ends the run as a halted one.
  ASSERT_EQ(Run({home + "/daten.kvc", "/run"}, "FIREBIRD_LOCK=" + lock), 5) << Stderr();
  const std::string journal = Journal();
  EXPECT_NE(journal.find("[ Auftrag : Daten ] (0,0)"), std::string::npos) << journal;
  EXPECT_NE(journal.find("FB-SQL-Verbindung-1 : :" + db + " (SYSDBA) hergestellt"), std::string::npos) << journal;
  EXPECT_NE(journal.find("FB-SQL-Abfrage : Ergebnis {INFO} = 2"), std::string::npos) << journal;
  EXPECT_NE(journal.find("FB-SQL-Abfrage : Ergebnis {HALT} = 1 , Auftrag wird angehalten"), std::string::npos)
      << journal;
  EXPECT_NE(journal.find("FB-SQL-Abfrage : Zeilen : 1 eingelesen"), std::string::npos) << journal;
  EXPECT_NE(journal.find("getrennt"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("Geheim"), std::string::npos);
}

TEST_F(DataRunEndToEnd, WithoutTheAbortOptionTheJobGoesOn) {
  WriteJob(false, "");
  ASSERT_EQ(Run({home + "/daten.kvc", "/run"}, "FIREBIRD_LOCK=" + lock), 0) << Stderr();
  EXPECT_NE(Journal().find("Ergebnis {HALT} = 1 , Auftrag wird fortgesetzt"), std::string::npos) << Journal();
}

// Import, row block, query and export in one data part: the CSV rows go into the
// table, the query reads them back and the export writes them as CSV and XLSX.
TEST_F(DataRunEndToEnd, ImportBlockQueryAndExportRunInTheirOrder) {
  {
    std::ofstream(home + "/neu.csv") << "Nr;Name\n7;Dübel\n8;O'Brien\n";
    std::ofstream out(home + "/daten.kvc");
    out << "[JobList]\n0Daten=1\n\n[job0]\nOptExtern_Checked=True\noptSqlImport_Checked=True\n"
        << "OptSqlScript_Checked=True\nOptSqlExport_Checked=True\nOptSqlAnzeige_Checked=True\n"
        << "SqlServer1FB_Checked=True\nsqlServer_Text=\nsqlDatabase_Text=" << db << "\nsqlUser_Text=SYSDBA\n"
        << "sqlImpFolder_Text=" << home << "\nsqlimpFile_Text=neu.csv\noptSqlImpTyp3_Checked=True\n"
        << "optSqlImpFirstLineFieldNames_Checked=True\nsqlExpFolder_Text=" << home << "/export\n"
        << "sqlExpFile_Text=liste\nsqlExpReportName_Text=LAGER\nOptSqlExpTyp2_Checked=True\n"
        << "OptSqlExpTyp3_Checked=True\nOptSqlExpCsv2_Checked=True\nOptSqlExpCsv5_Checked=True\n"
        << "\n[sqlStatement0]\nCount=1\n"
        << "Item0=[..]<kvnblock>insert into lager (nr, name, fehler) values (:XF1_NR, :XF2_NAME, 0)</kvnblock>\n";
  }
  ASSERT_EQ(Run({home + "/daten.kvc", "/run"}, "FIREBIRD_LOCK=" + lock), 0) << Stderr();
  const std::string journal = Journal();
  EXPECT_NE(journal.find("SQL-Import : 2 Zeilen importiert"), std::string::npos) << journal;
  EXPECT_NE(journal.find("FB-SQL-Script-2 : Tabelle = lager"), std::string::npos) << journal;
  EXPECT_NE(journal.find("SQL-Export : 2 Zeilen exportiert"), std::string::npos) << journal;
  const std::string csv = Read(home + "/export/liste.CSV");
  EXPECT_NE(csv.find("7;D\xFC" "bel"), std::string::npos) << csv;  // Windows-1252 when every character fits
  EXPECT_TRUE(std::filesystem::exists(home + "/export/liste.XLSX"));
  const std::string err = InChild([this]() -> std::string {
    auto c = OpenFirebird({db, "SYSDBA", ""});
    if (!c.ok()) return c.status().text;
    auto r = (*c)->Query("select count(*) from lager where name in ('Dübel', 'O''Brien')");
    if (!r.ok()) return r.status().text;
    auto next = (*r)->Next();
    if (!next.ok() || !*next) return "no row";
    const std::string count = DbValueText((*r)->Value(0));
    return count == "2" ? "" : "count " + count;
  });
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace kv
