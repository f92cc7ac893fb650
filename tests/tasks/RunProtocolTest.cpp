/*
 * Checks how a run's log memos become protocol texts and how these are saved. LogCreate builds the
 * job description or the full protocol, BuildTexts does so for the mail without saving, and
 * LogSaveBtnClick builds both, chooses their names, appends them to the files and adds HTML copies
 * if asked. When the folder or a file cannot be used, the save moves to the temp folder and leaves
 * two lines in the error memo. A fixed clock and a private TMPDIR make names and messages exactly
 * predictable.
 */
#include "tasks/protocol/RunProtocol.h"

#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/services/RunContext.h"
#include "jobs/state/RunState.h"
#include "platform/DateTime.h"
#include "platform/DrivePresence.h"
#include "platform/FileIo.h"
#include "platform/MountTable.h"
#include "platform/FileBytes.h"
#include "platform/TempDir.h"
#include "platform/Text.h"
#include "support/EnvGuard.h"

namespace kv {
namespace {

using test::Read;
using test::Write;

// The next two constants spell this same moment, milliseconds included: kNow as the prefix of a
// log line, kStamp as part of a file name. Changing one of the three means changing all of them.
TDateTime Clock() { return EncodeDateTime(2026, 3, 5, 14, 7, 9, 42); }
const std::string kNow = "2026.03.05-14:07:09:042";
const std::string kStamp = "2026-03-05_14-07-09-042";
const std::string kTilde(78, '~');
const std::string kX(78, 'x');

// False for anything stat cannot reach. It follows links, so a link whose target is missing counts
// as absent.
bool Exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// Names in a folder that start with a dot (left-over temporary or probe files).
int HiddenEntries(const std::string& dir) {
  // Stays 0 when the folder cannot be opened, so the tests also read a file from the same folder
  // to show that it exists.
  int n = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != ".." && name[0] == '.') ++n;
    }
    ::closedir(d);
  }
  return n;
}

// The run the protocol is given: the context alone, without an engine around it.
struct ProtocolContext : RunContext {
  using RunContext::RunContext;
};

// Runs the protocol code on a bare context with a job file at jobs/auftrag.kvc. A test that
// changes neither LogFolder nor LogDatei gets the default folder and the default names.
class RunProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockForTesting(&Clock);
    ASSERT_TRUE(t.MakeDir("tmp"));
    ASSERT_TRUE(t.MakeDir("jobs"));
    // The temp folder used as a fallback lies inside the test's root, so the tests can look into
    // it and nothing lands in the system's own one.
    tmpDir_.Set(t.Path("tmp"));
    app.Session.SetJobFileName(t.Path("jobs/auftrag.kvc"));
    app.Session.RunStartTime = Clock();
    proto.Env.programStart = Clock();
    // Replaces the lookup of environment variables, so the computer name does not depend on the
    // machine that runs the test. Names are compared without regard to case, and every other name
    // gives an empty string.
    proto.Env.env = [](std::string_view name) {
      return AnsiSameText(name, "COMPUTERNAME") ? std::string("TESTPC") : std::string();
    };
    proto.VersionInfo = StringList({"Program-FileName\t/opt/karveno", "FileVersion\t1.0"});
    // This stamp is what goes into the file names: a test that changes it gets new default files
    // while the clock stands still.
    run.RunStartStamp = Clock();
    run.LogFolder = "";
    app.Session.Opt("LogDatei").SetText("");
    app.Session.Opt("AuftragInfo").SetText("Nachtsicherung");
  }
  void TearDown() override {
    // The clock is global, so leaving it fixed would affect later tests in the same program.
    SetClockForTesting(nullptr);
  }
  std::string Temp(const std::string& name) { return t.Path("tmp/" + name); }

  test::TempDir t;
  RunState app;
  // Built from app, so app has to be declared before it: members are constructed in the order of
  // their declaration.
  ProtocolContext context{app};
  RunProtocol proto;
  ProtocolRun run;

 private:
  test::EnvGuard tmpDir_{"TMPDIR"};
};

// The order is fixed: the run's own lines, then errors, files and external protocols, each in a
// frame of its own. The monitor and system memos are filled as well but must not show up in the
// result.
TEST_F(RunProtocolTest, FullProtocolFramesEveryMemoThatHasLines) {
  LogBook& b = app.Log;
  b.dxMemoAll = StringList({"| Lauf", "| Ende"});
  b.dxMemoErr = StringList({"err"});
  b.dxMemoFile = StringList({"f1", "f2"});
  b.dxMemoExt = StringList({"ext"});
  b.dxMemoMonitor = StringList({"monitor"});
  b.dxMemoSystem = StringList({"system"});
  // The second list starts with old content to show that LogCreate clears what it is given instead
  // of adding to it.
  StringList l, l2({"stale"});
  proto.LogCreate(context, l, l2, ProtocolKind::Full);
  const StringList expected({"| Lauf", "| Ende", "",                                  //
                             "", kTilde, " Fehlerliste", "", "err", "", kTilde, "",   //
                             "", kTilde, " Dateiliste", "", "f1", "f2", "", kTilde, "",  //
                             "", kX, " Externe Protokolle", "", "ext", "", kX, ""});
  EXPECT_EQ(l, expected);
  EXPECT_TRUE(l2.Empty());

  // An empty log book gives an empty full protocol.
  LogBook empty;
  app.Log = empty;
  // Only the monitor memo has lines now, and since it is not part of the full protocol the result
  // has to be empty, without any left-over frame.
  app.Log.dxMemoMonitor = StringList({"monitor"});
  proto.LogCreate(context, l, l2, ProtocolKind::Full);
  EXPECT_TRUE(l.Empty());
}

TEST_F(RunProtocolTest, JobDescriptionFallsBackToComputerAndVersion) {
  StringList l, l2;
  proto.LogCreate(context, l, l2, ProtocolKind::JobDescription);
  EXPECT_EQ(l, StringList({"Nachtsicherung"}));
  // Blanks and a line break alone count as no description. The fallback is the computer name
  // followed by the version lines.
  app.Session.Opt("AuftragInfo").SetText("  \r\n ");
  proto.LogCreate(context, l, l2, ProtocolKind::JobDescription);
  EXPECT_EQ(l, StringList({"TESTPC", "Program-FileName\t/opt/karveno", "FileVersion\t1.0"}));
}

TEST_F(RunProtocolTest, DefaultNamesLieInLogYearMonthBesideTheJobFile) {
  app.Log.dxMemoAll = StringList({"| Lauf"});
  proto.LogSaveBtnClick(context, run);
  const std::string name = t.Path("jobs/log/2026/03/auftrag_V" + kStamp + ".LOG");
  EXPECT_EQ(proto.LastLogFileName, name);
  EXPECT_EQ(proto.LastLogFileName2, t.Path("jobs/log/2026/03/auftrag_V" + kStamp + "_V.LOG"));
  EXPECT_EQ(Read(proto.LastLogFileName), "Nachtsicherung\r\n");
  // The second line end is no accident: the full protocol puts an empty line after the run's
  // lines.
  EXPECT_EQ(Read(proto.LastLogFileName2), "| Lauf\r\n\r\n");
  EXPECT_TRUE(app.Log.dxMemoErr.Empty());
  EXPECT_EQ(HiddenEntries(t.Path("jobs/log/2026/03")), 0);
  EXPECT_FALSE(Exists(name + ".html"));

  // The next run has another stamp and so its own files.
  run.RunStartStamp = EncodeDateTime(2026, 3, 5, 18, 0, 0, 0);
  proto.LogSaveBtnClick(context, run);
  EXPECT_NE(proto.LastLogFileName, name);
  // The first run's file must still hold a single text. A second one would mean that the later run
  // had been appended to it.
  EXPECT_EQ(Read(name), "Nachtsicherung\r\n");
}

TEST_F(RunProtocolTest, PlaceholderNamesAndFolderExpand) {
  app.Session.Opt("LogDatei").SetText("%logbuchdatei%");
  run.LogFolder.reset();  // expanded here from LogPfad
  app.Session.Opt("LogPfad").SetText("%logbuch%");
  const auto names = proto.ProtocolFileNames(context, run);
  // This placeholder gives a name without the V before the stamp and with a lower-case extension.
  // The full protocol's name is built from it, again with _V.LOG at the end.
  EXPECT_EQ(names.first, t.Path("jobs/log/2026/03/auftrag_" + kStamp + ".log"));
  EXPECT_EQ(names.second, t.Path("jobs/log/2026/03/auftrag_" + kStamp + "_V.LOG"));

  // A relative folder is taken beside the job file; a name's folder part is dropped.
  run.LogFolder = "protokolle";
  app.Session.Opt("LogDatei").SetText("/anderswo/fest.txt");
  EXPECT_EQ(proto.ProtocolFileNames(context, run).first, t.Path("jobs/protokolle/fest.txt"));
  // A name that names no file gives the default name.
  app.Session.Opt("LogDatei").SetText("x/..");
  EXPECT_EQ(proto.ProtocolFileNames(context, run).first, t.Path("jobs/protokolle/auftrag_V" + kStamp + ".LOG"));
}

// A fixed name carries no stamp, so the second run meets the same two files although RunStartStamp
// has changed, and its text goes below the first.
TEST_F(RunProtocolTest, FixedNameAppendsRunByRun) {
  app.Session.Opt("LogDatei").SetText("fest.log");
  run.LogFolder = t.Path("logs");
  app.Log.dxMemoAll = StringList({"| Lauf 1"});
  proto.LogSaveBtnClick(context, run);
  app.Log.dxMemoAll = StringList({"| Lauf 2"});
  run.RunStartStamp = EncodeDateTime(2026, 3, 6, 1, 0, 0, 0);
  proto.LogSaveBtnClick(context, run);
  EXPECT_EQ(proto.LastLogFileName, t.Path("logs/fest.log"));
  EXPECT_EQ(proto.LastLogFileName2, t.Path("logs/fest_V.LOG"));
  EXPECT_EQ(Read(t.Path("logs/fest.log")), "Nachtsicherung\r\nNachtsicherung\r\n");
  EXPECT_EQ(Read(t.Path("logs/fest_V.LOG")), "| Lauf 1\r\n\r\n| Lauf 2\r\n\r\n");
  // After a save ProtoList2 holds the lines of the whole file, earlier runs included, and not just
  // those of the last run.
  EXPECT_EQ(proto.ProtoList2, StringList({"| Lauf 1", "", "| Lauf 2", ""}));
  EXPECT_EQ(HiddenEntries(t.Path("logs")), 0);
}

// The HTML copy is made anew from the whole plain file at each save. Appending to it would put the
// second run behind the closing tags of the first.
TEST_F(RunProtocolTest, HtmlCopyFramesTheWholeEscapedFile) {
  app.Session.Opt("SaveLogHtml").SetChecked(true);
  app.Session.Opt("LogDatei").SetText("fest.log");
  run.LogFolder = t.Path("logs");
  app.Log.dxMemoAll = StringList({"<b>Lauf 1</b>"});
  proto.LogSaveBtnClick(context, run);
  app.Log.dxMemoAll = StringList({"Lauf 2 & ö"});
  proto.LogSaveBtnClick(context, run);
  const std::string full = t.Path("logs/fest_V.LOG");
  // The plain file keeps the tags as typed and stores the umlaut as one Windows-1252 byte. The
  // HTML copy writes it as &#246;, so it reads the same in any encoding.
  EXPECT_EQ(Read(full), "<b>Lauf 1</b>\r\n\r\nLauf 2 & \xF6\r\n\r\n");
  EXPECT_EQ(Read(full + ".html"),
            "<html><body><pre>\r\n&lt;b&gt;Lauf 1&lt;/b&gt;\r\n\r\nLauf 2 &amp; &#246;\r\n\r\n"
            "</pre></body></html>\r\n");
  EXPECT_EQ(Read(t.Path("logs/fest.log.html")),
            "<html><body><pre>\r\nNachtsicherung\r\nNachtsicherung\r\n</pre></body></html>\r\n");
  // The list keeps the framed text (the mail sends it as an HTML body).
  EXPECT_EQ(proto.ProtoList2[0], "<html><body><pre>");

  // A framed list saved again gives the same plain file.
  StringList framed = proto.ProtoList2;
  ASSERT_TRUE(proto.LogAsHtml(context, framed, t.Path("logs/again.LOG")));
  // Equal bytes show that the frame and the entities were removed before writing. Otherwise the
  // plain file would contain HTML, and its copy would be escaped twice.
  EXPECT_EQ(Read(t.Path("logs/again.LOG")), Read(full));
}

TEST_F(RunProtocolTest, AppendKeepsOneEncodingPerFile) {
  app.Session.Opt("LogDatei").SetText("fest.log");
  run.LogFolder = t.Path("logs");
  ASSERT_TRUE(t.MakeDir("logs"));
  Write(t.Path("logs/fest_V.LOG"), "Gr\xF6\xDF" "e\r\n");                // Windows-1252
  Write(t.Path("logs/fest.log"), "\xEF\xBB\xBF" "alt\r\n");               // UTF-8 with a mark
  // The arrow exists in UTF-8 but not in Windows-1252, which forces a decision for the full
  // protocol's file. The job description next to it is plain ASCII and would fit either coding.
  app.Log.dxMemoAll = StringList({"Pfeil \xE2\x86\x92"});
  proto.LogSaveBtnClick(context, run);
  // The arrow does not fit Windows-1252: the whole file becomes UTF-8, old text intact.
  EXPECT_EQ(Read(t.Path("logs/fest_V.LOG")), "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e\r\nPfeil \xE2\x86\x92\r\n\r\n");
  // A UTF-8 file stays UTF-8 although the new text would fit Windows-1252.
  EXPECT_EQ(Read(t.Path("logs/fest.log")), "\xEF\xBB\xBF" "alt\r\nNachtsicherung\r\n");
}

TEST_F(RunProtocolTest, FolderThatCannotBeMadeSendsBothFilesToTemp) {
  app.Session.Opt("SaveLogHtml").SetChecked(true);
  // A regular file stands where a folder is needed, so creating blocker/logs fails for every user,
  // even for one whom folder permissions would not stop.
  Write(t.Path("blocker"), "x");
  run.LogFolder = t.Path("blocker/logs");
  app.Log.dxMemoAll = StringList({"| Lauf"});
  proto.LogSaveBtnClick(context, run);
  const std::string file = "auftrag_V" + kStamp + ".LOG";
  // The first line names the path that was wanted and the second the folder used instead. The full
  // protocol moves as well without lines of its own, so there are exactly two.
  EXPECT_EQ(app.Log.dxMemoErr,
            StringList({kNow + " LogSave: Fehler beim Erstellen der Ordner für die Protokolldatei " +
                            t.Path("blocker/logs/" + file),
                        kNow + " LogSave: Speichern im Temp Ordner " + t.Path("tmp/")}));
  EXPECT_EQ(proto.LastLogFileName, Temp(file));
  EXPECT_EQ(proto.LastLogFileName2, Temp("auftrag_V" + kStamp + "_V.LOG"));
  EXPECT_EQ(Read(proto.LastLogFileName2), "| Lauf\r\n\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(proto.LastLogFileName2.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the shared temp folder: owner only
  ASSERT_EQ(::stat((proto.LastLogFileName + ".html").c_str(), &st), 0);
  // The HTML copy holds the same text as the plain file, so it needs the same restriction to its
  // owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RunProtocolTest, AFolderWhoseDriveIsNotThereSendsBothFilesToTemp) {
  // A stick that is not plugged in, a share that is not mounted, a drive without link:
  // nothing is made in their place, the save goes to the temp folder.
  ASSERT_TRUE(t.MakeDir("mnt"));
  DriveLayout layout;
  layout.removableParents = {t.Path("mnt")};
  layout.userRemovableParents = {};
  layout.fstab = t.Path("keine-fstab");
  SetDriveLayoutForTesting(layout);
  // Only the root file system is listed as mounted. The folder mnt is a parent for removable
  // drives, so mnt/stick counts as a drive that is not there and not as a folder still to be
  // created.
  SetMountTableForTesting([] { return std::string("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"); });
  // Restores both global settings in its destructor, so they are reset even when an ASSERT leaves
  // the test early.
  struct Restore {
    ~Restore() {
      SetDriveLayoutForTesting(std::nullopt);
      SetMountTableForTesting(nullptr);
    }
  } restore;
  const std::string file = "auftrag_V" + kStamp + ".LOG";
  for (const std::string& folder : {t.Path("mnt/stick/logs"), std::string("//nas/fehlt/logs"), std::string("Q:\\logs")}) {
    SCOPED_TRACE(folder);
    app.Log.dxMemoErr.Clear();
    run.LogFolder = folder;
    app.Log.dxMemoAll = StringList({"| Lauf"});
    proto.LogSaveBtnClick(context, run);
    // An ASSERT, because the next check reads the first entry and would be out of range on an
    // empty list.
    ASSERT_EQ(app.Log.dxMemoErr.Count(), 2) << app.Log.dxMemoErr.Text();
    EXPECT_EQ(app.Log.dxMemoErr[0], kNow + " LogSave: Fehler beim Erstellen der Ordner für die Protokolldatei " +
                                        IncludeTrailingPathDelimiter(folder) + file);
    EXPECT_EQ(proto.LastLogFileName, Temp(file));
  }
  // None of the three may leave a folder behind. The last one matters because a relative folder is
  // taken beside the job file, so "Q:" read as a plain name would end up as jobs/Q:.
  EXPECT_FALSE(Exists(t.Path("mnt/stick")));
  EXPECT_FALSE(Exists("/nas/fehlt"));
  EXPECT_FALSE(Exists(t.Path("jobs/Q:")));
}

// The two files go together: fest.log could have been written, but because the name of the full
// protocol is blocked, it is left unchanged and both texts move to the temp folder.
TEST_F(RunProtocolTest, FileThatCannotBeReplacedIsLeftAloneAndTempIsUsed) {
  app.Session.Opt("LogDatei").SetText("fest.log");
  run.LogFolder = t.Path("logs");
  ASSERT_TRUE(t.MakeDir("logs"));
  Write(t.Path("logs/fest.log"), "alte Läufe\r\n");
  ASSERT_TRUE(t.MakeDir("logs/fest_V.LOG"));  // the full protocol's name is taken by a folder
  app.Log.dxMemoAll = StringList({"| Lauf"});
  proto.LogSaveBtnClick(context, run);
  ASSERT_EQ(app.Log.dxMemoErr.Count(), 2);
  EXPECT_EQ(app.Log.dxMemoErr[0], kNow + " LogSave: Fehler beim Erstellen der Protokolldatei " + t.Path("logs/fest.log"));
  EXPECT_EQ(Read(t.Path("logs/fest.log")), "alte Läufe\r\n");
  // Only this save goes to the temp folder; its files hold the new texts alone.
  EXPECT_EQ(Read(Temp("fest.log")), "Nachtsicherung\r\n");
  EXPECT_EQ(Read(Temp("fest_V.LOG")), "| Lauf\r\n\r\n");

  // The next save starts from the options again.
  ::rmdir(t.Path("logs/fest_V.LOG").c_str());
  app.Log.dxMemoErr.Clear();
  // The fallback holds for one save only. With the blocking folder gone, the new text is appended
  // to the old file and not to the one in temp.
  proto.LogSaveBtnClick(context, run);
  EXPECT_TRUE(app.Log.dxMemoErr.Empty());
  EXPECT_EQ(Read(t.Path("logs/fest.log")), "alte Läufe\r\nNachtsicherung\r\n");
}

TEST_F(RunProtocolTest, FailedHtmlWriteIsReportedAndThePlainFileStaysWhole) {
  app.Session.Opt("SaveLogHtml").SetChecked(true);
  app.Session.Opt("LogDatei").SetText("fest.log");
  run.LogFolder = t.Path("logs");
  ASSERT_TRUE(t.MakeDir("logs"));
  // The folder blocks the name of the HTML copy alone, so the plain file is written first and the
  // failure comes only after it.
  ASSERT_TRUE(t.MakeDir("logs/fest_V.LOG.html"));
  app.Log.dxMemoAll = StringList({"| Lauf"});
  proto.LogSaveBtnClick(context, run);
  // A single line: a failed copy is reported under the plain file's name, and there is no second
  // line about saving to the temp folder.
  EXPECT_EQ(app.Log.dxMemoErr,
            StringList({kNow + " LogSave: Fehler beim Erstellen der Protokolldatei " + t.Path("logs/fest_V.LOG")}));
  EXPECT_EQ(Read(t.Path("logs/fest_V.LOG")), "| Lauf\r\n\r\n");
  EXPECT_EQ(HiddenEntries(t.Path("logs")), 0);
}

TEST_F(RunProtocolTest, PasswordsNeverReachTheProtocol) {
  app.Session.Opt("XAMP").SetText("Geheim#2026");
  // The password sits inside a longer setting, between the colon and the closing bracket, and has
  // to be found there: only ProxyPass9 is masked, not the whole text.
  app.Session.Opt("OptHTMLproxy").SetText("proxy:8080(hans:ProxyPass9)");
  app.Session.Opt("sqlPass").SetText("abc");  // too short to be masked
  // The placeholder brings the password in through the job description, so masking has to come
  // after the expansion.
  app.Session.Opt("AuftragInfo").SetText("Mail %mvar_XAMP%");
  app.Log.dxMemoAll = StringList({"| xmap \\\\srv\\a Geheim#2026 ProxyPass9 abc"});
  app.Session.Opt("LogDatei").SetText("fest.log");
  run.LogFolder = t.Path("logs");
  proto.LogSaveBtnClick(context, run);
  EXPECT_EQ(Read(t.Path("logs/fest.log")), "Mail ********\r\n");
  // Each password turns into eight stars whatever its length, 11 and 10 characters here, so the
  // mask does not give the length away. The three letters of sqlPass stay, since masking so short
  // a text could hit ordinary words.
  EXPECT_EQ(Read(t.Path("logs/fest_V.LOG")), "| xmap \\\\srv\\a ******** ******** abc\r\n\r\n");
  EXPECT_EQ(proto.ProtoList[0], "| xmap \\\\srv\\a ******** ******** abc");  // what the mail sends
}

TEST_F(RunProtocolTest, BuildTextsSavesNothing) {
  app.Log.dxMemoAll = StringList({"| Lauf"});
  proto.BuildTexts(context);
  EXPECT_EQ(proto.ProtoInfoList, StringList({"Nachtsicherung"}));
  EXPECT_EQ(proto.ProtoList, StringList({"| Lauf", ""}));  // built for the mail
  EXPECT_TRUE(proto.LastLogFileName.empty());               // but not saved
}

// The rule works in both directions: checking either option clears the other, so the one set last
// wins. It applies from the moment it is attached to the session.
TEST_F(RunProtocolTest, SingleStartOptionsExcludeEachOther) {
  JobSession& s = app.Session;
  AttachProtocolOptionRules(s);
  s.Opt("SaveLogSingle").SetChecked(true);
  s.Opt("SaveLogSingleExclude").SetChecked(true);
  EXPECT_FALSE(s.Opt("SaveLogSingle").Checked());
  s.Opt("SaveLogSingle").SetChecked(true);
  EXPECT_FALSE(s.Opt("SaveLogSingleExclude").Checked());
}

TEST_F(RunProtocolTest, DebugMemoLinesOnlyForTheDebugDashboard) {
  app.Session.Opt("ProgDashboardModul").SetText("debug");
  app.Log.dxMemoAll = StringList({"| Lauf"});
  proto.BuildTexts(context);
  // BuildTexts creates two texts, so LogCreate leaves one line for each type, and the full
  // protocol adds the number of lines in dxMemoAll, here 1.
  EXPECT_EQ(app.Log.dxMemoSystem,
            StringList({" LogCreate LogTyp:1", " LogCreate LogTyp:2", " LogCreate dxMemoAll.lines 1"}));
  app.Session.Opt("ProgDashboardTyp").SetText("debug");
  app.Log.dxMemoSystem.Clear();
  proto.BuildTexts(context);
  // With ProgDashboardTyp set to debug as well, the lines stop. The memo was cleared before the
  // second call, so anything in it would be new.
  EXPECT_TRUE(app.Log.dxMemoSystem.Empty());
}

}  // namespace
}  // namespace kv
