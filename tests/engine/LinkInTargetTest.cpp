// A folder of the target, archive or version tree that is a symbolic link to a folder
// elsewhere: no pass creates, replaces or deletes anything through it; the file is
// reported as an error instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "EngineFixture.h"
#include "engine/walk/Copier.h"
#include "platform/FileIo.h"

namespace kv::test {
namespace {

class LinkInTargetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
    Check("OptDirLeer");
    // The folder elsewhere, and what it holds before the run.
    Make("elsewhere/sub/a.txt", "outside", EncodeDateTime(2020, 1, 1, 10, 0, 0));
    Make("elsewhere/sub/only-outside.txt", "outside", EncodeDateTime(2020, 1, 1, 10, 0, 0));
    Make("src/sub/a.txt", "new content", EncodeDateTime(2024, 1, 1, 10, 0, 0));
  }
  void LinkAt(const std::string& rel) {
    ASSERT_TRUE(ForceFileDir(tmp.Path(rel)).ok());
    ASSERT_EQ(::symlink(tmp.Path("elsewhere/sub").c_str(), tmp.Path(rel).c_str()), 0);
  }
  std::vector<std::string> Outside() { return SortedNames(tmp.Path("elsewhere/sub")); }
};

TEST_F(LinkInTargetTest, NothingIsWrittenOrDeletedThroughALink) {
  struct Case {
    const char* name;
    const char* link;  // the tree's folder that is a link
    std::function<void(LinkInTargetTest&)> setUp;
    bool fileFails = true;  // else the missing version copy is reported and the copy goes on
  };
  const Case cases[] = {
      {"copy", "dst/sub", [](LinkInTargetTest&) {}},
      {"move", "dst/sub", [](LinkInTargetTest& t) { t.Check("OptMove"); }},
      {"mirror", "dst/sub", [](LinkInTargetTest& t) { t.Check("OptAbgleich"); }},
      {"two-way", "dst/sub", [](LinkInTargetTest& t) { t.Check("OptSync"); }},
      {"delete counterparts", "dst/sub", [](LinkInTargetTest& t) { t.Check("OptDelete2"); }},
      {"archive",
       "arc/sub",
       [](LinkInTargetTest& t) {
         t.Make("dst/sub/a.txt", "old target", EncodeDateTime(2021, 1, 1, 10, 0, 0));
         t.Check("OptArchiv");
         t.Set("ArchivPfad", t.tmp.Path("arc"));
       }},
      {"version",
       "ver/sub",
       [](LinkInTargetTest& t) {
         t.Check("OptVersion");
         t.Set("VersionPfad", t.tmp.Path("ver"));
       },
       false},
      {"mirror with archive 2",
       "arc2/sub",
       [](LinkInTargetTest& t) {
         t.Make("dst/sub/extra.txt", "no source", EncodeDateTime(2021, 1, 1, 10, 0, 0));
         t.Check("OptAbgleich");
         t.Check("OptArchiv2");
         t.Set("ArchivPfad2", t.tmp.Path("arc2"));
       }},
      {"version mirror",
       "ver/sub",
       [](LinkInTargetTest& t) {
         t.Check("OptAbgleich");
         t.Check("OptVersAbgleich");
         t.Check("OptVersion");
         t.Set("VersionPfad", t.tmp.Path("ver"));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    for (const auto& e : std::filesystem::directory_iterator(tmp.Root())) std::filesystem::remove_all(e.path());
    SetUp();
    c.setUp(*this);
    LinkAt(c.link);
    app.ErrorCount = 0;
    engine.JobRun();
    EXPECT_EQ(Outside(), (std::vector<std::string>{"a.txt", "only-outside.txt"}));
    EXPECT_EQ(ReadFile(tmp.Path("elsewhere/sub/a.txt")), "outside");
    EXPECT_TRUE(FileExists(tmp.Path("src/sub/a.txt")));  // a move that was refused keeps its source
    if (std::string(c.name) == "mirror with archive 2") {
      EXPECT_TRUE(FileExists(tmp.Path("dst/sub/extra.txt")));  // not archived, so not deleted
    }
    if (c.fileFails) {
      EXPECT_GT(app.ErrorCount, 0);
    }
    EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Verknüpfung im Pfad wird nicht verfolgt: " + tmp.Path(c.link)));
  }
}

TEST_F(LinkInTargetTest, TheCopierStaysBelowItsRoots) {
  Copier scan;
  scan.SetWriteRoots({tmp.Path("dst")});
  LinkAt("dst/sub");
  tmp.MakeDir("dst/real");
  const struct {
    const char* name;
    std::function<CopyOutcome()> act;
    const char* text;  // part of the failure's text
  } cases[] = {
      {"a folder made through a link", [&] { return scan.MakeFolder(tmp.Path("dst/sub/new/deeper")); },
       "Verknüpfung im Pfad wird nicht verfolgt"},
      {"a copy through a link",
       [&] { return scan.FastFileCopy(tmp.Path("src/sub/a.txt"), tmp.Path("dst/sub/a.txt"), AttributeRule{}); },
       "Verknüpfung im Pfad wird nicht verfolgt"},
      {"a copy out by ..",
       [&] { return scan.FastFileCopy(tmp.Path("src/sub/a.txt"), tmp.Path("dst/real/../../elsewhere/x.txt"), AttributeRule{}); },
       "außerhalb"},
      {"a copy outside every root",
       [&] { return scan.FastFileCopy(tmp.Path("src/sub/a.txt"), tmp.Path("elsewhere/y.txt"), AttributeRule{}); },
       "außerhalb"},
      {"a delete through a link", [&] { return scan.DeleteFile(tmp.Path("dst/sub/a.txt")); },
       "Verknüpfung im Pfad wird nicht verfolgt"},
      {"a folder removed through a link", [&] { return scan.RemoveFolder(tmp.Path("dst/sub/empty")); },
       "Verknüpfung im Pfad wird nicht verfolgt"},
  };
  ASSERT_TRUE(tmp.MakeDir("elsewhere/sub/empty"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CopyOutcome outcome = c.act();
    EXPECT_EQ(outcome.result, CopyResult::Failed);
    EXPECT_NE(outcome.text.find(c.text), std::string::npos) << outcome.text;
  }
  EXPECT_EQ(Outside(), (std::vector<std::string>{"a.txt", "empty", "only-outside.txt"}));
  EXPECT_EQ(SortedNames(tmp.Path("elsewhere")), (std::vector<std::string>{"sub"}));
  // Below the root, missing folders are made and a copy goes in.
  int made = 0;
  EXPECT_TRUE(scan.MakeFolder(tmp.Path("dst/real/a/b"), &made).ok());
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(scan.FastFileCopy(tmp.Path("src/sub/a.txt"), tmp.Path("dst/real/a/b/a.txt"), AttributeRule{}).ok());
  EXPECT_EQ(ReadFile(tmp.Path("dst/real/a/b/a.txt")), "new content");
}

TEST_F(LinkInTargetTest, AFileLinkInTheTargetIsReplacedNotWrittenThrough) {
  // The link itself lies inside the target: it is replaced by the copy, the file it
  // names stays as it was.
  tmp.MakeDir("dst/sub");
  ASSERT_EQ(::symlink(tmp.Path("elsewhere/sub/a.txt").c_str(), tmp.Path("dst/sub/a.txt").c_str()), 0);
  engine.Run(PassMode::Copy);
  EXPECT_EQ(ReadFile(tmp.Path("elsewhere/sub/a.txt")), "outside");
  EXPECT_EQ(ReadFile(tmp.Path("dst/sub/a.txt")), "new content");
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

class TempLookAlikeTest : public EngineTest {};

TEST_F(TempLookAlikeTest, ASourceFileNamedLikeATemporaryFileIsCopied) {
  // Only the target's own leftovers are passed over; every file of the source is the
  // user's, whatever its name (a copy of a target with a leftover included).
  const std::string own = ExtractFileName(NewTempFilePath("data.bin"));
  const std::string names[] = {".report.kvtmp-Zz9Zz9", own};
  for (const std::string& n : names) Make("src/" + n, n, EncodeDateTime(2024, 1, 1, 10, 0, 0));
  engine.Run(PassMode::Copy);
  for (const std::string& n : names) EXPECT_EQ(ReadFile(tmp.Path("dst/" + n)), n) << n;
  EXPECT_EQ(app.ErrorCount, 0);
  EXPECT_EQ(engine.Counted().CopyCount, 2);
}

TEST_F(TempLookAlikeTest, ATwoWaySyncLeavesItsOwnLeftoversInTheSource) {
  // Pass 3 of a two-way sync writes into the source: a leftover of it there is the
  // program's, a look-alike still the user's.
  Check("OptSync");
  const std::string own = ExtractFileName(NewTempFilePath("data.bin"));
  Make("src/" + own, "half", EncodeDateTime(2024, 1, 1, 10, 0, 0));
  Make("src/.report.kvtmp-Zz9Zz9", "user", EncodeDateTime(2024, 1, 1, 10, 0, 0));
  engine.Run(PassMode::Copy);
  EXPECT_FALSE(PathExists(tmp.Path("dst/" + own)));
  EXPECT_EQ(ReadFile(tmp.Path("dst/.report.kvtmp-Zz9Zz9")), "user");
}

TEST_F(TempLookAlikeTest, TheMirrorKeepsALookAlikeThatHasASourceAndLeavesOnlyItsOwnLeftovers) {
  Check("OptAbgleich");
  Make("src/.report.kvtmp-Zz9Zz9", "user", EncodeDateTime(2024, 1, 1, 10, 0, 0));
  Make("dst/.report.kvtmp-Zz9Zz9", "user", EncodeDateTime(2024, 1, 1, 10, 0, 0));
  const std::string leftover = ExtractFileName(NewTempFilePath("x.bin"));
  Make("dst/" + leftover, "half", EncodeDateTime(2024, 1, 1, 10, 0, 0));
  engine.Run(PassMode::MirrorDelete);
  EXPECT_TRUE(FileExists(tmp.Path("dst/.report.kvtmp-Zz9Zz9")));
  EXPECT_TRUE(FileExists(tmp.Path("dst/" + leftover)));  // a running copy's: it may still be writing it
  EXPECT_EQ(app.ErrorCount, 0);
}

}  // namespace
}  // namespace kv::test
