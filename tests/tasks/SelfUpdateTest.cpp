/*
 * Exercises the self-update from the download to the replaced program, against a test web server
 * whose document folder the tests write into. The fixture creates an old program file, two signing
 * keys and hooks that record each dialog text in a vector instead of showing it. A test publishes
 * a package with its signature, points app.UpdateUrl at it, and runs the update through Upgrade or
 * CheckAutoUpdate. It then compares the program's bytes, the recorded texts, the restart count and
 * the protocol. Publishing depends on the paths and keys from SetUp, and the recorded vectors grow
 * until a test clears them.
 */
#include "tasks/web/SelfUpdate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/EngineFixture.h"
#include "platform/Folders.h"
#include "support/EnvGuard.h"
#include "support/TestHttpServer.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::TestHttpServer;

// Creates missing parent folders and replaces an existing file. The time is set as the last step,
// because writing the content would move it to now again.
void WriteFileWithTime(const std::string& path, const std::string& bytes, std::time_t mtime, mode_t mode = 0644) {
  fs::create_directories(fs::path(path).parent_path());
  // The unnamed stream is closed at the end of this statement, so the bytes are flushed before the
  // mode and the time are set.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(path.c_str(), mode);
  // The first entry is the access time, the second the modification time; both get whole seconds.
  struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A file that cannot be opened gives an empty string, so a missing program shows up as a failed
// comparison and not as an exception.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Keeps blanks and shell characters in a path literal. The text itself must not contain a single
// quote, which would end the quoting early.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs a shell line of the test's own making (paths of its temporary folder only).
void Shell(const std::string& line) { ASSERT_EQ(std::system(line.c_str()), 0) << line; }

// Looks for part anywhere inside a text, so a message number is enough to find a longer message.
// An empty list gives false.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

class SelfUpdateTest : public test::EngineTest {
 public:
  // The order matters: the folders come before the keys, the keys before publicKey, and the
  // program file before the hooks that name it.
  void SetUp() override {
    EngineTest::SetUp();
    server = &TestHttpServer::Get();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The server object is shared through Get(), so process id and test name keep the packages of
    // different tests apart. webDir is the folder on disk and webPath the same folder as the
    // server addresses it; both must end in the same name.
    webDir = server->docroot() + "/upd-" + std::to_string(::getpid()) + "-" + name;
    webPath = "/docs/upd-" + std::to_string(::getpid()) + "-" + name;
    fs::create_directories(webDir);
    // KV_SOURCE_DIR must be set in the environment, since a std::string cannot be built from a
    // null pointer.
    scripts = std::string(std::getenv("KV_SOURCE_DIR")) + "/scripts/make_update_package.sh";
    key = tmp.Path("keys/maker.pem");
    otherKey = tmp.Path("keys/other.pem");
    fs::create_directories(tmp.Path("keys"));
    // Nothing else here writes the two key files that the signing steps read later, so KeyLine
    // also matters for the second key, whose returned line is dropped.
    publicKey = KeyLine(key);
    (void)KeyLine(otherKey);
    // The installed program is two days old; the package is of today.
    program = tmp.Path("programm/karveno");
    // 2 * 86400 is 172800 seconds, so the program's date lies on an earlier calendar day and not
    // just some hours back, which the day comparison needs.
    WriteFileWithTime(program, "#!/bin/sh\necho alt\n", std::time(nullptr) - 2 * 86400, 0755);
    app.UpdatePublicKey = publicKey;
    app.CaFile = server->caFile();
    // These lambdas hold this and write into the fixture's vectors, so hooks must not be used
    // after the fixture is gone.
    hooks.info = [this](const std::string& t) { infos.push_back(t); return true; };
    hooks.warning = [this](const std::string& t) { warnings.push_back(t); return true; };
    // Reads answer at the moment of the question, so a test can switch to "No" after SetUp has
    // run.
    hooks.ask = [this](const std::string& t) { questions.push_back(t); return answer; };
    hooks.timedNote = [this](const std::string& t) { notes.push_back(t); };
    // Counts the request and reports success, so the test process itself goes on running.
    hooks.restart = [this](RunContext&) { ++restarts; return Status::Ok(); };
    hooks.programFile = program;
    // A private temp folder of this test alone: other tests leave their packages in theirs.
    fs::create_directories(tmp.Path("run"));
    ::chmod(tmp.Path("run").c_str(), 0700);
    // The XDG specification wants this folder to belong to the user with mode 0700, hence the
    // chmod before it is set.
    runtime.Set(tmp.Path("run"));
  }

  // Returns the value behind the first equals sign of the script's output, without its line end.
  // With "K=ab==\n" the result is "ab==": later equals signs stay. Without any equals sign, npos +
  // 1 wraps to 0 and the whole line is kept.
  std::string KeyLine(const std::string& file) {
    const std::string out = tmp.Path("keys/line.txt");
    // A failing command ends Shell alone, because ASSERT_EQ returns from the function it stands
    // in; KeyLine would still go on and read the output file.
    Shell(Quoted(scripts) + " key " + Quoted(file) + " > " + Quoted(out));
    std::string line = ReadAll(out);
    line = line.substr(line.find('=') + 1);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
  }
  // A package of a new program, signed by the given key, published as "setup.run".
  void PublishPackage(const std::string& signingKey, const std::string& newProgram = "#!/bin/sh\necho neu\n") {
    // The new program is built outside webDir, and the script turns it into the published
    // setup.run. Its default text differs from the old program in one word, "neu" for "alt", which
    // is how the tests tell them apart.
    const std::string built = tmp.Path("neu/karveno");
    WriteFileWithTime(built, newProgram, std::time(nullptr), 0755);
    Shell(Quoted(scripts) + " package " + Quoted(built) + " " + Quoted(signingKey) + " " +
          Quoted(webDir + "/setup.run"));
  }
  // Any script as the package, signed with the maker's key.
  void PublishScript(const std::string& script) {
    // The script has to be in place before openssl runs, because the signature covers its exact
    // bytes. The detached signature lies beside it under the same name with .sig added.
    WriteFileWithTime(webDir + "/setup.run", script, std::time(nullptr), 0755);
    Shell("openssl dgst -sha256 -sign " + Quoted(key) + " -out " + Quoted(webDir + "/setup.run.sig") + " " +
          Quoted(webDir + "/setup.run"));
  }
  // Lists downloaded packages still lying in the user's private temp folder. If that folder cannot
  // be determined the list is empty.
  std::vector<std::string> SetupFilesLeft() {
    std::string dir;
    std::vector<std::string> out;
    if (!UserPrivateTempDir(dir).ok()) return out;
    // rfind with start position 0 can match at the beginning only, so this is a prefix test on the
    // file name.
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("karvenoSetup-", 0) == 0) out.push_back(e.path().string());
    return out;
  }
  // Notes the packages left over before the update starts, so a test can show that the update
  // added none. The SelfUpdate object is made here, after the test has adjusted hooks.
  void Upgrade() {
    before = SetupFilesLeft();
    SelfUpdate update(hooks);
    update.A_UpgradeExecute(engine);
  }
  // Compares the content with the text SetUp writes; both literals must be changed together. Mode
  // and time are not looked at.
  bool ProgramUnchanged() { return ReadAll(program) == "#!/bin/sh\necho alt\n"; }

  TestHttpServer* server = nullptr;
  std::string webDir, webPath, scripts, key, otherKey, publicKey, program;
  SelfUpdateHooks hooks;
  std::vector<std::string> infos, warnings, questions, notes, before;
  // The reply to the update question; true lets the update proceed.
  bool answer = true;
  int restarts = 0;
  test::EnvGuard runtime{"XDG_RUNTIME_DIR"};
};

// The straight path: one question, two progress notes, the new bytes in place of the old ones and
// exactly one restart.
TEST_F(SelfUpdateTest, SignedPackageIsInstalledAndTheProgramRestarts) {
  PublishPackage(key);
  app.UpdateUrl = server->Https(webPath + "/setup.run");
  Upgrade();
  EXPECT_EQ(ReadAll(program), "#!/bin/sh\necho neu\n");
  // ASSERT and not EXPECT, since the next line indexes the first question.
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("Meldung #001\r\nEs ist eine neuere Version - "), std::string::npos);
  EXPECT_TRUE(Contains(notes, "Meldung #003"));
  EXPECT_TRUE(Contains(notes, "Meldung #004"));
  EXPECT_EQ(restarts, 1);
  // The streamed part is evaluated only when the check fails, so warnings[0] is not touched while
  // the vector is empty.
  EXPECT_TRUE(warnings.empty()) << warnings[0];
}

TEST_F(SelfUpdateTest, NothingUnverifiedEverRuns) {
  struct Row {
    const char* name;
    // Called with the running test. The test body is a class derived from the fixture, and
    // reaching members through a SelfUpdateTest reference works because they are public.
    std::function<void(SelfUpdateTest&)> prepare;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"signed by another key", [](SelfUpdateTest& t) { t.PublishPackage(t.otherKey); },
       "Die Signatur der neuen Version ist ungültig"},
      {"signature missing",
       [](SelfUpdateTest& t) {
         t.PublishPackage(t.key);
         fs::remove(t.webDir + "/setup.run.sig");
       },
       "Die Signatur der neuen Version fehlt"},
      {"package changed after signing",
       [](SelfUpdateTest& t) {
         // Appends after signing, so the signature still belongs to the shorter file. The key is
         // the right one here, which separates this row from the first.
         t.PublishPackage(t.key);
         std::ofstream(t.webDir + "/setup.run", std::ios::app) << "\necho boese\n";
       },
       "Die Signatur der neuen Version ist ungültig"},
      {"no public key in the CFG file",
       [](SelfUpdateTest& t) {
         // Package and signature are good in this row; just the setting is empty, and the warning
         // has to name it.
         t.PublishPackage(t.key);
         t.app.UpdatePublicKey.clear();
       },
       "UpdatePublicKey"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Both vectors are emptied for each row, as the checks below count from zero. restarts is not
    // reset, so it must stay 0 over the whole table.
    warnings.clear();
    notes.clear();
    // Undoes what a row may have done to the setting. It has to come before prepare, or the row
    // that clears the key would have no effect.
    app.UpdatePublicKey = publicKey;
    r.prepare(*this);
    app.UpdateUrl = server->Https(webPath + "/setup.run");
    Upgrade();
    EXPECT_TRUE(ProgramUnchanged());
    ASSERT_EQ(warnings.size(), 1u);
    // The head of the message is common to the four rows; the next check looks for the reason that
    // belongs to the row.
    EXPECT_NE(warnings[0].find("Meldung #005\r\nDie neue Version konnte nicht heruntergeladen werden!"),
              std::string::npos);
    EXPECT_NE(warnings[0].find(r.expected), std::string::npos) << warnings[0];
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(restarts, 0);
    // A refused package must not stay behind in the temp folder.
    EXPECT_EQ(SetupFilesLeft(), before);
  }
}

TEST_F(SelfUpdateTest, OnlyHttpsIsAsked) {
  // A correctly signed package is available, so the protocol alone can be the reason for the
  // refusal.
  PublishPackage(key);
  const std::string plain = server->Http(webPath + "/setup.run");
  struct Row {
    const char* name;
    std::string url;
    const char* expected;
  };
  // The second row starts with an HTTPS address that passes the first check and is then sent on to
  // the plain one, so the rule must also hold for redirects.
  for (const Row& r : {Row{"plain HTTP address", plain, "Die Aktualisierung ist nur über HTTPS erlaubt"},
                       Row{"redirect to plain HTTP", server->Https("/redirect?to=" + plain), "Protokoll nicht erlaubt"}}) {
    SCOPED_TRACE(r.name);
    warnings.clear();
    app.UpdateUrl = r.url;
    Upgrade();
    EXPECT_TRUE(ProgramUnchanged());
    ASSERT_EQ(warnings.size(), 1u);
    // Position 0 means the warning must begin with this text, with nothing in front of it.
    EXPECT_EQ(warnings[0].rfind("Fehler #006\r\nEs konnte keine neuere Version gefunden werden!\r\n", 0), 0u);
    EXPECT_NE(warnings[0].find(r.expected), std::string::npos) << warnings[0];
    // questions is not cleared between the rows, so this covers both of them.
    EXPECT_TRUE(questions.empty());
  }
}

TEST_F(SelfUpdateTest, UntrustedServerIsAFailedCheck) {
  PublishPackage(key);
  // Apart from the port, this is the same package and path as in the successful test. The failure
  // counts as a failed search, Fehler #006, and not as a failed download, Meldung #005.
  app.UpdateUrl = "https://localhost:" + std::to_string(server->expiredPort()) + webPath + "/setup.run";
  Upgrade();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Fehler #006", 0), 0u);
  EXPECT_TRUE(ProgramUnchanged());
}

TEST_F(SelfUpdateTest, OnlyALaterDayIsNewer) {
  PublishPackage(key);
  app.UpdateUrl = server->Https(webPath + "/setup.run");
  // With UTIME_NOW in the nanosecond field the seconds are ignored. Program and package then carry
  // the same day, and a package newer by mere moments must not be offered.
  struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};  // the program of today
  ::utimensat(AT_FDCWD, program.c_str(), times, 0);
  Upgrade();
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0], "Meldung #002\r\nEs ist keine neuere Version verfügbar.");
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(ProgramUnchanged());
}

// A server without the package's date: the user is told why nothing is installed. And a
// "No" to the question installs nothing either.
TEST_F(SelfUpdateTest, NoServerDateIsARefusalWithItsReasonAndNoMeansNothingHappens) {
  PublishPackage(key);
  // The query makes the server leave out the date, while the package itself is valid.
  app.UpdateUrl = server->Https(webPath + "/setup.run?nolm=1");
  Upgrade();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Meldung #005\r\nDie neue Version konnte nicht heruntergeladen werden!\r\n"
                              "Der Update-Server nennt kein Datum der neuen Version (Last-Modified)",
                              0),
            0u)
      << warnings[0];
  // A missing date must neither pass as "not newer" nor lead to the question.
  EXPECT_TRUE(infos.empty() && questions.empty());
  EXPECT_TRUE(notes.empty());
  // questions is still empty at this point, so the count of 1 below belongs to the second run.
  warnings.clear();
  app.UpdateUrl = server->Https(webPath + "/setup.run");
  answer = false;
  Upgrade();
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(ProgramUnchanged());
}

TEST_F(SelfUpdateTest, SetupFailuresAreReportedAndTheOldProgramStays) {
  struct Row {
    const char* name;
    const char* script;
    // Limit in seconds. The failing script gets 30 and ends long before; the hanging one sleeps 30
    // against a limit of 1.
    int timeout;
    const char* expected;
  };
  for (const Row& r : {Row{"setup fails", "#!/bin/sh\nexit 3\n", 30,
                           "Fehler #001\r\nAktualisierung\r\nDas Installationsprogramm endete mit Status 3"},
                       Row{"setup hangs", "#!/bin/sh\nsleep 30\n", 1,
                           "Fehler #003\r\nDie Aktualisierung wurde nach 1 Sekunden beendet"}}) {
    SCOPED_TRACE(r.name);
    app.Log.dxMemoErr.Clear();
    PublishScript(r.script);
    app.UpdateUrl = server->Https(webPath + "/setup.run");
    // Must be set before Upgrade, which builds its SelfUpdate from hooks.
    hooks.setupTimeoutSeconds = r.timeout;
    Upgrade();
    EXPECT_TRUE(ProgramUnchanged());
    const std::string expected = r.expected;
    // The first 11 characters are the number, such as "Fehler #001"; the next check takes what
    // follows the last line break. Looking for them separately leaves open how the log arranges
    // the lines between.
    EXPECT_TRUE(HasPart(app.Log.dxMemoErr, expected.substr(0, 11))) << app.Log.dxMemoErr.Text();
    EXPECT_TRUE(HasPart(app.Log.dxMemoErr, expected.substr(expected.rfind('\n') + 1))) << app.Log.dxMemoErr.Text();
    EXPECT_EQ(restarts, 0);
  }
}

TEST_F(SelfUpdateTest, CheckAutoUpdateByTheStateOfAXX) {
  app.UpdateUrl = server->Http(webPath + "/setup.run");  // refused: nothing is installed
  // One object serves the three states, and the protocol is not cleared between them. The
  // unchecked state has to come first, as its check wants the update line to be absent.
  SelfUpdate update(hooks);
  Opt("AXX").SetState(CheckState::Unchecked);
  update.CheckAutoUpdate(engine);
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(HasPart(app.Log.dxMemoAll, "Aktualisierung karvenoSetup"));

  Opt("AXX").SetState(CheckState::Checked);
  update.CheckAutoUpdate(engine);
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " :  Aktualisierung karvenoSetup"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " :  Keine Aktualisierung durchgeführt"));
  EXPECT_EQ(restarts, 0);

  Opt("AXX").SetState(CheckState::Grayed);
  update.CheckAutoUpdate(engine);
  // The grayed state restarts the program although the address is refused and nothing was
  // installed.
  EXPECT_EQ(restarts, 1);
}

// Started by a run (AXX checked, the silent mode): every refusal says why in the
// protocol and on standard error, a refused package is an error of the run, and only a
// run that installed nothing says so.
TEST_F(SelfUpdateTest, InARunEveryOutcomeIsInTheProtocol) {
  struct Row {
    const char* name;
    std::function<void(SelfUpdateTest&)> prepare;
    const char* expected;  // the protocol line's text after the time stamp
    // Expected value of ErrorCountAll after the row; "not newer" is a normal outcome and counts 0.
    int errors;
    bool installed;
  };
  const std::vector<Row> rows = {
      {"plain HTTP address",
       [](SelfUpdateTest& t) { t.app.UpdateUrl = t.server->Http(t.webPath + "/setup.run"); },
       "Fehler #006 Es konnte keine neuere Version gefunden werden! Die Aktualisierung ist nur über HTTPS erlaubt", 1,
       false},
      {"bad signature",
       [](SelfUpdateTest& t) { t.PublishPackage(t.otherKey); },
       "Meldung #005 Die neue Version konnte nicht heruntergeladen werden! Die Signatur der neuen Version ist ungültig",
       1, false},
      {"missing signature",
       [](SelfUpdateTest& t) { fs::remove(t.webDir + "/setup.run.sig"); },
       "Meldung #005 Die neue Version konnte nicht heruntergeladen werden! Die Signatur der neuen Version fehlt", 1,
       false},
      {"no date from the server",
       [](SelfUpdateTest& t) { t.app.UpdateUrl = t.server->Https(t.webPath + "/setup.run?nolm=1"); },
       "Meldung #005 Die neue Version konnte nicht heruntergeladen werden! Der Update-Server nennt kein Datum der "
       "neuen Version (Last-Modified)",
       1, false},
      {"no package on the server",
       [](SelfUpdateTest& t) { t.app.UpdateUrl = t.server->Https(t.webPath + "/fehlt.run"); },
       "Fehler #006 Es konnte keine neuere Version gefunden werden!", 1, false},
      {"not newer",
       [](SelfUpdateTest& t) {
         // Changes the program's date and leaves the package alone, so both are of today.
         struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
         ::utimensat(AT_FDCWD, t.program.c_str(), times, 0);
       },
       "Meldung #002 Es ist keine neuere Version verfügbar.", 0, false},
      {"setup fails",
       [](SelfUpdateTest& t) { t.PublishScript("#!/bin/sh\nexit 3\n"); },
       "Fehler #001 Aktualisierung Das Installationsprogramm endete mit Status 3", 1, false},
      {"installed", [](SelfUpdateTest&) {}, "Meldung #001", 0, true},
  };
  Opt("AXX").SetState(CheckState::Checked);
  Opt("ErrorLog").SetChecked(true);
  std::vector<std::string> console;
  // The lambda refers to the local console, so Notice must be reset before this function ends.
  app.Notice = [&console](const std::string& line) { console.push_back(line); };
  app.Session.RunActive = true;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Rows change the program's date, the package, the signature or the address, so each one
    // starts again from an old program and a valid package, and prepare then spoils a single
    // thing.
    WriteFileWithTime(program, "#!/bin/sh\necho alt\n", std::time(nullptr) - 2 * 86400, 0755);
    PublishPackage(key);
    app.UpdateUrl = server->Https(webPath + "/setup.run");
    r.prepare(*this);
    app.Log.dxMemoAll.Clear();
    app.Log.dxMemoErr.Clear();
    app.ErrorCountAll = 0;
    console.clear();
    SelfUpdate update(hooks);
    update.CheckAutoUpdate(engine);
    EXPECT_EQ(app.ErrorCountAll, r.errors);
    // Compares two truth values: the line must be there when nothing was installed and must be
    // missing after an installation.
    EXPECT_EQ(HasPart(app.Log.dxMemoAll, " :  Keine Aktualisierung durchgeführt"), !r.installed)
        << app.Log.dxMemoAll.Text();
    if (r.installed) {
      EXPECT_EQ(ReadAll(program), "#!/bin/sh\necho neu\n");
      continue;
    }
    EXPECT_TRUE(ProgramUnchanged());
    // In the protocol the message stands on one line, with blanks where the dialog text has line
    // breaks.
    EXPECT_TRUE(HasPart(app.Log.dxMemoAll, std::string(" : ") + r.expected)) << app.Log.dxMemoAll.Text();
    EXPECT_TRUE(Contains(console, r.expected)) << (console.empty() ? "" : console[0]);
    if (r.errors > 0) {
      // Cuts the number off the front. Searching from position 8 skips the blank after the first
      // word: "Fehler #006 Es" is cut at 11 and "Meldung #005 Die" at 12.
      const std::string number = std::string(r.expected).substr(0, std::string(r.expected).find(' ', 8));
      EXPECT_TRUE(HasPart(app.Log.dxMemoErr, number)) << app.Log.dxMemoErr.Text();
    }
  }
  app.Session.RunActive = false;
  app.Notice = nullptr;
}

}  // namespace
}  // namespace kv
