// The built-in commands of program lines: the dispatch order, and each command on real
// files, folders and a systemctl stand-in.
#include <gtest/gtest.h>
#include <set>
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include "ProgramTestUtil.h"
#include "foundation/DateUtils.h"
#include "foundation/DriveMapping.h"
#include "foundation/Identity.h"
#include "foundation/MemoryStatus.h"
#include "foundation/ServiceControl.h"
#include "jobs/options/ProgramKeywords.h"
#include "tasks/programs/BuiltinCommands.h"
#include "platform/EventPump.h"

namespace kv::test {
namespace {

struct DispatchRow {
  const char* name;
  const char* program;
  const char* keyword;  // empty: an outside program
};

class Dispatch : public ::testing::TestWithParam<DispatchRow> {};

TEST_P(Dispatch, FirstContainedKeywordWins) {
  const BuiltinCommand* c = FindBuiltin(GetParam().program);
  if (*GetParam().keyword == '\0') {
    EXPECT_EQ(c, nullptr);
  } else {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->keyword, GetParam().keyword);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Dispatch,
    ::testing::Values(DispatchRow{"HttpAddress", "https://example.org/x", "http"},
                      DispatchRow{"ProgramNamedHttpd", "/usr/sbin/httpd", "http"},
                      DispatchRow{"AnyCase", "XFREI", "xFrei"}, DispatchRow{"Map", " xMap ", "xMap"},
                      DispatchRow{"HttpBeforeXrep", "xrep-http", "http"}, DispatchRow{"Rename", "xRen", "xRen"},
                      DispatchRow{"Service", "xService", "xService"}, DispatchRow{"Sepa", "xSepa", "xSepa"},
                      DispatchRow{"Dub", "xdub", "xDub"}, DispatchRow{"Outside", "/bin/true", ""},
                      DispatchRow{"BatIsOutside", "xBat", ""}, DispatchRow{"RepIsNotRen", "xrep", "xRep"},
                      DispatchRow{"RenBeforeMap", "xmap-xren", "xRen"},
                      DispatchRow{"ServiceBeforeSepa", "xsepa xservice", "xService"},
                      DispatchRow{"ToolsAreOutside", "x7zip xFmpg", ""}, DispatchRow{"RoutesAreOutside", "xHtml xDaten", ""}),
    [](const ::testing::TestParamInfo<DispatchRow>& i) { return i.param.name; });

// The table binds a handler to every keyword the catalogue calls a built-in command and
// to no other, in the catalogue's order.
TEST(BuiltinTable, HoldsTheCatalogueBuiltinsInOrder) {
  std::vector<std::string_view> catalogue;
  for (const ProgramKeywordRow& row : kProgramKeywords)
    if (row.kind == KeywordKind::BuiltinCommand) catalogue.push_back(row.text);
  std::vector<std::string_view> table;
  for (const BuiltinCommand& c : BuiltinCommands()) table.push_back(c.keyword);
  EXPECT_EQ(table, catalogue);
}

using BuiltinTest = ProgramTest;

TEST_F(BuiltinTest, RenameAsAProgramLineIsNoSuccess) {
  EXPECT_FALSE(Run("xren", "neu.txt"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( xren neu.txt ... ) mit Fehler beendet"));
  EXPECT_EQ(app.ErrorExtern, 1);
  // Without waiting: no line, no success.
  app.Log.dxMemoAll.Clear();
  EXPECT_FALSE(Run("xren", "neu.txt", 0));
}

TEST_F(BuiltinTest, FreeMemory) {
  EXPECT_TRUE(Run("xfrei", "1"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "Freier Speicher ist OK, Soll=1MB Frei="));
  EXPECT_FALSE(Run("xfrei", "viel"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, " falscher Parameter, Angabe Speicher in MB"));
  EXPECT_FALSE(Run("xfrei", "999999999"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Zu wenig freier Speicher, Soll=999999999MB Frei="));
  // The command counts once and the runner once more (waiting form).
  EXPECT_EQ(app.ErrorExtern, 4);
}

// A machine with 8 GB of which 300 MB are available: the available memory decides.
TEST_F(BuiltinTest, FreeMemoryIsTheAvailableMemory) {
  WriteFile(tmp.Path("meminfo"), "MemTotal: 8388608 kB\nMemFree: 102400 kB\nMemAvailable: 307200 kB\n");
  SetMemInfoPathForTesting(tmp.Path("meminfo"));
  const bool enough = Run("xfrei", "256");
  const bool tooLittle = Run("xfrei", "512");
  SetMemInfoPathForTesting("");
  EXPECT_TRUE(enough);
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "Freier Speicher ist OK, Soll=256MB Frei=300MB"));
  EXPECT_FALSE(tooLittle);
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Zu wenig freier Speicher, Soll=512MB Frei=300MB"));
}

TEST_F(BuiltinTest, SubstituteDrive) {
  SetDriveLinkBaseForTesting(tmp.Path("data"));
  tmp.MakeDir("ordner");
  EXPECT_TRUE(Run("xmap", "Q: " + tmp.Path("ordner")));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( xmap Q ) Verbindung hergestellt"));
  EXPECT_EQ(SubstQuery("q:"), tmp.Path("ordner"));
  EXPECT_TRUE(Run("xmap", "Q: /d"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( xmap Q ) Verbindung getrennt"));
  EXPECT_EQ(SubstQuery("Q"), "");

  EXPECT_FALSE(Run("xmap", "R: /D"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Kein verbundenes Laufwerk R gefunden"));
  EXPECT_FALSE(Run("xmap", "R:"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Zu wenige Parameter angegeben"));
  SetDriveLinkBaseForTesting("");
}

TEST_F(BuiltinTest, MapPasswordIsNeverShown) {
  SetDriveLinkBaseForTesting(tmp.Path("data"));
  // A share that cannot be mounted here: every line shows the parameters masked.
  EXPECT_FALSE(Run("xmap", "S: //no-such-host-kv/share Geheim123 /user:anna"));
  EXPECT_FALSE(Run("xmap", "S: //no-such-host-kv/share  Geheim123 /user:anna", 0));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "********"));
  EXPECT_FALSE(AnyHas(app, "Geheim123"));
  SetDriveLinkBaseForTesting("");
}

// A failed "xmap" leaves the job's folders on the drive missing: a counted error whether
// or not its line waits. Only a login the server refused is tried again without the
// password, and the reason told is that of the try with the user and password written.
TEST_F(BuiltinTest, AFailedMapIsACountedErrorInEitherForm) {
  SetDriveLinkBaseForTesting(tmp.Path("data"));
  tmp.MakeDir("bin");
  const EnvGuard path("PATH", tmp.Path("bin") + ":/usr/bin:/bin");
  struct Row {
    const char* name;
    std::string params;
    std::string refusal;  // what the stand-in writes, for the first try and the later ones
    std::string later;
    long long seconds;    // 0: the line does not wait
    int tries;
    std::string says;
  };
  const Row rows[] = {
      {"a refused password, waiting", "S: //srv/share Falsch /user:anna", "mount error(13): Permission denied",
       "mount error(2): No such file or directory", 10, 2, "Zugriff verweigert: Benutzername oder Kennwort"},
      {"a refused password, not waiting", "S: //srv/share Falsch /user:anna", "mount error(13): Permission denied",
       "mount error(13): Permission denied", 0, 3, "Zugriff verweigert: Benutzername oder Kennwort"},
      {"the server away", "S: //srv/share Geheim /user:anna", "mount error(112): Host is down", "", 0, 1,
       "Freigabe //srv/share ist nicht erreichbar"},
      {"the system forbids the mount", "S: //srv/share Geheim /user:anna", "mount error(1): Operation not permitted",
       "", 10, 1, "/etc/fstab"},
      {"too few words", "S:", "", "", 0, 0, "Zu wenige Parameter angegeben"},
      {"a drive that is not connected removed", "T: /d", "", "", 0, 0, "Kein verbundenes Laufwerk T gefunden"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(tmp.Path("calls"));
    Script("bin/mount.cifs", "cat > /dev/null\necho x >> '" + tmp.Path("calls") +
                                 "'\n[ \"$(wc -l < '" + tmp.Path("calls") + "')\" -gt 1 ] && echo '" + r.later +
                                 "' >&2 || echo '" + r.refusal + "' >&2\nexit 32");
    const int before = app.ErrorExtern;
    app.Log.dxMemoErr.Clear();
    EXPECT_FALSE(Run("xmap", r.params, r.seconds));
    EXPECT_EQ(app.ErrorExtern, before + 1);
    EXPECT_TRUE(HasPart(app.Log.dxMemoErr, r.says)) << (app.Log.dxMemoErr.Empty() ? "" : app.Log.dxMemoErr[0]);
    const std::string calls = ReadText(tmp.Path("calls"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), r.tries);
    EXPECT_FALSE(IsDriveMapped("S"));
  }
  SetDriveLinkBaseForTesting("");
}

TEST_F(BuiltinTest, ReplaceTexts) {
  const std::string f = tmp.Path("t/a.txt");
  Make("t/a.txt", "eins zwei eins\r\n", Now());
  EXPECT_TRUE(Run("xrep", tmp.Path("t/*.txt") + " eins drei"));
  EXPECT_EQ(ReadText(f), "drei zwei eins\r\n");  // first occurrence only without "a"
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "verarbeitet : 1 x eins durch drei ersetzt."));

  // First line a blank in quotes: the separator; "a" and "b".
  EXPECT_TRUE(Run("xrep", "\" \"\xC2\xB6:: Kommentar\xC2\xB6" + f + " eins vier a b"));
  EXPECT_EQ(ReadText(f), "drei zwei vier\r\n");
  EXPECT_TRUE(FileExists(f + ".bak"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( xrep Das Trennzeichen in der 1. Zeile )  = { } "));
}

struct RefusedFile {
  const char* name;
  const char* command;
};

class RefusedFiles : public ProgramTest, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedFiles, BinaryReadOnlyAndMissingStayUnchanged) {
  const std::string cmd = GetParam().command;
  const std::string args = cmd == "xrep" ? " a b" : "";
  const std::string bin = tmp.Path("bin.dat");
  const std::string binary("a\0b\na\0b\n", 8);
  WriteFile(bin, binary);
  EXPECT_FALSE(Run(cmd, bin + args));
  EXPECT_EQ(ReadText(bin), binary);

  const std::string ro = Make("ro.txt", "a\na\n", Now());
  ::chmod(ro.c_str(), 0444);
  EXPECT_FALSE(Run(cmd, ro + args));
  EXPECT_EQ(ReadText(ro), "a\na\n");

  EXPECT_FALSE(Run(cmd, tmp.Path("fehlt.txt") + args));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Datei(en) nicht gefunden"));
  EXPECT_EQ(app.ErrorExtern, 3);
}

INSTANTIATE_TEST_SUITE_P(Commands, RefusedFiles,
                         ::testing::Values(RefusedFile{"Replace", "xrep"}, RefusedFile{"Duplicates", "xdub"}),
                         [](const ::testing::TestParamInfo<RefusedFile>& i) { return i.param.name; });

TEST_F(BuiltinTest, RemoveDuplicateLines) {
  const std::string f = Make("d.txt", "Eins\r\neins\r\nzwei\r\nEins\r\n", Now());
  EXPECT_TRUE(Run("xdub", f + " i l"));
  EXPECT_EQ(ReadText(f), "Eins\r\neins\r\nzwei\r\n");
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "verarbeitet : 1 Dublette(n) entfernt."));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( xdub Eins ) "));
  // Without "i" lines that differ in case are duplicates.
  EXPECT_TRUE(Run("xdub", f));
  EXPECT_EQ(ReadText(f), "Eins\r\nzwei\r\n");
}

// Service control against a systemctl stand-in on a private PATH (these machines have
// no service manager).
class SystemctlStandInTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    tmp.MakeDir("bin");
    tmp.MakeDir("state");
    const std::string st = tmp.Path("state");
    Script("bin/systemctl",
           "st=" + st + "\n"
           "[ \"$1\" = -H ] && { echo \"$2\" > $st/host; shift 2; }\n"
           "cmd=$1; shift\n"
           "while [ \"$1\" != -- ]; do shift; done; shift; svc=$1\n"
           "case $cmd in\n"
           " show) if [ -f $st/$svc ]; then echo LoadState=loaded; echo ActiveState=$(cat $st/$svc);"
           " else echo LoadState=not-found; echo ActiveState=inactive; fi ;;\n"
           " start) [ -f $st/$svc ] || exit 5;"
           " if [ -f $st/$svc.slow ]; then echo $$ > $st/$svc.tmp; mv $st/$svc.tmp $st/$svc.running; exec sleep 600; fi;"
           " if [ -f $st/$svc.hang ]; then echo activating > $st/$svc;"
           " else echo active > $st/$svc; fi ;;\n"
           " stop) [ -f $st/$svc ] || exit 5; echo inactive > $st/$svc ;;\n"
           "esac");
    const char* old = std::getenv("PATH");
    path.Set(tmp.Path("bin") + ":" + (old ? old : ""));
    SetServiceWaitLimitMs(1000);
  }
  void TearDown() override {
    SetServiceWaitLimitMs(60000);
    ProgramTest::TearDown();
  }
  EnvGuard path{"PATH"};
};

TEST_F(SystemctlStandInTest, StartStopRestartAndState) {
  WriteFile(tmp.Path("state/druck"), "inactive\n");
  EXPECT_EQ(ServiceState("", "druck"), 1);
  EXPECT_TRUE(Run("xservice", "start druck"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "(  druck ) wurde gestartet"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "(  druck ) Status : 4"));
  EXPECT_TRUE(Run("xservice", "restart druck \\\\server1"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( \\\\server1 druck ) wurde angehalten"));
  EXPECT_EQ(ReadText(tmp.Path("state/host")), "server1\n");
  EXPECT_TRUE(Run("xservice", "STOP druck"));
  EXPECT_EQ(ReadText(tmp.Path("state/druck")), "inactive\n");
}

TEST_F(SystemctlStandInTest, UnknownServiceAndCommand) {
  EXPECT_FALSE(Run("xservice", "start fehlt"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "(  fehlt ) konnte nicht gestartet werden"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "(  fehlt ) Status : 4294967295"));
  EXPECT_FALSE(Run("xservice", "pause fehlt"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Bitte einen Befehl angeben : stop start restart"));
  EXPECT_FALSE(Run("xservice", "start"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Bitte angeben : Befehl ServiceName [MaschinenName]"));
}

TEST_F(SystemctlStandInTest, AServiceThatNeverStartsEndsTheWaitAtTheLimit) {
  WriteFile(tmp.Path("state/haengt"), "inactive\n");
  WriteFile(tmp.Path("state/haengt.hang"), "");
  EXPECT_FALSE(Run("xservice", "start haengt"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "(Zeitlimit)")) << app.Log.dxMemoErr.Text();
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "(  haengt ) Status : 2"));
}

// A halt while "xservice" waits for systemctl ends the tool at once: the command is
// broken off, not failed.
TEST_F(SystemctlStandInTest, AHaltEndsTheWaitForTheTool) {
  WriteFile(tmp.Path("state/langsam"), "inactive\n");
  WriteFile(tmp.Path("state/langsam.slow"), "");
  const std::string running = tmp.Path("state/langsam.running");
  // Far above what the halt needs: a halt that is not heeded fails after five minutes.
  SetServiceWaitLimitMs(300000);
  SetMessagePump([&] {
    if (FileExists(running)) app.A_Halt.Tag = 1;
  });
  const bool ok = Run("xservice", "start langsam", 600);
  SetMessagePump(nullptr);
  pid_t tool = 0;
  std::istringstream(ReadText(running)) >> tool;
  if (tool > 0) ::kill(-tool, SIGKILL);  // whatever failed, it does not outlive the test
  EXPECT_FALSE(ok);
  ASSERT_GT(tool, 0);
  EXPECT_TRUE(Gone(tool));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " ... ) von Benutzer angehalten")) << app.Log.dxMemoAll.Text();
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Programm wurde angehalten.")) << app.Log.dxMemoErr.Text();
  EXPECT_EQ(app.ErrorExtern, 0);
  EXPECT_EQ(app.ErrorCountAll, 0);
}

TEST_F(BuiltinTest, BatchScriptNeverTakesOrRemovesAnotherRunsScript) {
  // Another run's scripts hold every name this call could arrive at for the next 30
  // seconds: the call takes a free name beside them and leaves theirs as they are.
  EnvGuard runtime("XDG_RUNTIME_DIR", tmp.Path(""));
  tmp.MakeDir("karveno");
  std::string id = RunId;
  for (char& c : id)
    if (c == '/' || c == ' ') c = '_';
  const TDateTime start = Now();
  std::set<std::string> theirs;
  for (int ms = 0; ms < 30000; ++ms) {
    const std::string name = tmp.Path("karveno/karveno-" + FileStampText(start + ms / 86400000.0) + "-" + id + ".sh");
    if (theirs.insert(name).second) WriteFile(name, "exit 0\n");
  }
  const std::string out = tmp.Path("bat.txt");
  EXPECT_TRUE(Run("xBat eins", "echo \"$1\" > " + out));
  runtime.Restore();
  EXPECT_EQ(ReadText(out), "eins\n");
  StringList left;
  EXPECT_EQ(static_cast<std::size_t>(ListFiles(tmp.Path("karveno"), "*.sh", left)), theirs.size());
  for (const std::string& name : theirs) ASSERT_EQ(ReadText(name), "exit 0\n") << name;
}

TEST_F(BuiltinTest, BatchScriptRunsAndIsRemoved) {
  const std::string out = tmp.Path("bat.txt");
  vars["AktDatei"] = "a; touch " + tmp.Path("PWNED");
  const EnvGuard runtime("XDG_RUNTIME_DIR", tmp.Path(""));
  EXPECT_TRUE(Run("xBat eins", "echo \"$1\" > " + out + "\xC2\xB6" "echo %AktDatei% >> " + out));
  EXPECT_EQ(ReadText(out), "eins\na; touch " + tmp.Path("PWNED") + "\n");
  EXPECT_FALSE(FileExists(tmp.Path("PWNED")));
  StringList left;
  EXPECT_EQ(ListFiles(tmp.Path("karveno"), "*.sh", left), 0);
  // The start line names the line as written, the end line the shell and its script.
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( xBat eins echo \"$1\" > " + out));
  bool ended = false;
  for (const std::string& l : app.Log.dxMemoAll)
    ended = ended || (l.find("( /bin/sh /C " + tmp.Path("karveno/karveno-")) != std::string::npos &&
                      l.find(" ... ) normal beendet") != std::string::npos);
  EXPECT_TRUE(ended) << app.Log.dxMemoAll.Text();

  // A private folder that cannot be made: a clear start error, counted.
  runtime.Set(tmp.Path("blocked"));
  tmp.MakeDir("blocked");
  WriteFile(tmp.Path("blocked/karveno"), "kein Ordner");
  app.ErrorExtern = 0;
  EXPECT_FALSE(Run("xbat", "echo nie"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " mit Fehler beendet"));
  EXPECT_EQ(app.ErrorExtern, 1);
}

TEST_F(BuiltinTest, SepaWithoutConverterAndHttpToNoServer) {
  EXPECT_FALSE(Run("xSepa", tmp.Path("zahlung.txt")));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "SEPA-Umwandlung ist nicht verfügbar"));
  EXPECT_FALSE(Run("http://127.0.0.1:1/x", tmp.Path("x.html")));
  EXPECT_FALSE(FileExists(tmp.Path("x.html")));
  EXPECT_EQ(app.ErrorExtern, 3);
}

TEST(ArgWords, TwoBlanksEndTheSplit) {
  EXPECT_EQ(SplitArgWords("X: //srv/sh  pw /user:u"), (std::vector<std::string>{"X:", "//srv/sh", "pw /user:u"}));
  EXPECT_EQ(SplitArgWords("a b c"), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace kv::test

#include "tasks/programs/ProgramSystemStep.h"

namespace kv::test {
namespace {

// loginctl and systemctl stand-ins on a private PATH: nothing here may end a session
// or the machine.
TEST_F(SystemctlStandInTest, SystemCommandAsksTheStandIns) {
  Script("bin/loginctl", "echo \"$@\" > " + tmp.Path("state/loginctl") + "\nexit 0");
  Script("bin/systemctl", "echo \"$@\" > " + tmp.Path("state/systemctl") + "\nexit 1");
  ProgramSystemStep step;
  const EnvGuard session("XDG_SESSION_ID", "c7");
  step.SystemCommand(engine, 1);
  EXPECT_EQ(ReadText(tmp.Path("state/loginctl")), "terminate-session c7\n");
  EXPECT_TRUE(app.Log.dxMemoAll.Empty());
  step.SystemCommand(engine, 3);
  EXPECT_EQ(ReadText(tmp.Path("state/systemctl")), "poweroff\n");
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "|   Systembefehl fehlgeschlagen : Windows runterfahren "));
  step.SystemCommand(engine, 2);
  EXPECT_EQ(ReadText(tmp.Path("state/systemctl")), "reboot\n");
}

}  // namespace
}  // namespace kv::test

#include "foundation/net/UrlDownload.h"
#include "support/TestHttpServer.h"

namespace kv::test {
namespace {

TEST_F(BuiltinTest, HttpSavesTheAddressIntoTheFile) {
  TestHttpServer& server = TestHttpServer::Get();
  ASSERT_TRUE(WriteFileAtomic(server.docroot() + "/seite.html", "<p>Hallo</p>").ok());
  DownloadLimits limits;
  limits.caFile = server.caFile();
  SetDownloadLimits(limits);
  const std::string target = tmp.Path("seite.html");
  EXPECT_TRUE(Run(server.Https("/docs/seite.html"), target)) << app.Log.dxMemoErr.Text() << app.Log.dxMemoAll.Text();
  EXPECT_EQ(ReadText(target), "<p>Hallo</p>");
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " " + target + " )  ausgeführt"));

  // A redirect loop: the old file stays, the reason is in the error line.
  EXPECT_FALSE(Run(server.Http("/loop"), target));
  EXPECT_EQ(ReadText(target), "<p>Hallo</p>");
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "zu viele Weiterleitungen"));
  SetDownloadLimits({});
}

// The CA file of the program CFG ("CaFile") is trusted as by the web part and the update;
// without it the server's certificate is not.
TEST_F(BuiltinTest, HttpTrustsTheCaFileOfTheProgramCfg) {
  TestHttpServer& server = TestHttpServer::Get();
  ASSERT_TRUE(WriteFileAtomic(server.docroot() + "/cfg-ca.html", "<p>CA</p>").ok());
  const std::string target = tmp.Path("cfg-ca.html");
  app.CaFile.clear();
  EXPECT_FALSE(Run(server.Https("/docs/cfg-ca.html"), target));
  EXPECT_FALSE(FileExists(target));
  app.CaFile = server.caFile();
  EXPECT_TRUE(Run(server.Https("/docs/cfg-ca.html"), target)) << app.Log.dxMemoErr.Text();
  EXPECT_EQ(ReadText(target), "<p>CA</p>");
  app.CaFile.clear();
}

}  // namespace
}  // namespace kv::test
