/*
 * Covers how a protocol file is written and probed on disk: which encoding a save picks, how the
 * encoding of an existing file is recognised, when a path counts as replaceable and when a folder
 * lock is held. Expected contents are spelled as raw bytes, since both codings can hold the same
 * visible text. Each test builds its files in a temporary folder of its own, so the entry counts
 * and the missing paths it relies on are under its control.
 */
#include "tasks/protocol/ProtocolFile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/FileBytes.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

using test::Read;
using test::Write;

// A folder that cannot be opened also counts as 0, so only a count above zero proves that the
// folder was read.
int EntryCount(const std::string& dir) {
  int n = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
    ::closedir(d);
  }
  return n;
}

TEST(ProtocolFile, EncodingFollowsTextAndKeepsAUtf8File) {
  test::TempDir t;
  struct Case {
    const char* existing;  // nullptr: no file yet
    std::string line;
    std::string bytes;
  } cases[] = {
      {nullptr, "Größe", "Gr\xF6\xDF" "e\r\n"},                            // fits Windows-1252
      {nullptr, "\xE2\x86\x92", "\xEF\xBB\xBF\xE2\x86\x92\r\n"},           // an arrow does not
      {"\xEF\xBB\xBFold\r\n", "Größe", "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e\r\n"},  // UTF-8 stays
      {"\xC3\xA4lt\r\n", "Größe", "Gr\xC3\xB6\xC3\x9F" "e\r\n"},  // UTF-8 without a mark too
      {"old\r\n", "Größe", "Gr\xF6\xDF" "e\r\n"},
      {"\xE4lt\r\n", "plain", "plain\r\n"},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Each case needs a file name of its own: the coding of a file already there influences the
    // next save, so a shared name would let one case decide another.
    const std::string p = t.Path("f" + std::to_string(i++) + ".LOG");
    if (c.existing) Write(p, c.existing);
    ASSERT_TRUE(SaveProtocolFile(StringList({c.line}), p)) << p;
    EXPECT_EQ(Read(p), c.bytes) << c.line;
  }
}

// Two of the three mark bytes are not enough for Utf8Bom, and they form no complete UTF-8
// character either, so the result is Ansi. Pure ASCII fits both codings and counts as Ansi.
TEST(ProtocolFile, ExistingCodingIsReadFromTheBytes) {
  test::TempDir t;
  struct Case {
    std::string bytes;
    FileCoding coding;
  } cases[] = {
      {"\xEF\xBB\xBF", FileCoding::Utf8Bom},  {"\xEF\xBB", FileCoding::Ansi},
      {"Gr\xC3\xB6\xC3\x9F" "e", FileCoding::Utf8}, {"Gr\xF6\xDF" "e", FileCoding::Ansi},
      {"ascii", FileCoding::Ansi},             {"", FileCoding::Ansi},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string p = t.Path("c" + std::to_string(i++));
    Write(p, c.bytes);
    EXPECT_EQ(ExistingFileCoding(p), c.coding) << c.bytes;
  }
  EXPECT_EQ(ExistingFileCoding(t.Path("missing")), FileCoding::None);
}

TEST(ProtocolFile, ProbeTouchesNothingAndRefusesWhatCannotBeReplaced) {
  test::TempDir t;
  Write(t.Path("old.LOG"), "keep\r\n");
  EXPECT_TRUE(ProbeProtocolFile(t.Path("old.LOG")));
  EXPECT_TRUE(ProbeProtocolFile(t.Path("new.LOG")));
  EXPECT_EQ(Read(t.Path("old.LOG")), "keep\r\n");
  // The count has to come before dir.LOG and fifo.LOG are made below, as these would be counted
  // too.
  EXPECT_EQ(EntryCount(t.Root()), 1);  // no probe file left, nothing made for new.LOG

  ASSERT_TRUE(t.MakeDir("dir.LOG"));
  EXPECT_FALSE(ProbeProtocolFile(t.Path("dir.LOG")));
  ASSERT_EQ(::mkfifo(t.Path("fifo.LOG").c_str(), 0600), 0);
  EXPECT_FALSE(ProbeProtocolFile(t.Path("fifo.LOG")));
  EXPECT_EQ(ExistingFileCoding(t.Path("fifo.LOG")), FileCoding::None);  // and does not block
  EXPECT_FALSE(ProbeProtocolFile(t.Path("nofolder/x.LOG")));
}

TEST(ProtocolFile, FolderLockNeedsAFolder) {
  test::TempDir t;
  FolderLock a(t.Root());
  EXPECT_TRUE(a.Held());
  FolderLock missing(t.Path("missing"));
  EXPECT_FALSE(missing.Held());
}

}  // namespace
}  // namespace kv
