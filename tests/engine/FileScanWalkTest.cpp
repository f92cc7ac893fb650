/*
 * Runs the scan over real folder trees below a temporary root and checks which events come, in
 * what order and with what paths. The fixture connects a Recorder to the scan before each test,
 * and the tests then compare the positions of its lines. A test that wants to step in, by
 * cancelling or throwing, puts its own handler in place of the recorder's, and that event is then
 * logged only if the new handler does it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "EngineTestUtil.h"
#include "engine/walk/FileScan.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"

using namespace kv;
using kv::test::TempDir;
using kv::test::WriteFile;

namespace {

// Records every event of a walk as one line, paths relative to the temp root.
struct Recorder {
  std::string root;
  std::vector<std::string> log;
  std::vector<std::string> back;
  std::vector<std::string> notices;

  // Shortens by prefix: with the root /tmp/x/R the path /tmp/x/R/A/ becomes R/A/, and a path that
  // does not start with the root stays whole.
  std::string Rel(const std::string& p) const {
    return p.compare(0, root.size(), root) == 0 ? "R" + p.substr(root.size()) : p;
  }
  // The handlers keep a pointer to this recorder, so it must stay in place for as long as the scan
  // may fire them. They leave the cancel and skip flags alone, so the walk takes its normal
  // course.
  void Attach(TFileScan& s) {
    s.OnChDir = [this](const std::string& n, bool&, bool&) { log.push_back("ChDir " + Rel(n)); };
    s.OnChkDir = [this](const std::string& n, bool&) { log.push_back("ChkDir " + Rel(n)); };
    s.OnChDirBack = [this](const std::string& n) {
      log.push_back("Back " + Rel(n));
      back.push_back(Rel(n));
    };
    // The folder path arrives with its trailing slash, so the file name can follow directly; the
    // names given to OnChkDir and OnChDirBack have none.
    s.OnDoitFile = [this](const std::string& p, const FindRecord& d, bool&) {
      log.push_back("Doit " + Rel(p) + d.Name);
    };
    s.OnSkipFile = [this](const std::string& p, const FindRecord& d, bool&) {
      log.push_back("Skip " + Rel(p) + d.Name);
    };
    s.OnNotice = [this](const std::string& l) { notices.push_back(l); };
  }
  // A line that was never logged gives log.size(). Tests therefore compare with the size: equal
  // means the event did not happen, unequal means it did.
  std::size_t Index(const std::string& line) const {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), line) - log.begin());
  }
};

class Walk : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.Path("R");
    ASSERT_TRUE(dir.MakeDir("R"));
    rec.root = root;
    rec.Attach(scan);
    scan.SetIncludeMasks("*");
  }
  void File(const std::string& rel, const std::string& bytes = "x") { WriteFile(root + "/" + rel, bytes); }
  void Dir(const std::string& rel) { ASSERT_EQ(::mkdir((root + "/" + rel).c_str(), 0700), 0); }

  TempDir dir;
  std::string root;
  TFileScan scan;
  Recorder rec;
};

}  // namespace

TEST_F(Walk, EventOrderOfATree) {
  // R: f.txt, A (a.txt, A1 (x.txt)), B (empty)
  File("f.txt");
  Dir("A");
  File("A/a.txt");
  Dir("A/A1");
  File("A/A1/x.txt");
  Dir("B");
  ASSERT_TRUE(scan.Scan(root + "/"));  // one trailing "/" is dropped

  EXPECT_EQ(rec.log.front(), "ChDir R/");
  // The files of a folder come before any of its subfolders; folders go depth first.
  EXPECT_LT(rec.Index("Doit R/f.txt"), rec.Index("ChkDir R/A"));
  EXPECT_LT(rec.Index("ChkDir R/A"), rec.Index("ChDir R/A/"));
  EXPECT_LT(rec.Index("ChDir R/A/"), rec.Index("Doit R/A/a.txt"));
  EXPECT_LT(rec.Index("Doit R/A/a.txt"), rec.Index("ChDir R/A/A1/"));
  EXPECT_LT(rec.Index("Doit R/A/A1/x.txt"), rec.Index("Back R/A/A1"));

  // A1, A, R, B, R when A comes first: A is not repeated after A1's parent named it.
  const auto order = kv::test::ReaddirOrder(root);
  // The order in which a folder lists its entries is up to the file system, so the expected
  // sequence is chosen from the order actually read.
  const bool aFirst = std::find(order.begin(), order.end(), "A") < std::find(order.begin(), order.end(), "B");
  // The end of a subfolder reports its own name and then its parent's, and a name equal to the
  // last one reported is dropped. With A first that is A1, A, A, R, B, R, which leaves five.
  const std::vector<std::string> expected =
      aFirst ? std::vector<std::string>{"R/A/A1", "R/A", "R", "R/B", "R"}
             : std::vector<std::string>{"R/B", "R", "R/A/A1", "R/A", "R"};
  EXPECT_EQ(rec.back, expected);
  // The total finds extra or missing lines that the pairwise comparisons would not notice. The
  // root gets a ChDir but no ChkDir, hence four against three.
  EXPECT_EQ(rec.log.size(), 4u /*ChDir*/ + 3u /*ChkDir*/ + 3u /*Doit*/ + 5u /*Back*/);
}

TEST_F(Walk, BackReportRemembersAcrossWalks) {
  Dir("A");
  ASSERT_TRUE(scan.Scan(root));
  ASSERT_TRUE(scan.Scan(root));
  // The first walk ends with R and the second starts with R/A, so no name follows itself and all
  // four reports stay.
  EXPECT_EQ(rec.back, (std::vector<std::string>{"R/A", "R", "R/A", "R"}));
}

TEST_F(Walk, RecursionOff) {
  File("f.txt");
  Dir("A");
  File("A/a.txt");
  scan.RecurseDirs = false;
  ASSERT_TRUE(scan.Scan(root));
  // Without recursion the subfolder is not even asked about, and no way back is reported.
  EXPECT_EQ(rec.log, (std::vector<std::string>{"ChDir R/", "Doit R/f.txt"}));
}

TEST_F(Walk, MissingFolderAndFileAreNotFolders) {
  EXPECT_FALSE(scan.Scan(root + "/nothere"));
  File("f.txt");
  EXPECT_FALSE(scan.Scan(root + "/f.txt"));
  EXPECT_FALSE(scan.Scan(""));
  EXPECT_TRUE(rec.log.empty());
}

TEST_F(Walk, FilterSendsFilesToTheSecondEvent) {
  File("a.txt");
  File(".hidden.txt");
  File("b.doc");
  Dir(".hid");
  File(".hid/in.txt");
  scan.SetIncludeMasks("*.txt");
  // A leading dot makes a name hidden here. So .hidden.txt fits the mask but fails on its
  // attribute, while b.doc fails on the mask.
  scan.SetAttributes(61);  // all but hidden
  ASSERT_TRUE(scan.Scan(root));
  EXPECT_NE(rec.Index("Doit R/a.txt"), rec.log.size());
  EXPECT_NE(rec.Index("Skip R/.hidden.txt"), rec.log.size());
  EXPECT_NE(rec.Index("Skip R/b.doc"), rec.log.size());
  EXPECT_NE(rec.Index("Doit R/.hid/in.txt"), rec.log.size());  // a hidden folder is still walked
}

TEST_F(Walk, RecordHoldsWhatStatRead) {
  File("a.txt", std::string(1234, 'q'));
  // The odd second is deliberate: the record's time reads back as 10:00:00 once FindDataDate has
  // taken it to two-second steps.
  kv::test::SetMtime(root + "/a.txt", 2022, 8, 9, 10, 0, 1);
  ::chmod((root + "/a.txt").c_str(), 0444);
  FindRecord got;
  scan.OnDoitFile = [&](const std::string&, const FindRecord& d, bool&) { got = d; };
  ASSERT_TRUE(scan.Scan(root));
  EXPECT_EQ(got.Name, "a.txt");
  EXPECT_EQ(got.Size, 1234);
  EXPECT_TRUE(got.Attributes & faReadOnly);
  EXPECT_FALSE(got.Attributes & faDirectory);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", TFileScan::FindDataDate(got.LastWriteTime)),
            "2022-08-09 10:00:00");
}

TEST_F(Walk, DateWindowOnRealFiles) {
  File("old.txt");
  File("new.txt");
  File("far.txt");
  // One two-second step before the lower limit set below; new.txt lies exactly on it and so still
  // passes.
  kv::test::SetMtime(root + "/old.txt", 2020, 5, 5, 9, 59, 58);
  kv::test::SetMtime(root + "/new.txt", 2020, 5, 5, 10, 0, 0);
  kv::test::SetMtime(root + "/far.txt", 2100, 1, 1, 12, 0, 0);  // beyond the default window
  scan.SetMinDate(EncodeDateTime(2020, 5, 5, 10, 0, 0));
  ASSERT_TRUE(scan.Scan(root));
  EXPECT_NE(rec.Index("Skip R/old.txt"), rec.log.size());
  EXPECT_NE(rec.Index("Doit R/new.txt"), rec.log.size());
  EXPECT_NE(rec.Index("Skip R/far.txt"), rec.log.size());
}

TEST_F(Walk, CancelInChDirEndsThatFolderAndTheWalk) {
  Dir("A");
  File("A/a.txt");
  Dir("A/A1");
  // Replaces the recorder's handler, so it has to write the ChDir line itself.
  scan.OnChDir = [&](const std::string& n, bool& cancel, bool&) {
    rec.log.push_back("ChDir " + rec.Rel(n));
    cancel = n == root + "/A/A1/";
  };
  EXPECT_FALSE(scan.Scan(root));
  // A1 ends at once; A and R still make their two back calls and stop.
  EXPECT_EQ(rec.back, (std::vector<std::string>{"R/A/A1", "R/A", "R"}));
  // The files of A are handled before its subfolders, so a.txt was already reported when A1
  // cancelled.
  EXPECT_NE(rec.Index("Doit R/A/a.txt"), rec.log.size());
}

TEST_F(Walk, CancelInFileEventStopsAfterThatEntry) {
  File("a.txt");
  File("b.txt");
  File("c.txt");
  Dir("A");
  int files = 0;
  // Counts instead of naming a file, because the listing order is not fixed: whichever file comes
  // second cancels, and the third is never delivered.
  scan.OnDoitFile = [&](const std::string&, const FindRecord&, bool& cancel) { cancel = ++files == 2; };
  EXPECT_FALSE(scan.Scan(root));
  EXPECT_EQ(files, 2);
  EXPECT_EQ(rec.Index("ChkDir R/A"), rec.log.size());  // no subfolder visited
  EXPECT_TRUE(rec.back.empty());
}

TEST_F(Walk, ChkDirCancelSkipsOnlyThatSubfolder) {
  Dir("A");
  File("A/a.txt");
  Dir("B");
  File("B/b.txt");
  // The flag is worked out anew for each subfolder. Unlike a cancel in the other events it leaves
  // the result of Scan true, and the refused folder gets neither a ChDir nor a Back line.
  scan.OnChkDir = [&](const std::string& n, bool& cancel) { cancel = n == root + "/A"; };
  EXPECT_TRUE(scan.Scan(root));
  EXPECT_EQ(rec.Index("ChDir R/A/"), rec.log.size());
  EXPECT_NE(rec.Index("Doit R/B/b.txt"), rec.log.size());
  EXPECT_EQ(rec.back, (std::vector<std::string>{"R/B", "R"}));
}

TEST_F(Walk, SkipDirHidesFilesButWalksSubfolders) {
  File("top.txt");
  Dir("A");
  File("A/a.txt");
  scan.SetIncludeMasks("nothing");
  // Set for the root alone. The flag is not handed down: a.txt in A still reaches the skip event,
  // since the mask "nothing" fits neither file.
  scan.OnChDir = [&](const std::string& n, bool&, bool& skipDir) { skipDir = n == root + "/"; };
  ASSERT_TRUE(scan.Scan(root));
  EXPECT_EQ(rec.Index("Skip R/top.txt"), rec.log.size());  // neither event
  EXPECT_NE(rec.Index("Skip R/A/a.txt"), rec.log.size());
}

TEST_F(Walk, ExceptionInChDirIsKeptOthersLeaveScan) {
  File("a.txt");
  scan.OnChDir = [](const std::string&, bool&, bool&) { throw std::runtime_error("kaputt"); };
  std::vector<std::string> told;
  scan.OnWalkError = [&](const std::string& text) { told.push_back(text); };
  // A throwing OnChDir does not count as a cancel: its text is kept and passed to OnWalkError, the
  // folder's files are still handled and Scan returns true.
  EXPECT_TRUE(scan.Scan(root));
  EXPECT_EQ(scan.WalkError(), "kaputt");
  EXPECT_EQ(told, std::vector<std::string>{"kaputt"});  // the walk says so as it goes on
  EXPECT_NE(rec.Index("Doit R/a.txt"), rec.log.size());

  // With the throwing handler gone, the text left by the first walk must vanish, and an exception
  // from a file event must go to the caller without being stored.
  scan.OnChDir = nullptr;
  scan.OnDoitFile = [](const std::string&, const FindRecord&, bool&) { throw std::runtime_error("weiter oben"); };
  EXPECT_THROW(scan.Scan(root), std::runtime_error);
  EXPECT_EQ(scan.WalkError(), "");  // cleared at the folder's start
}

TEST_F(Walk, LinksAndSpecialFiles) {
  Dir("real");
  File("real/in.txt");
  File("target.txt");
  ASSERT_EQ(::symlink((root + "/real").c_str(), (root + "/linkdir").c_str()), 0);
  ASSERT_EQ(::symlink((root + "/target.txt").c_str(), (root + "/link.txt").c_str()), 0);
  ASSERT_EQ(::symlink((root + "/gone").c_str(), (root + "/dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0600), 0);
  // A name built by NewTempFilePath is one that SkipTempFiles recognises, so the test needs no
  // knowledge of its pattern.
  const std::string temp = ExtractFileName(NewTempFilePath("data.bin"));
  File(temp);  // left by an interrupted copy
  scan.SkipTempFiles = true;
  ASSERT_TRUE(scan.Scan(root));

  EXPECT_EQ(rec.Index("ChDir R/linkdir/"), rec.log.size());  // links to folders are not followed
  EXPECT_NE(rec.Index("ChDir R/real/"), rec.log.size());
  EXPECT_NE(rec.Index("Doit R/link.txt"), rec.log.size());  // a link to a file is a file
  EXPECT_EQ(rec.Index("Doit R/pipe"), rec.log.size());
  EXPECT_EQ(rec.Index("Doit R/dangling"), rec.log.size());
  EXPECT_EQ(rec.Index("Doit R/" + temp), rec.log.size());
  auto noticed = [&](const std::string& part) {
    return std::any_of(rec.notices.begin(), rec.notices.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(noticed("Sonderdatei übersprungen: " + root + "/pipe"));
  EXPECT_TRUE(noticed("Verknüpfter Ordner nicht durchsucht: " + root + "/linkdir"));
  EXPECT_TRUE(noticed("Verknüpfung ohne Ziel übersprungen: " + root + "/dangling"));
}

TEST_F(Walk, FolderThatCannotBeReadYieldsNoEntries) {
  Dir("gone");
  File("gone/a.txt");
  File("top.txt");
  // The folder vanishes between the listing of its parent and its own walk.
  scan.OnChkDir = [&](const std::string& n, bool&) {
    ::unlink((n + "/a.txt").c_str());
    ::rmdir(n.c_str());
  };
  EXPECT_TRUE(scan.Scan(root));
  // OnChDir fires before the folder is read, so even the vanished folder gets its ChDir line, and
  // its Back line as well.
  EXPECT_NE(rec.Index("ChDir R/gone/"), rec.log.size());
  EXPECT_NE(rec.Index("Doit R/top.txt"), rec.log.size());
  ASSERT_EQ(rec.notices.size(), 1u);
  // Searching backwards from position 0 is a test for a prefix; the system's own wording after the
  // number is left open. Error 2 is ENOENT.
  EXPECT_EQ(rec.notices[0].rfind("Ordner nicht lesbar: " + root + "/gone/ Systemfehler: 2 ", 0), 0u);
  EXPECT_EQ(rec.back, (std::vector<std::string>{"R/gone", "R"}));
}
