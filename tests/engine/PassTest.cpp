// Pass sequence, pass driver and folder events on small trees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "EngineFixture.h"
#include "engine/MemoText.h"
#include "foundation/NumberFormat.h"
#include "foundation/PathParts.h"
#include "jobs/state/ErrorReport.h"
#include "platform/FileIo.h"

namespace kv::test {
namespace {

class PassTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
  }
  // The titles of the passes that ran, in order.
  std::vector<std::string> PassTitles() {
    static const std::vector<std::string> titles = {"| Kopieren",      "| Verschieben",  "| Abgleichen L-Ziel",
                                                    "| Abgleichen L-2", "| Kopieren L-4", "| Löschen L-S",
                                                    "| Löschen L-X",    "| Abgleichen L-Vers"};
    std::vector<std::string> out;
    for (const std::string& l : app.Log.dxMemoAll)
      if (std::find(titles.begin(), titles.end(), l) != titles.end()) out.push_back(l);
    return out;
  }
};

TEST_F(PassTest, PassSequenceOfEveryCopyMode) {
  struct Case {
    const char* mode;
    bool versionMirror;
    std::vector<std::string> passes;
  };
  const Case cases[] = {
      {"OptSync", false, {"| Abgleichen L-2", "| Kopieren"}},
      {"OptAbgleich", false, {"| Abgleichen L-Ziel", "| Kopieren"}},
      {"OptAbgleich", true, {"| Abgleichen L-Ziel", "| Abgleichen L-Vers", "| Kopieren"}},
      {"OptZielAll", false, {"| Kopieren L-4"}},
      {"OptDelete", false, {"| Löschen L-S"}},
      {"OptDelete2", false, {"| Löschen L-X"}},
      {nullptr, false, {"| Kopieren"}},
  };
  Set("VersionPfad", tmp.Path("ver"));
  for (const Case& c : cases) {
    SetUp();
    Set("VersionPfad", tmp.Path("ver"));
    if (c.mode) Check(c.mode);
    Check("OptVersAbgleich", c.versionMirror);
    app.Log.dxMemoAll.Clear();
    engine.JobRun();
    EXPECT_EQ(PassTitles(), c.passes) << (c.mode ? c.mode : "plain copy");
    EXPECT_EQ(app.Log.dxMemoAll[app.Log.dxMemoAll.Count() - 1], "|.");
  }
}

TEST_F(PassTest, TwoWaySyncStillCopiesWhenTheTargetCheckFails) {
  Check("OptSync");
  Set("ZielPfad", tmp.Path("dst/missing"));
  engine.JobRun();
  // ZCheck reports the missing target; QZCheck then creates it and pass 1 runs.
  EXPECT_EQ(PassTitles(), std::vector<std::string>{"| Kopieren"});
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Zielordner wurde nicht gefunden"));
  EXPECT_TRUE(DirExistsW(tmp.Path("dst/missing")));
}

TEST_F(PassTest, TwoWaySyncWithASourcePathSuffixKeepsOneTreeEachSide) {
  // Pass 1 writes the source into the target's sub-folder named after the source; the
  // way back reads that sub-folder into the source. Repeated runs change nothing more.
  for (const std::string suffix : {"OptQuelPfad", "OptQuellAll"}) {
    SetUp();
    Check("OptSync");
    Check(suffix.c_str());
    const std::string src = Make(suffix + "/src/a.txt", "a", Now() - 1);
    Set("SuchPfad", ExtractFileDir(src));
    Set("ZielPfad", tmp.Path(suffix + "/dst"));
    engine.Run(PassMode::Copy);
    const std::string mirror = ExcludeBackslashW(engine.Folders.TargetRoot);
    ASSERT_NE(mirror, tmp.Path(suffix + "/dst"));
    for (int run = 0; run < 3; ++run) {
      if (run == 1) Make(mirror.substr(tmp.Path("").size() + 1) + "/sub/b.txt", "b", Now());
      engine.JobRun();
      std::vector<std::string> files;
      for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.Path(suffix)))
        if (e.is_regular_file()) files.push_back(e.path().string());
      std::sort(files.begin(), files.end());
      std::vector<std::string> expected = {mirror + "/a.txt", src};
      if (run >= 1) expected = {mirror + "/a.txt", mirror + "/sub/b.txt", src, tmp.Path(suffix + "/src/sub/b.txt")};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(files, expected) << suffix << " run " << run;
    }
  }
}

TEST_F(PassTest, NoPassWithoutLoginsOrForAnExternalJob) {
  engine.LoginsOk = false;
  engine.JobRun();
  EXPECT_TRUE(PassTitles().empty());
  engine.LoginsOk = true;
  Check("OptExtern");
  engine.JobRun();
  EXPECT_TRUE(PassTitles().empty());
  EXPECT_EQ(app.Log.dxMemoAll[app.Log.dxMemoAll.Count() - 1], "|.");
}

TEST_F(PassTest, QZCheckReportsAndCreates) {
  // Identical folders: reported, counted, not shown as the progress caption.
  Set("ZielPfad", tmp.Path("src"));
  EXPECT_FALSE(engine.QZCheck());
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, " .FehlerOK Quell- und Zielordner sind identisch"));
  EXPECT_EQ(app.ErrorCount, 1);
  EXPECT_EQ(app.ErrorCountAll, 1);
  // A renaming program per file makes identical folders its purpose.
  Check("APND1");
  Set("APNDPR", " xRen ");
  EXPECT_TRUE(engine.QZCheck());
  Check("APND1", false);

  // A missing target is created; a missing source is reported.
  Set("ZielPfad", tmp.Path("dst/new/deeper"));
  EXPECT_TRUE(engine.QZCheck());
  EXPECT_TRUE(DirExistsW(tmp.Path("dst/new/deeper")));
  Set("SuchPfad", tmp.Path("nosrc"));
  EXPECT_FALSE(engine.QZCheck());
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Quellordner wurde nicht gefunden"));
  // A job that cannot run creates no target, and its missing target is no second error.
  Set("ZielPfad", tmp.Path("dst/never"));
  const long long errors = app.ErrorCountAll;
  EXPECT_FALSE(engine.QZCheck());
  EXPECT_FALSE(DirExistsW(tmp.Path("dst/never")));
  EXPECT_EQ(app.ErrorCountAll, errors + 1);

  // The null target: no target test, nothing created.
  Set("SuchPfad", tmp.Path("src"));
  Set("ZielPfad", "nul");
  EXPECT_TRUE(engine.QZCheck());
  EXPECT_TRUE(NulTarget);

  // An expected label that the volume does not carry.
  Set("ZielPfad", tmp.Path("dst"));
  Set("Opt_QLW_Label", "BACKUP-7");
  EXPECT_FALSE(engine.QZCheck());
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Quell-LW-Label:BACKUP-7 <> "));
}

TEST_F(PassTest, DeleteByFilterNeedsNoSourceFolder) {
  // The source field plays no part in deleting by filter: empty or set, the same
  // target files go; only an empty target is refused.
  struct Case {
    std::string source;
    std::string target;
    bool deletes;
  };
  const Case cases[] = {
      {"", "dst", true},
      {"src", "dst", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    SetUp();
    Make("dst/a.tmp", "a", Now());
    Make("dst/sub/c.tmp", "c", Now());
    Make("dst/b.txt", "b", Now());
    Set("SuchDatei", "*.tmp");
    Set("SuchPfad", c.source.empty() ? "" : tmp.Path(c.source));
    Set("ZielPfad", c.target.empty() ? "" : tmp.Path(c.target));
    app.Log.dxMemoErr.Clear();
    engine.Run(PassMode::JobStart);
    engine.Run(PassMode::DeleteSource);
    const std::string label = "source '" + c.source + "' target '" + c.target + "'";
    EXPECT_EQ(FileExistsW(tmp.Path("dst/a.tmp")), !c.deletes) << label;
    EXPECT_EQ(FileExistsW(tmp.Path("dst/sub/c.tmp")), !c.deletes) << label;
    EXPECT_TRUE(FileExistsW(tmp.Path("dst/b.txt"))) << label;
    EXPECT_EQ(HasPart(app.Log.dxMemoErr, "Quell- oder Zielordner ist nicht angegeben"), !c.deletes) << label;
  }
}

TEST_F(PassTest, DeleteModeReportsAMissingTarget) {
  Check("OptDelete");
  Set("ZielPfad", tmp.Path("dst/none"));
  engine.JobRun();
  EXPECT_TRUE(PassTitles().empty());
  EXPECT_FALSE(DirExistsW(tmp.Path("dst/none")));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Zielordner wurde nicht gefunden"));
}

TEST_F(PassTest, OverlappingRootsAreRefusedForEveryWritingPass) {
  Make("src/a.txt", "a", Now());
  Make("src/inner/b.txt", "b", Now());
  struct Case {
    const char* mode;
    std::string target;
  };
  ASSERT_EQ(::symlink(tmp.Path("src").c_str(), tmp.Path("alias").c_str()), 0);
  const Case cases[] = {
      {nullptr, tmp.Path("src/inner")},   // target inside the source
      {"OptDelete2", tmp.Path("src")},    // pass 6 runs without a folder check
      {"OptDelete2", tmp.Path("alias")},  // the same folder through a link
      {"OptAbgleich", tmp.Path("src/inner")},
      {"OptZielAll", tmp.Path("src/inner")},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.mode) Check(c.mode);
    Set("ZielPfad", c.target);
    app.Log.dxMemoErr.Clear();
    engine.ClearFileCounters();
    engine.JobRun();
    EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Quell- und Zielordner überschneiden sich")) << c.target;
    EXPECT_EQ(engine.Counted().DoitCount, 0) << c.target;
  }
  // An empty target is refused before pass 6 could take paths below the root.
  SetUp();
  Check("OptDelete2");
  Set("ZielPfad", "");
  app.Log.dxMemoErr.Clear();
  engine.ClearFileCounters();
  engine.JobRun();
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Quell- oder Zielordner ist nicht angegeben"));
  EXPECT_EQ(engine.Counted().DoitCount, 0);
  // An archive folder inside the source is refused as well.
  SetUp();
  Check("OptArchiv");
  Set("ArchivPfad", tmp.Path("src/arch"));
  app.Log.dxMemoErr.Clear();
  engine.JobRun();
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Quell- und Zielordner überschneiden sich"));
  // The mirror of a version folder that is the target, or holds it, deletes nothing of it.
  for (const char* version : {"dst", "."}) {
    SetUp();
    Make("dst/only-in-target.txt", "t", Now());
    Check("OptVersion");
    Check("OptVersAbgleich");
    Set("VersionPfad", tmp.Path(version));
    app.Log.dxMemoErr.Clear();
    engine.ClearFileCounters();
    engine.Run(PassMode::JobStart);
    engine.Run(PassMode::MirrorVersions);
    EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "ordner überschneiden sich")) << version;
    EXPECT_TRUE(PathExists(tmp.Path("dst/only-in-target.txt"))) << version;
    EXPECT_EQ(engine.Counted().DelCount, 0) << version;
  }
}

TEST_F(PassTest, RootsAndSuffixes) {
  engine.Run(PassMode::Copy);
  EXPECT_EQ(engine.Folders.SourceRoot, tmp.Path("src") + "/");
  EXPECT_EQ(engine.Folders.TargetRoot, tmp.Path("dst") + "/");
  EXPECT_EQ(engine.Folders.CurTargetFolder, engine.Folders.TargetRoot);

  Check("OptQuelPfad");
  engine.Run(PassMode::Copy);
  EXPECT_EQ(engine.Folders.TargetRoot, NormalizePath(tmp.Path("dst") + "/" + PathWithoutDrive(tmp.Path("src"))));
  Check("OptOnePfad");
  engine.Run(PassMode::Copy);
  EXPECT_EQ(engine.Folders.TargetRoot, tmp.Path("dst") + "/");
  Check("OptOnePfad", false);
  Check("OptQuelPfad", false);

  // Pass 1 keeps a placeholder of the target for the copy pass; pass 6 expands it.
  Set("ZielPfad", tmp.Path("dst") + "/%MY_KV_DIR%");
  engine.Run(PassMode::Copy);
  EXPECT_TRUE(engine.Folders.TargetRootHasVar);
  EXPECT_NE(engine.Folders.TargetRoot.find('%'), std::string::npos);
  engine.Run(PassMode::MirrorDelete);
  EXPECT_FALSE(engine.Folders.TargetRootHasVar);
  EXPECT_EQ(engine.PassMode, PassMode::MirrorDelete);
  EXPECT_EQ(engine.Shown().StatusMode, PassMode::DeleteTargets);  // every call ends with the idle status
}

TEST_F(PassTest, PrepareModes) {
  for (int i = 0; i < 5; ++i) engine.TallyFile(FileClass::New, 0);
  app.ErrorCount = 3;
  app.ErrorCountAll = 7;
  engine.Run(PassMode::ResetCounters);
  EXPECT_EQ(engine.Counted().CopyCount, 0);
  EXPECT_EQ(app.ErrorCount, 0);
  EXPECT_EQ(app.ErrorCountAll, 7);  // the run total survives the jobs

  app.A_Halt.Tag = 1;
  app.Log.dxMemoAll.Add("x");
  engine.Run(PassMode::ClearLog);
  EXPECT_EQ(app.A_Halt.Tag, 0);
  EXPECT_EQ(app.Log.dxMemoAll.Count(), 0);

  Check("OptZielMax");
  Opt("ZielMax").SetValue(2);
  Check("OptNurGroesse");
  Opt("VonGroesse").SetValue(10);
  Opt("BisGroesse").SetValue(20);
  engine.Run(PassMode::JobStart);
  EXPECT_EQ(engine.Blocks.BlockSoll, 2048 * kCurrencyScale);
  EXPECT_TRUE(engine.FileScan1.SizeFilter);
  EXPECT_EQ(engine.FileScan1.MaxSize, 20);
  Check("OptNurGroesse", false);
  Check("OptZielMax", false);
  engine.Run(PassMode::JobStart);
  EXPECT_FALSE(engine.FileScan2.SizeFilter);
  EXPECT_EQ(engine.FileScan2.MinSize, 0);
  EXPECT_GT(engine.Blocks.BlockSoll, 0);
}

TEST_F(PassTest, FolderListInclude) {
  const std::string src = tmp.Path("src");
  Make("src/top.txt", "t", Now());
  Make("src/a/a.txt", "a", Now());
  Make("src/a/b/b.txt", "b", Now());
  Make("src/a/b/c/c.txt", "c", Now());
  Make("src/c/x.txt", "x", Now());
  app.Session.DirExcludeList.Add(src + "/a/b", CheckState::Checked);
  Check("OptDirInclude");
  Check("skipLog", false);
  Check("doitLog");
  engine.JobRun();
  // Folders on the way are entered, their files hidden; a/b and below are handed on.
  EXPECT_FALSE(HasPart(app.Log.dxMemoFile, src + "/top.txt"));
  EXPECT_FALSE(HasPart(app.Log.dxMemoFile, src + "/a/a.txt"));
  EXPECT_TRUE(Has(app.Log.dxMemoFile, ": " + src + "/a/b/b.txt"));
  EXPECT_TRUE(Has(app.Log.dxMemoFile, ": " + src + "/a/b/c/c.txt"));
  EXPECT_FALSE(HasPart(app.Log.dxMemoFile, src + "/c/x.txt"));
  EXPECT_FALSE(engine.CheckInclude(src + "/c"));
  EXPECT_TRUE(engine.CheckInclude(src + "/a"));

  // Exclude: every folder is walked, the listed one's files are hidden.
  SetUp();
  app.Session.DirExcludeList.Clear();
  app.Session.DirExcludeList.Add(src + "/a", CheckState::Checked);
  Check("OptDirExclude");
  Check("doitLog");
  app.Log.dxMemoFile.Clear();
  engine.JobRun();
  EXPECT_TRUE(Has(app.Log.dxMemoFile, ": " + src + "/top.txt"));
  EXPECT_FALSE(HasPart(app.Log.dxMemoFile, src + "/a/b/b.txt"));
  EXPECT_TRUE(Has(app.Log.dxMemoFile, ": " + src + "/c/x.txt"));
}

TEST_F(PassTest, GroupedTargetFolders) {
  Check("OptOnePfad");
  Check("OptGrpPfad");
  Opt("OptGrpPfad").SetTag(2);
  Set("ZielPfad", "/bak");
  engine.PassMode = PassMode::Copy;
  const std::string group = "2023/07/04";
  bool cancel = false, skip = false;
  const long long dirs = engine.Dirs.DirCount;
  engine.FileScan1ChDir(tmp.Path("src") + "/", cancel, skip, group);
  EXPECT_EQ(engine.Folders.CurTargetFolder, "/bak/2023/07/");
  EXPECT_EQ(engine.Dirs.DirCount, dirs);  // a group event is no folder of the walk
  Check("OptGrpSuffix");
  Set("OptTextFindInhalt", "Rechnung");
  engine.FileScan1ChDir(tmp.Path("src") + "/", cancel, skip, group);
  EXPECT_EQ(engine.Folders.CurTargetFolder, "/bak/2023/07/Rechnung/");
}

TEST_F(PassTest, WalkStopsOnABrokenJob) {
  for (int i = 0; i < 6; ++i) Make("src/f" + std::to_string(i) + ".txt", "x", Now());
  Check("MaxErrorsStop");
  Opt("MaxErrors").SetValue(100);
  int seen = 0;
  engine.FileScan1.OnDoitFile = [&](const std::string& p, const FindRecord& d, bool& c) {
    if (++seen == 3) {
      // The 100th counted error of the job: the limit breaks the job at once.
      app.ErrorCount = 100;
      FehlerOK(app, "Kopieren fehlgeschlagen");
    }
    engine.FileScan1DoitFile(p, d, c);
  };
  engine.Run(PassMode::Copy);
  EXPECT_TRUE(app.kvnBreak);
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(engine.Counted().DoitCount, 2);
}

TEST_F(PassTest, StatisticsBlock) {
  Make("src/a.txt", "12345", Now());
  Make("src/sub/b.txt", "1", Now());
  engine.Run(PassMode::JobStart);
  engine.Run(PassMode::Copy);
  const StringList& all = app.Log.dxMemoAll;
  EXPECT_TRUE(Has(all, "|  Q.Ordner = " + tmp.Path("src") + "/"));
  EXPECT_TRUE(Has(all, "|  Z.Ordner = " + tmp.Path("dst") + "/"));
  EXPECT_TRUE(Has(all, "|  Dateien  = *"));
  EXPECT_TRUE(Has(all, "|  Filter   = "));
  EXPECT_EQ(Starting(all, "|   Ende : ").size(), 1u);
  for (const char* line : {"|   Laufzeit", "|   Ordner", "|   Dateien", "|   Datenmenge in KB",
                           "|   Geschwindigkeit KB/Sek", "|   Fehler "})
    EXPECT_TRUE(Has(all, line)) << line;
  EXPECT_TRUE(Has(all, "|     Bearbeitet    : " + FormatInt64(16, 2)));  // folders, and files
  EXPECT_TRUE(Has(all, "|     Kopiert Neu   : " + FormatInt64(16, 2)));
  EXPECT_TRUE(Has(all, "|     Bearbeitet    : " + FormatCurrWidth(16, 3, 60)));  // 6 bytes
  EXPECT_TRUE(Has(all, "|     Alle Aufträge : " + FormatInt64(16, 0)));

  // Only values above zero, but the folder count always.
  Check("LogNotNullOnly");
  app.Log.dxMemoAll.Clear();
  engine.Run(PassMode::JobStart);
  engine.Run(PassMode::Copy);
  EXPECT_FALSE(HasPart(all, "|     Gelöscht      : "));
  EXPECT_FALSE(HasPart(all, "|  Filter   = "));
  EXPECT_FALSE(HasPart(all, "|     Angelegt      : "));
  EXPECT_EQ(Starting(all, "|     Bearbeitet    : ").size(), 4u);  // run time, folders, files, KB
}

// A clock that moves on one second each time it is read, from 10:00:00 on.
int g_clockReads = 0;
TDateTime SteppingNow() { return EncodeDate(2026, 3, 10) + EncodeTime(10, 0, 0) + g_clockReads++ / 86400.0; }

// The release rules are read when the pass begins; the time is still read for every
// file, so a window that closes during the walk stops it there.
TEST_F(PassTest, AReleaseWindowThatClosesDuringThePassStopsTheWalk) {
  for (int i = 0; i < 200; ++i) Make("src/f" + std::to_string(1000 + i) + ".txt", "x", EncodeDate(2026, 1, 1));
  Check("OptFreigabe");
  Check("SummeLog");
  Opt("FreigabeWochentag").SetEditValue(0x7F);
  Opt("FreigabeVon").SetTime(EncodeTime(9, 0, 0));
  Opt("FreigabeBis").SetTime(EncodeTime(10, 2, 0));
  g_clockReads = 0;
  SetClockForTesting(&SteppingNow);
  engine.JobRun();
  SetClockForTesting(nullptr);
  EXPECT_GT(engine.Counted().CopyCount, 0);
  EXPECT_LT(engine.Counted().CopyCount, 200);
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "Zeitbeschränkung: 09:00:00 - 10:02:00"));
}

TEST_F(PassTest, FreeSpaceCheck) {
  Check("OptZielFreiCheck");
  Opt("ZielFreiMB").SetValue(0);
  EXPECT_TRUE(engine.ChkDiskFree());
  Opt("ZielFreiMB").SetValue(2000000000);  // 2 PB
  EXPECT_FALSE(engine.ChkDiskFree());
  EXPECT_EQ(app.ErrorCount, 1);
  EXPECT_TRUE(Has(app.Log.dxMemoErr, "|      Ziel-Laufwerk: " + tmp.Path("dst")));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "|        Soll : "));
  // A full target stops the walk at its first file.
  Make("src/a.txt", "a", Now());
  engine.Run(PassMode::Copy);
  EXPECT_EQ(engine.Counted().DoitCount, 0);
}

TEST_F(PassTest, EmptyFoldersMadeAndRemoved) {
  Make("src/a/keep.txt", "k", Now());
  tmp.MakeDir("src/empty");
  Check("OptEmptyFolderCopy");
  Check("DirLog");
  engine.Run(PassMode::Copy);
  EXPECT_TRUE(DirExistsW(tmp.Path("dst/empty")));
  EXPECT_TRUE(Has(app.Log.dxMemoDir, "MD -OK- " + tmp.Path("dst/empty/")));
  EXPECT_EQ(engine.Dirs.mdCount, 2);  // a and empty

  // Mirror pass: a target folder whose source counterpart is gone goes when empty.
  tmp.MakeDir("dst/gone");
  Check("OptDirLeer");
  engine.Run(PassMode::MirrorDelete);
  EXPECT_FALSE(DirExistsW(tmp.Path("dst/gone")));
  EXPECT_TRUE(DirExistsW(tmp.Path("dst/empty")));
  EXPECT_TRUE(Has(app.Log.dxMemoDir, "RD -OK- " + tmp.Path("dst/gone")));
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

TEST_F(PassTest, PassTitleWithOptionStates) {
  EXPECT_EQ(engine.JobOptionsText("| ", "Kopieren"), "| Kopieren");
  Gray("SummeLog");
  Check("OptSubPfad");
  Check("OptTest", false);
  const std::string block = engine.JobOptionsText("| ", "Kopieren");
  StringList lines;
  MemoAdd(lines, block);
  EXPECT_EQ(lines[0], "| Kopieren| ");
  EXPECT_EQ(lines[1], "|   Einstellungen-Ordner");
  EXPECT_EQ(lines[2], "|     [ ]-" + Opt("OptTest").Caption());
  EXPECT_EQ(lines[4], "|     [x]-" + Opt("OptSubPfad").Caption());
  EXPECT_EQ(lines[lines.Count() - 1].rfind("|     [", 0), 0u);
  EXPECT_EQ(engine.OptionStateText("OptTest", false, true, 4), "");
}

}  // namespace
}  // namespace kv::test
