/*
 * Checks the file layer on real folders: atomic writes and the names of their temporary files,
 * path splitting, string lists, DOS attributes, packed file times and files streamed in pieces. A
 * write is judged by the bytes read back, by what stat says and by the number of entries left in
 * the folder, which gives away a forgotten temporary file. Tests that write files make their own
 * TempDir and so do not depend on each other's files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/DosAttributes.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"
#include "platform/StreamedFile.h"
#include "platform/StringList.h"
#include "FileSizeLimit.h"
#include "TempDir.h"

using namespace kv;

TEST(FileIo, AtomicWriteKeepsModeAndLeavesNoTemp) {
  test::TempDir dir;
  const std::string p = dir.Path("a.txt");
  ASSERT_TRUE(WriteFileAtomic(p, "one").ok());
  ::chmod(p.c_str(), 0640);
  // The second write replaces the file, so the 0640 set in between survives only if it is carried
  // over to the new one.
  ASSERT_TRUE(WriteFileAtomic(p, "two").ok());
  std::string got;
  ASSERT_TRUE(ReadFileBytes(p, got).ok());
  EXPECT_EQ(got, "two");
  struct stat st {};
  ::stat(p.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Root())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(FileIo, AtomicWriteThroughALinkReplacesTheRealFile) {
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("real"));
  const std::string target = dir.Path("real/jobs.kvc");
  const std::string link = dir.Path("jobs.kvc");
  ASSERT_TRUE(WriteFileAtomic(target, "old").ok());
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(link, "new").ok());
  struct stat st {};
  // lstat looks at the link itself, not at its target: a write that replaced the name it was given
  // would have left a regular file here and the old bytes in real/jobs.kvc.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  std::string got;
  ASSERT_TRUE(ReadFileBytes(target, got).ok());
  EXPECT_EQ(got, "new");
}

TEST(FileIo, NonUtf8NamesSurvive) {
  test::TempDir dir;
  const std::string p = dir.Path("caf\xE9.txt");  // Latin-1 byte, not UTF-8
  ASSERT_TRUE(WriteFileAtomic(p, "x").ok());
  EXPECT_TRUE(FileExists(p));
  EXPECT_EQ(ExtractFileName(p), "caf\xE9.txt");
}

TEST(FileIo, AtomicWriteOfTheLongestNameAndItsTemporaryName) {
  test::TempDir dir;
  // 255 bytes is the longest file name the usual Linux file systems take, so there is no room for
  // the dot, mark and tail that a temporary name adds.
  const std::string name(255, 'n');
  const std::string p = dir.Path(name);
  ASSERT_TRUE(WriteFileAtomic(p, "x").ok());  // the temporary name is cut, not too long
  ASSERT_TRUE(WriteFileAtomic(p, "y").ok());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1);

  const std::string tmp = NewTempFilePath(p);
  EXPECT_EQ(ExtractFileDir(tmp), dir.Root());
  EXPECT_EQ(ExtractFileName(tmp).size(), 255u);
  EXPECT_TRUE(IsTempFileName(ExtractFileName(tmp)));
  EXPECT_EQ(NewTempFilePath("/d/a.txt").rfind("/d/.a.txt.kvtmp-", 0), 0u);
  EXPECT_EQ(NewTempFilePath("a.txt").rfind(".a.txt.kvtmp-", 0), 0u);
  // Two calls for one target must give different names, or two writers of the same file would
  // share a temporary file.
  EXPECT_NE(NewTempFilePath("a.txt"), NewTempFilePath("a.txt"));
}

TEST(FileIo, OnlyTheProgramsOwnTemporaryNamesCount) {
  const std::string made = NewTempFilePath("report");
  // The last 12 characters are the part after ".kvtmp-". The cases below move them to another name
  // or change one of them, which shows that the tail is checked against the rest of the name and
  // not just for its length.
  const std::string tail = made.substr(made.size() - 12);
  const struct {
    const char* name;
    std::string file;
    bool temp;
  } cases[] = {
      {"made by the program", made, true},
      {"a user's look-alike", ".report.kvtmp-Zz9Zz9", false},
      {"a look-alike of the right length", ".report.kvtmp-Zz9Zz9Zz9Zz9", false},
      {"its tail on another name", ".other.kvtmp-" + tail, false},
      {"without the leading dot", made.substr(1), false},
      {"one check letter changed", made.substr(0, made.size() - 1) + (made.back() == 'a' ? 'b' : 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTempFileName(c.file), c.temp) << c.name << ": " << c.file;
}

TEST(FileIo, ATemporaryNameKnowsTheFileItWasMadeFor) {
  // A leading dot, the 7 characters of ".kvtmp-" and the 12 of the tail leave 235 of 255 for the
  // target's name. A different first character is therefore still noticed, while a different last
  // one lies beyond the cut and is not.
  const std::string longName(255, 'n');
  const struct {
    const char* name;
    std::string temp, file;
    bool forIt;
  } cases[] = {
      {"marked", NewTempFilePath("/d/stand.bin"), "stand.bin", true},
      {"unmarked", NewTempFilePath("/d/stand.bin", nullptr), "stand.bin", true},
      {"another file", NewTempFilePath("/d/stand.bin"), "stand.bi", false},
      {"a longer name", NewTempFilePath("/d/stand"), "stand.bin", false},
      {"a name cut to fit", NewTempFilePath("/d/" + longName), longName, true},
      {"a name cut to fit, another one", NewTempFilePath("/d/" + longName), "m" + longName.substr(1), false},
      // Beyond the cut the name cannot tell two files apart.
      {"a name cut to fit, another one alike up to the cut", NewTempFilePath("/d/" + longName),
       longName.substr(1) + "m", true},
      {"a look-alike", ".stand.bin.kvtmp-Zz9Zz9Zz9Zz9", "stand.bin", false},
      {"the file itself", "stand.bin", "stand.bin", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsTempFileNameFor(ExtractFileName(c.temp), c.file), c.forIt) << c.name << ": " << c.temp;
}

TEST(FileIo, PathPieces) {
  EXPECT_EQ(ExtractFileDir("/a/b/c.kvc"), "/a/b");
  EXPECT_EQ(ExtractFileDir("/c.kvc"), "/");
  EXPECT_EQ(ExtractFileDir("c.kvc"), "");
  // The dot belongs to the folder, so the file has no extension; ChangeFileExt below likewise
  // leaves "/a.b" alone.
  EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
  EXPECT_EQ(ExtractFileExt("/a/c.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("/a/karveno", ".INI"), "/a/karveno.INI");
  EXPECT_EQ(ChangeFileExt("/a.b/c.kvc", ".bak"), "/a.b/c.bak");
  EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(JoinPath("/", "b"), "/b");
  EXPECT_EQ(ExpandFileName("/a//b/./c/../d"), "/a/b/d");
}

TEST(StringList, TextSplitsAllLineEnds) {
  StringList l;
  // The lines are a, b, c, d and one empty line. The last line end closes that empty line and does
  // not open a sixth, and Text() writes each end back as CR LF.
  l.SetText("a\r\nb\nc\rd\r\n\r\n");
  ASSERT_EQ(l.Count(), 5);
  EXPECT_EQ(l[3], "d");
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n\r\n");
}

TEST(StringList, DelimitedWordsWithQuotes) {
  StringList l;
  // The two spaces before "where" separate once and make no empty word, and the quotes keep "My
  // Table" together, which gives five words. IndexOf ignores case.
  l.SetDelimitedText("select * from \"My Table\"  where", ' ');
  ASSERT_EQ(l.Count(), 5);
  EXPECT_EQ(l[3], "My Table");
  EXPECT_EQ(l.IndexOf("FROM"), 2);
}

TEST(DosAttributes, ReadOnlyHiddenArchive) {
  test::TempDir dir;
  const std::string p = dir.Path(".hidden");
  ASSERT_TRUE(WriteFileAtomic(p, "x").ok());
  int a = GetDosAttributes(p);
  EXPECT_TRUE(a & faHidden);
  EXPECT_TRUE(a & faArchive);
  EXPECT_FALSE(a & faReadOnly);
  // Leaving faArchive out of the set asks for it to be cleared.
  ASSERT_TRUE(SetDosAttributes(p, faReadOnly | faHidden).ok());
  a = GetDosAttributes(p);
  EXPECT_TRUE(a & faReadOnly);
  // The archive bit reads as cleared until the file changes (where xattrs work).
  if (!(a & faArchive)) {
    ::chmod(p.c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomic(p + "2", "y").ok());
    FileTimesInfo t;
    ASSERT_TRUE(GetFileTimes(p, t).ok());
    // A write time ten seconds later makes the file count as changed, which brings the archive bit
    // back.
    ASSERT_TRUE(SetFileWriteTime(p, t.write + kOneSecond * 10).ok());
    EXPECT_TRUE(GetDosAttributes(p) & faArchive);
  }
  // As -1 has all bits set, a caller must compare with it before testing single flags.
  EXPECT_EQ(GetDosAttributes(dir.Path("missing")), -1);
  EXPECT_TRUE(GetDosAttributes(dir.Root()) & faDirectory);
}

TEST(FileTimes, PackedDosTimes) {
  const TDateTime dt = EncodeDateTime(2026, 3, 5, 14, 7, 9);
  // Seconds are stored halved: 9 becomes 4 and reads back as 8. Dates before 1980, where the
  // format begins, are raised to its first day.
  const std::uint32_t packed = DateTimeToFileDate(dt);
  // two-second precision
  EXPECT_DOUBLE_EQ(FileDateToDateTime(packed), EncodeDateTime(2026, 3, 5, 14, 7, 8));
  EXPECT_DOUBLE_EQ(FileDateToDateTime(DateTimeToFileDate(EncodeDate(1975, 6, 1))),
                   EncodeDate(1980, 1, 1));
  // After 2043 the packed value has its top bit set; differences still order correctly.
  const std::uint32_t late = DateTimeToFileDate(EncodeDate(2050, 1, 1));
  // The year takes the top seven bits, counted from 1980: 2050 is 70, which sets bit 31, and 2030
  // is 50, which does not. Compared as plain signed numbers, 2050 would come first.
  const std::uint32_t early = DateTimeToFileDate(EncodeDate(2030, 1, 1));
  EXPECT_GT(FileDateDiff(late, early), 0);
  EXPECT_EQ(FileDateSecondsDiff(DateTimeToFileDate(EncodeDateTime(2044, 1, 1, 0, 0, 10)),
                                DateTimeToFileDate(EncodeDateTime(2044, 1, 1, 0, 0, 0))),
            10);
}

TEST(FileTimes, SetAndReadWriteTime) {
  test::TempDir dir;
  const std::string p = dir.Path("t");
  ASSERT_TRUE(WriteFileAtomic(p, "x").ok());
  const TDateTime want = EncodeDateTime(2020, 7, 1, 12, 30, 0, 500);
  ASSERT_TRUE(SetFileWriteTime(p, want).ok());
  FileTimesInfo t;
  ASSERT_TRUE(GetFileTimes(p, t).ok());
  // Date values count days, so the tolerance is one millisecond, enough for rounding between a
  // double and the file system's time.
  EXPECT_NEAR(t.write, want, 0.5 / 86400000.0 * 2);
  EXPECT_EQ(FileAge(p), DateTimeToFileDate(want));
  EXPECT_EQ(FileAge(dir.Path("none")), -1);
}

TEST(FileIo, ReadRefusesWhatIsNoRegularFile) {
  test::TempDir dir;
  const std::string fifo = dir.Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Each of these would do harm if simply read: a pipe without a writer blocks, /dev/zero has no
  // end, and a folder has no bytes to give.
  for (const std::string& p : {fifo, std::string("/dev/zero"), dir.Root()}) {
    // The old content shows that a refused read empties the output and does not leave stale bytes
    // in it.
    std::string got = "old";
    const Status st = ReadFileBytes(p, got);
    EXPECT_FALSE(st.ok()) << p;
    EXPECT_TRUE(got.empty()) << p;
  }
}

namespace {

std::string FileText(const std::string& path) {
  std::string got;
  if (!ReadFileBytes(path, got).ok()) return "<fehlt>";
  return got;
}

// Counts names with a leading dot too, so temporary files are included.
int EntriesOf(const std::string& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

}  // namespace

// A file written piece by piece replaces its target only when committed whole; until
// then, and when it is dropped or the disk is full, the old file stays and no temporary
// file is left.
TEST(StreamedFile, ReplacesTheTargetOnlyWhenWhole) {
  test::TempDir dir;
  const std::string p = dir.Path("out.csv");
  // Five pieces make 1,500,000 bytes. Under the limit of 1,000,000 set further down, three pieces
  // fit and the fourth crosses it.
  const std::string piece(300000, 'x');
  ASSERT_TRUE(WriteFileAtomic(p, "old").ok());
  {
    // Leaving this block without Commit drops the file, which must remove its temporary file.
    StreamedFile f;
    ASSERT_TRUE(f.Open(p).ok());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(f.Append(piece).ok());
    EXPECT_EQ(FileText(p), "old");
  }
  EXPECT_EQ(FileText(p), "old");
  EXPECT_EQ(EntriesOf(dir.Root()), 1);
  {
    StreamedFile f;
    ASSERT_TRUE(f.Open(p).ok());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(f.Append(piece).ok());
    ASSERT_TRUE(f.Append("!").ok());
    ASSERT_TRUE(f.Commit().ok());
  }
  std::string whole;
  for (int i = 0; i < 5; ++i) whole += piece;
  EXPECT_EQ(FileText(p), whole + "!");
  EXPECT_EQ(EntriesOf(dir.Root()), 1);
  {
    // Declared before the StreamedFile and so destroyed after it: the clean-up of the failed file
    // still runs under the limit.
    const test::FileSizeLimit full(1000000);
    StreamedFile f;
    ASSERT_TRUE(f.Open(p).ok());
    Status st;
    for (int i = 0; i < 5 && st.ok(); ++i) st = f.Append(piece);
    // An error may show only when the rest is written out, so a run of good Appends still has to
    // pass Commit.
    if (st.ok()) st = f.Commit();
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.text.find(p), std::string::npos) << st.text;
  }
  EXPECT_EQ(FileText(p), whole + "!");
  EXPECT_EQ(EntriesOf(dir.Root()), 1);
}
