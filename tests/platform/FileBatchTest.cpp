/*
 * Checks writing several files as one batch. Stage puts the new bytes into a temporary file in the
 * target's folder, Commit gives the staged files their names and returns one Status per file in
 * stage order, and a batch destroyed without Commit removes what it staged. Each test works in its
 * own TempDir and counts leftover temporary names there, so a forgotten file shows up even when
 * the contents are right.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileBatch.h"
#include "platform/FileIo.h"
#include "TempDir.h"

using namespace kv;

namespace {

// Gives a marker instead of an empty string for a file that cannot be read, so a missing file and
// an empty one compare differently.
std::string Read(const std::string& path) {
  std::string got;
  if (!ReadFileBytes(path, got)) return "<missing>";
  return got;
}

// Every name in the folder that is not a program's temporary file: none may be left.
int TempFilesIn(const std::string& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (IsTempFileName(e.path().filename().string())) ++n;
  return n;
}

}  // namespace

TEST(FileBatch, CommitReplacesEveryFileInOrderAndKeepsModes) {
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("a"));
  ASSERT_TRUE(dir.MakeDir("b"));
  ASSERT_TRUE(WriteFileAtomic(dir.Path("a/old.log"), "old").ok());
  ::chmod(dir.Path("a/old.log").c_str(), 0640);
  FileBatch batch;
  // Only old.log exists already, so only it has a mode to keep: its 0640 must survive the
  // replacement, while other.log is new and gets 0600 through OwnerOnly.
  ASSERT_TRUE(batch.Stage(dir.Path("a/old.log"), "old and new").ok());
  ASSERT_TRUE(batch.Stage(dir.Path("a/new.log"), "new").ok());
  ASSERT_TRUE(batch.Stage(dir.Path("b/other.log"), "other", FileAccess::OwnerOnly).ok());
  EXPECT_EQ(batch.Size(), 3u);
  // Nothing takes its name before the commit.
  EXPECT_EQ(Read(dir.Path("a/old.log")), "old");
  EXPECT_FALSE(PathExists(dir.Path("a/new.log")));

  const std::vector<Status> done = batch.Commit();
  ASSERT_EQ(done.size(), 3u);
  for (const Status& s : done) EXPECT_TRUE(s.ok()) << s.text;
  EXPECT_EQ(Read(dir.Path("a/old.log")), "old and new");
  EXPECT_EQ(Read(dir.Path("a/new.log")), "new");
  EXPECT_EQ(Read(dir.Path("b/other.log")), "other");
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("a/old.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(::stat(dir.Path("b/other.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(TempFilesIn(dir.Path("a")) + TempFilesIn(dir.Path("b")), 0);
  EXPECT_EQ(batch.Size(), 0u);
}

TEST(FileBatch, AFileThatCannotTakeItsPlaceFailsAloneAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("taken"));  // a folder where the file should go: the rename fails
  FileBatch batch;
  ASSERT_TRUE(batch.Stage(dir.Path("first.log"), "1").ok());
  ASSERT_TRUE(batch.Stage(dir.Path("taken"), "2").ok());
  ASSERT_TRUE(batch.Stage(dir.Path("third.log"), "3").ok());
  const std::vector<Status> done = batch.Commit();
  ASSERT_EQ(done.size(), 3u);
  EXPECT_TRUE(done[0].ok());
  EXPECT_FALSE(done[1].ok());
  // The failure has to name its target, since the caller gets three results and must tell which
  // file was not written.
  EXPECT_NE(done[1].text.find(dir.Path("taken")), std::string::npos) << done[1].text;
  EXPECT_TRUE(done[2].ok());
  EXPECT_TRUE(DirectoryExists(dir.Path("taken")));
  EXPECT_EQ(Read(dir.Path("first.log")), "1");
  EXPECT_EQ(Read(dir.Path("third.log")), "3");
  EXPECT_EQ(TempFilesIn(dir.Root()), 0);
}

TEST(FileBatch, WhatIsNotCommittedIsRemovedAndTheOldFilesStay) {
  test::TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir.Path("kept.log"), "old").ok());
  {
    // The inner block ends the batch's life before the checks below, because its destructor is
    // what removes the staged files.
    FileBatch batch;
    ASSERT_TRUE(batch.Stage(dir.Path("kept.log"), "never").ok());
    ASSERT_TRUE(batch.Stage(dir.Path("new.log"), "never").ok());
    // A folder that does not exist stages nothing.
    EXPECT_FALSE(batch.Stage(dir.Path("missing/x.log"), "x").ok());
    // The failed Stage does not count: two files are staged, and two temporary files lie beside
    // their targets.
    EXPECT_EQ(batch.Size(), 2u);
    EXPECT_EQ(TempFilesIn(dir.Root()), 2);
  }
  EXPECT_EQ(Read(dir.Path("kept.log")), "old");
  EXPECT_FALSE(PathExists(dir.Path("new.log")));
  EXPECT_EQ(TempFilesIn(dir.Root()), 0);
}
