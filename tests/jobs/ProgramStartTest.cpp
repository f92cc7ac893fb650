/*
 * Starts the program's set-up, FormNew, inside a temporary folder and checks which job file it
 * settles on, what it makes on disk and when it ends the program. Start() works on the fixture's
 * own app; a test that needs a further start builds a fresh AppState, copies ProgramPath into it
 * and calls FormNew with the shared input, whose args must then be set anew. Results are read from
 * FormNewResult, the AppState, the error memo and the folders. The last two tests need no start
 * and call CheckJobFileContent and ReadProgramCfg directly.
 */
#include "jobs/lifecycle/ProgramStart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StartupTestUtil.h"
#include "foundation/FileHelpers.h"
#include "jobs/jobfile/JobFileLadder.h"
#include "jobs/cmdline/OptionString.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

using ProgramStart = test::StartupWorld;

TEST_F(ProgramStart, BareFileNameArgumentIsMadeInTheCurrentFolderWithItsCase) {
  const FormNewResult r = Start({"Jobs.KVC"});
  ASSERT_FALSE(r.endProgram) << r.report;
  EXPECT_EQ(app.Session.JobFileName(), root + "/cwd/Jobs.KVC");
  EXPECT_TRUE(FileExists(root + "/cwd/Jobs.KVC"));
  EXPECT_FALSE(app.TempJobFile);
  // The first job was made and saved.
  EXPECT_EQ(app.Session.JobList.Count(), 1);
  EXPECT_TRUE(Ini(app.Session.JobFileName()).SectionExists("job0"));
}

TEST_F(ProgramStart, BareNameThroughIniSwitchFollowsTheFolderLadder) {
  // Only the program folder holds lad.kvc, so the switch has to find it there rather than make a
  // new one in the current folder. JobFileFolder names the current folder all the same.
  ASSERT_TRUE(WriteFileAtomic(root + "/prog/lad.kvc", ""));
  Start({"/INI=lad.kvc"});
  EXPECT_EQ(app.Session.JobFileName(), root + "/prog/lad.kvc");
  EXPECT_EQ(app.JobFileFolder, root + "/cwd/");
  EXPECT_EQ(app.JobFileBaseName, "lad.kvc");

  // neu.kvc is in none of the folders, so this start makes it in the current one. The separate
  // AppState keeps the first start's job file out of the result.
  AppState other;
  other.Session.ProgramPath = app.Session.ProgramPath;
  in.args = {"/INI=neu.kvc"};
  FormNew(other, in);
  EXPECT_EQ(other.Session.JobFileName(), root + "/cwd/neu.kvc");
  EXPECT_TRUE(FileExists(root + "/cwd/neu.kvc"));
}

TEST_F(ProgramStart, MissingFoldersOfANamedJobFileAreMade) {
  // The fixture makes neither "deep" nor "er", so both levels have to come from the start itself.
  const std::string file = root + "/deep/er/jobs.kvc";
  const FormNewResult r = Start({file, "/XFS=4"});
  ASSERT_FALSE(r.endProgram);
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(app.JobFileFolder, root + "/deep/er/");
}

TEST_F(ProgramStart, JobFileThatCannotBeMadeEndsTheProgram) {
  // A regular file stands where a folder is needed, so nothing can be made below it, not even by
  // root. Permission bits would not stop a test run as root.
  ASSERT_TRUE(WriteFileAtomic(root + "/afile", "x"));
  const FormNewResult r = Start({root + "/afile/sub/jobs.kvc"});
  EXPECT_TRUE(r.endProgram);
  EXPECT_EQ(app.ExitCode, 1);
  EXPECT_EQ(r.report.rfind("Die erforderliche INI Datei \r\n  jobs.kvc\r\nwurde in folgenden Ordnern nicht gefunden\r\n", 0), 0u)
      << r.report;
  EXPECT_NE(r.report.find("  " + root + "/afile/sub/\r\nDas Programm wird beendet."), std::string::npos);
  // Guards the access to entry 0 on the next line, which needs at least one entry.
  ASSERT_GT(app.Log.dxMemoErr.Count(), 0);
  EXPECT_NE(app.Log.dxMemoErr[0].find(".FehlerOK Die erforderliche INI Datei"), std::string::npos);
  // Nothing was made elsewhere instead.
  EXPECT_FALSE(PathExists(root + "/cwd/jobs.kvc"));
}

TEST_F(ProgramStart, DefaultJobFilePresentOrTemporaryJobFile) {
  const std::string def = root + "/data/karveno/karveno.kvc";
  Start({});
  // The fixture makes the data folder but no karveno.kvc in it, so a start without arguments falls
  // back to a job file in the temp folder.
  EXPECT_TRUE(app.TempJobFile);
  EXPECT_EQ(app.Session.JobFileName().rfind(root + "/tmp/", 0), 0u);
  EXPECT_EQ(ExtractFileExt(app.Session.JobFileName()), ".TMP");
  EXPECT_FALSE(PathExists(def));  // a missing default is never made

  ASSERT_TRUE(WriteFileAtomic(def, "[JobList]\r\n"));
  // Only the default job file has been added since the first start, so the different outcome is
  // due to it alone. The state is new, because app already holds a temporary job file.
  AppState second;
  second.Session.ProgramPath = app.Session.ProgramPath;
  in.args = {};
  FormNew(second, in);
  EXPECT_FALSE(second.TempJobFile);
  EXPECT_EQ(second.Session.JobFileName(), def);
}

// The default job file of an earlier version's data folder is found whether or not this
// version's folder exists (it is made as soon as a password is protected), and a run
// without any job file ends with the folders looked in rather than running nothing.
TEST_F(ProgramStart, DefaultJobFileIsLookedForInEveryDataFolder) {
  // New and Earlier name the data folder whose job file must be taken. Temporary means that the
  // start goes on with a file in the temp folder, Refused that it ends with exit code 1 and leaves
  // nothing behind.
  enum class Found { New, Earlier, Temporary, Refused };
  struct Row {
    const char* name;
    bool newFolder;      // this version's data folder exists
    bool inNew;          // it holds karveno.kvc
    bool inEarlier;      // the earlier version's folder holds karveno.kvc
    std::vector<std::string> args;
    Found found;
  };
  // With karveno.kvc in both folders, this version's own wins. With it in neither, the arguments
  // decide: /run, /start or /down alone are refused, while a source given by /Q= together with
  // /run, /stop alone or no argument at all leads to a temporary job file.
  const Row rows[] = {
      {"earlier only, new folder exists", true, false, true, {"/run"}, Found::Earlier},
      {"earlier only, no new folder", false, false, true, {"/run"}, Found::Earlier},
      {"earlier only, window start", true, false, true, {}, Found::Earlier},
      {"both: this version's first", true, true, true, {"/run"}, Found::New},
      {"new only", true, true, false, {}, Found::New},
      {"none, window start", true, false, false, {}, Found::Temporary},
      {"none, run", true, false, false, {"/run"}, Found::Refused},
      {"none, start", false, false, false, {"/start"}, Found::Refused},
      {"none, down", true, false, false, {"/down"}, Found::Refused},
      {"none, run of a job given by switches", true, false, false, {"/Q=" + root + "/cwd", "/run"}, Found::Temporary},
      {"none, stop alone", true, false, false, {"/stop"}, Found::Temporary},
  };
  const std::string fresh = root + "/data/karveno/";
  const std::string earlier = root + "/data/Brodalwick/karveno/";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from empty folders. A job file left by the row before would change the
    // search, and a leftover temporary file would break the is_empty check. The temp folder is
    // made again at once, the data folders only where the row asks for them.
    std::filesystem::remove_all(root + "/data");
    std::filesystem::remove_all(root + "/tmp");
    std::filesystem::create_directories(root + "/tmp");
    if (r.newFolder) std::filesystem::create_directories(fresh);
    if (r.inNew) {
      std::filesystem::create_directories(fresh);
      ASSERT_TRUE(WriteFileAtomic(fresh + "karveno.kvc", "[JobList]\r\n"));
    }
    if (r.inEarlier) {
      std::filesystem::create_directories(earlier);
      ASSERT_TRUE(WriteFileAtomic(earlier + "karveno.kvc", "[JobList]\r\n"));
    }
    AppState run;
    run.Session.ProgramPath = app.Session.ProgramPath;
    in.folders.earlierAppData = {earlier};
    in.args = r.args;
    const FormNewResult result = FormNew(run, in);
    switch (r.found) {
      case Found::New:
      case Found::Earlier:
        EXPECT_FALSE(result.endProgram);
        EXPECT_FALSE(run.TempJobFile);
        EXPECT_EQ(run.Session.JobFileName(), (r.found == Found::New ? fresh : earlier) + "karveno.kvc");
        break;
      case Found::Temporary:
        EXPECT_FALSE(result.endProgram);
        EXPECT_TRUE(run.TempJobFile);
        EXPECT_EQ(run.Session.JobFileName().rfind(root + "/tmp/", 0), 0u);
        break;
      case Found::Refused:
        EXPECT_TRUE(result.endProgram);
        EXPECT_EQ(run.ExitCode, 1);
        // The whole report is compared, so the order of the folders counts as well: this version's
        // folder first, then the earlier one.
        EXPECT_EQ(result.report,
                  "Die Auftragsdatei \r\n  karveno.kvc\r\nwurde nicht gefunden (gesucht in:)\r\n  " + fresh + "\r\n  " +
                      earlier +
                      "\r\nOhne Auftragsdatei und ohne Quelle (/Q=) gibt es keinen Auftrag, der laufen kann: eine "
                      "Auftragsdatei angeben (karveno DATEI.kvc /run) oder Quelle und Ziel (karveno QUELLE ZIEL "
                      "/run).\r\nDas Programm wird beendet.");
        // Nothing was made: no temporary job file, no data folder.
        EXPECT_TRUE(std::filesystem::is_empty(root + "/tmp"));
        // The folder may exist only if the row made it. The "none, start" row has newFolder false,
        // so it must still be missing after the start.
        EXPECT_EQ(std::filesystem::exists(fresh), r.newFolder);
        break;
    }
  }
}

TEST_F(ProgramStart, TwoArgumentFormMakesATemporaryJobFile) {
  std::filesystem::create_directories(root + "/src");
  // The two bare arguments are source and target. They must arrive in Optionen as /Q= and /Z=, and
  // /F= is filled with "*" although no file pattern was given.
  const FormNewResult r = Start({root + "/src", "NUL", "/run"});
  EXPECT_TRUE(r.twoArgumentForm);
  EXPECT_TRUE(app.TempJobFile);
  EXPECT_TRUE(NulTarget);
  EXPECT_EQ(OptionValue("/Q=", app.Optionen), root + "/src");
  EXPECT_EQ(OptionValue("/F=", app.Optionen), "*");
  EXPECT_EQ(OptionValue("/Z=", app.Optionen), "NUL");
  EXPECT_TRUE(FileExists(app.Session.JobFileName()));
  // NulTarget lives outside app and the fixture's TearDown does not reset it, so a leftover true
  // would reach later tests in the same process.
  NulTarget = false;
}

TEST_F(ProgramStart, OldSingleJobSectionBecomesJobZero) {
  const std::string file = root + "/cwd/alt.kvc";
  // Only the old section is present. Finding job0 in the file afterwards shows that the new
  // section reached the disk and was not just set up in memory.
  ASSERT_TRUE(WriteFileAtomic(file, "[karveno]\r\nSuchPfad_Text=/alt/quelle\r\n"));
  Start({file});
  EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), "/alt/quelle");
  EXPECT_TRUE(Ini(file).SectionExists("job0"));
}

TEST_F(ProgramStart, FilesThatAreNoJobFilesAreNeverWritten) {
  std::filesystem::create_directories(root + "/cwd/ordner.kvc");
  const std::string binary = root + "/cwd/bild.kvc";
  // The explicit length of 11 keeps the three zero bytes at the end; without it the string would
  // stop at the first of them, after 8 bytes.
  ASSERT_TRUE(WriteFileAtomic(binary, std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)));
  const std::string foreign = root + "/cwd/fremd.kvc";
  ASSERT_TRUE(WriteFileAtomic(foreign, "[Desktop Entry]\nName=Etwas\n"));
  const std::string unreadable = root + "/cwd/zu.kvc";
  ASSERT_TRUE(WriteFileAtomic(unreadable, "[JobList]\r\n"));
  ::chmod(unreadable.c_str(), 0);
  const bool rootUser = ::geteuid() == 0;

  for (const std::string& file : {root + "/cwd/ordner.kvc", binary, foreign, unreadable}) {
    if (file == unreadable && rootUser) continue;  // root reads everything
    SCOPED_TRACE(file);
    // Read with read rights: the unreadable file must keep what it held, too.
    const bool isFile = !DirectoryExists(file);
    if (isFile) ::chmod(file.c_str(), 0600);
    // A folder has no content to compare, so only the three files are read and checked again after
    // the start.
    const std::string before = isFile ? Read(file) : "";
    if (file == unreadable) ::chmod(file.c_str(), 0);
    AppState a;
    a.Session.ProgramPath = app.Session.ProgramPath;
    a.Session.Opt("ErrorLog").SetChecked(true);
    in.args = {file, "/XFS=9"};
    const FormNewResult r = FormNew(a, in);
    EXPECT_FALSE(r.endProgram);
    EXPECT_EQ(a.RefusedJobFile, file);
    EXPECT_TRUE(a.TempJobFile);
    EXPECT_NE(a.Session.JobFileName(), file);
    // Exit code 2 goes with a start that refuses the file but carries on with a temporary one; the
    // starts that end the program give 1.
    EXPECT_EQ(a.ExitCode, 2);
    ASSERT_GT(a.Log.dxMemoErr.Count(), 0);
    EXPECT_NE(a.Log.dxMemoErr[0].find("Die Auftragsdatei " + file), std::string::npos);
    // Called before the comparison, so that a write to the refused file at this later step would
    // be noticed too.
    FormShow2(a);
    if (isFile) {
      ::chmod(file.c_str(), 0600);
      EXPECT_EQ(Read(file), before);
    }
  }
  ::chmod(unreadable.c_str(), 0600);
}

TEST_F(ProgramStart, ARunEndsAtAJobFileThatCannotBeReadOrIsAFolder) {
  std::filesystem::create_directories(root + "/cwd/ordner.kvc");
  const std::string foreign = root + "/cwd/fremd.kvc";
  ASSERT_TRUE(WriteFileAtomic(foreign, "[Desktop Entry]\nName=Etwas\n"));
  // A job file on a share that is not mounted, and a pipe (which reading would wait on).
  const std::string dangling = root + "/cwd/nacht.kvc";
  ASSERT_EQ(::symlink((root + "/nicht-verbunden/nacht.kvc").c_str(), dangling.c_str()), 0);
  const std::string pipe = root + "/cwd/rohr.kvc";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> more;
    bool ends;
    std::string says;  // the start of the report, or of the error memo's notice
  };
  // The system itself cannot read this one, whoever asks (root reads every other file).
  const std::string unreadable = "/proc/self/mem";
  // Whether a run was asked for decides the outcome: the pipe and /proc/self/mem each appear once
  // with /run or /start, which ends the program, and once without, which only leaves the file
  // alone. The foreign file is different: it can be read, so the program carries on even with
  // /run. Reading /proc/self/mem from its beginning means address 0, which is normally not mapped,
  // hence the input/output error in the expected texts.
  const Case cases[] = {
      {"a folder, with /run", root + "/cwd/ordner.kvc", {"/run"}, true,
       "Die Auftragsdatei " + root + "/cwd/ordner.kvc ist ein Ordner; das Programm wird beendet."},
      {"unreadable, with /start", unreadable, {"/start"}, true,
       "Die Auftragsdatei /proc/self/mem kann nicht gelesen werden (Ein-/Ausgabefehler); das Programm wird beendet."},
      {"unreadable, without a run", unreadable, {"/XFS=9"}, false,
       "Die Auftragsdatei /proc/self/mem kann nicht gelesen werden (Ein-/Ausgabefehler) und wird nicht verändert."},
      {"a link into nothing, with /run", dangling, {"/run"}, true,
       "Die Auftragsdatei " + dangling + " ist eine Verknüpfung ins Leere; das Programm wird beendet."},
      {"a pipe, with /run", pipe, {"/run"}, true,
       "Die Auftragsdatei " + pipe + " ist keine gewöhnliche Datei; das Programm wird beendet."},
      {"a pipe, without a run", pipe, {"/XFS=9"}, false,
       "Die Auftragsdatei " + pipe + " ist keine gewöhnliche Datei und wird nicht verändert."},
      {"another program's file, with /run", foreign, {"/run"}, false,
       "Die Auftragsdatei " + foreign + " ist keine KARVENO Auftragsdatei und wird nicht verändert."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState a;
    a.Session.ProgramPath = app.Session.ProgramPath;
    in.args = {c.file};
    // The file stays the first argument and the row's switches follow it.
    in.args.insert(in.args.end(), c.more.begin(), c.more.end());
    const FormNewResult r = FormNew(a, in);
    EXPECT_EQ(r.endProgram, c.ends);
    // A start that ends must give exactly this report and make no temporary job file. One that
    // goes on puts the sentence into the error memo, where other text may surround it, so there a
    // search is enough.
    if (c.ends) {
      EXPECT_EQ(a.ExitCode, 1);
      EXPECT_EQ(r.report, c.says);
      EXPECT_FALSE(a.TempJobFile);
    } else {
      EXPECT_EQ(a.ExitCode, 2);
      ASSERT_GT(a.Log.dxMemoErr.Count(), 0);
      EXPECT_NE(a.Log.dxMemoErr[0].find(c.says), std::string::npos) << a.Log.dxMemoErr[0];
    }
    // One sentence of the program's, not the system's notice spliced into it.
    for (const std::string& l : a.Log.dxMemoErr) EXPECT_EQ(l.find("Systemfehler"), std::string::npos) << l;
  }
}

TEST(JobFileContentTest, EmptyAndJobFilesAreAccepted) {
  test::TempDir temp;
  const std::string dir = temp.Root();
  struct Case {
    std::string text;
    bool ok;
  };
  // Empty or blank text passes, and so does a single known section, even [job3] without a
  // [JobList]. A foreign section or text without any section is refused.
  const std::vector<Case> cases = {
      {"", true},           {"  \r\n", true},          {"[JobList]\r\nCount=0\r\n", true},
      {"[common]\r\n", true}, {"[job3]\r\nx=1\r\n", true}, {"[karveno]\r\n", true},
      {"[Other]\r\na=b\r\n", false}, {"just text\n", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileAtomic(dir + "/f", c.text));
    EXPECT_EQ(static_cast<bool>(CheckJobFileContent(dir + "/f")), c.ok) << c.text;
  }
  // A path without a file passes as well: a missing file is not treated as foreign content.
  EXPECT_TRUE(CheckJobFileContent(dir + "/missing"));
}

TEST(ProgramCfg, UpdateSettingsComeFromTheCfgFile) {
  test::TempDir t;
  const std::string cfg = t.Path("karveno.CFG");
  AppState app;
  ReadProgramCfg(app, cfg);  // no file: the built-in address, no key
  EXPECT_EQ(app.UpdateUrl, kBuiltInUpdateUrl);
  EXPECT_EQ(app.UpdatePublicKey, "");
  ASSERT_TRUE(WriteFileAtomic(cfg, "[karveno]\r\nUpdateUrl=https://update.example/karveno-setup.run\r\n"
                                   "UpdatePublicKey=MFkwEwYH\r\nCaFile=/etc/firma/ca.pem\r\n"));
  // Reads into the same app again, so the values from the file have to replace what the first call
  // left there.
  ReadProgramCfg(app, cfg);
  EXPECT_EQ(app.UpdateUrl, "https://update.example/karveno-setup.run");
  EXPECT_EQ(app.UpdatePublicKey, "MFkwEwYH");
  EXPECT_EQ(app.CaFile, "/etc/firma/ca.pem");
}

}  // namespace
}  // namespace kv
