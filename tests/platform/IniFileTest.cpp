/*
 * Checks the INI reader and writer: how text is parsed, how numbers are converted, which bytes
 * reach the disk and when a save writes at all. An IniFile reads its file when constructed, is
 * changed in memory by WriteString or WriteStrings, and reaches the disk through UpdateFile or
 * Store. The later tests rely on that order: they change the file or its folder after the object
 * has read it and then look at what the save or StillOnDisk makes of it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "TempDir.h"

using namespace kv;

TEST(IniFile, ParsesThePlatformRules) {
  IniFile ini;
  // Section and key names are trimmed and compared without case, and values are trimmed too, so "[
  // Job0 ]" with "  Q_Text = /data/src  " answers to JOB0 and q_text. A line before the first
  // section belongs to none.
  ini.SetText(
      "stray=before\r\n"
      "; comment\r\n"
      "[ Job0 ]\r\n"
      "  Q_Text = /data/src  \r\n"
      "noequals\r\n"
      "empty=\r\n"
      "\r\n"
      "[job0]\r\n"
      "second=x\r\n");
  EXPECT_FALSE(ini.ValueExists("", "stray"));
  EXPECT_EQ(ini.ReadString("JOB0", "q_text", "d"), "/data/src");
  EXPECT_EQ(ini.ReadString("job0", "empty", "d"), "");
  EXPECT_EQ(ini.ReadString("job0", "missing", "d"), "d");
  // A line without an equals sign still counts as a key.
  EXPECT_TRUE(ini.ValueExists("job0", "noequals"));
  // A repeated section is kept; look-ups find the first.
  EXPECT_EQ(ini.ReadSections().Count(), 2);
  // The key stands under the second [job0], which look-ups do not reach, so the default comes
  // back.
  EXPECT_EQ(ini.ReadString("job0", "second", "none"), "none");
}

// Many keys at once are written as WriteString writes them one by one, and the index of
// a section finds what ReadString finds.
TEST(IniFile, BatchWritesAndIndexedReadsAgreeWithSingleOnes) {
  // Holds the awkward cases for a key look-up: a key without a value, one that occurs twice and
  // one that begins with a non-ASCII letter.
  const char* text =
      "[a]\r\nKey=alt\r\nnovalue\r\ndup=first\r\ndup=second\r\n\xC3\x84rger=1\r\n\r\n[b]\r\nx=1\r\n";
  // FRISCH follows frisch in the same batch, so a batch has to find keys it has just added itself.
  // The last key is one letter longer than the one before it and must not be taken for it.
  const std::vector<IniFile::Entry> batch = {
      {"key", "neu", true},    {"NOVALUE", "jetzt", true}, {"Dup", "dritte", true},
      {"frisch", "1", true},   {"FRISCH", "2", true},      {"\xC3\xA4rger", "2", true},
      {"\xC3\xA4rgern", "3", true},
  };
  // The section as written, in other case, and one that does not exist yet and has to be made.
  for (const char* section : {"a", "A", "neu"}) {
    IniFile one, many;
    one.SetText(text);
    many.SetText(text);
    for (const IniFile::Entry& e : batch) one.WriteString(section, e.key, e.value);
    many.WriteStrings(section, batch);
    EXPECT_EQ(many.Text(), one.Text()) << section;
  }
  IniFile ini;
  ini.SetText(text);
  const IniFile::SectionIndex index = ini.IndexOf("A");
  // "x" exists only in section b and "ke" is only the beginning of a key: neither may be found in
  // section a.
  for (const char* key : {"key", "KEY", "novalue", "dup", "\xC3\xA4rger", "\xC3\x84RGER", "fehlt", "x", "ke"}) {
    const IniFile::Entry* found = index.Find(key);
    EXPECT_EQ(found != nullptr, ini.ValueExists("a", key)) << key;
    if (found) {
      EXPECT_EQ(found->value, ini.ReadString("a", key, "-")) << key;
    }
  }
  // An index of a missing section can still be asked and finds nothing.
  EXPECT_EQ(ini.IndexOf("fehlt").Find("x"), nullptr);
}

TEST(IniFile, IntegersDecimalAndHex) {
  IniFile ini;
  ini.SetText("[a]\nx=0x1F\ny=$1F\nz=12abc\nn=-7\n");
  EXPECT_EQ(ini.ReadInteger("a", "x", 0), 31);
  EXPECT_EQ(ini.ReadInteger("a", "y", 0), 31);
  // "12abc" is not read as 12: trailing letters make the whole value invalid and the default is
  // returned.
  EXPECT_EQ(ini.ReadInteger("a", "z", 99), 99);
  EXPECT_EQ(ini.ReadInteger("a", "n", 0), -7);
}

TEST(IniFile, WholeNumbersOf32Bits) {
  // Decimal numbers must fit the signed range, so 2147483648 fails. Hexadecimal ones may use all
  // 32 bits and are taken as a pattern, so $FFFFFFFF is -1, while 0x100000000 needs a 33rd bit and
  // fails.
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"0", true, 0},          {"-7", true, -7},           {"+7", true, 7},
               {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
               {"2147483648", false, 0}, {"$1F", true, 31},         {"0x1f", true, 31},
               {"$FFFFFFFF", true, -1},  {"0x100000000", false, 0}, {"12abc", false, 0},
               {"", false, 0},           {" 1", false, 0},          {"-", false, 0}};
  for (const auto& c : cases) {
    // A failed parse must leave the output as it was, which this start value shows.
    int v = 12345;
    EXPECT_EQ(TryParseInt32(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 12345) << c.text;
  }
}

// Negative hexadecimal values keep their bit pattern, the smallest one included.
TEST(IniFile, NegativeHexIntegersWrap) {
  // The digits are read as 64 bits and then negated: $FFFFFFFFFFFFFFFF is -1, so with a minus sign
  // it becomes 1, and $8000000000000000 negated is itself again. The smallest value is spelled as
  // a subtraction because its positive digits do not fit a long long.
  const struct {
    const char* text;
    long long value;
  } cases[] = {{"-$1F", -31},
               {"-0x8000000000000000", -9223372036854775807LL - 1},
               {"-$8000000000000000", -9223372036854775807LL - 1},
               {"-$FFFFFFFFFFFFFFFF", 1},
               {"$FFFFFFFFFFFFFFFF", -1}};
  for (const auto& c : cases) {
    long long v = 0;
    EXPECT_TRUE(TryParseInteger(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(IniFile, WritesLayoutWithBlankLineAndCrLf) {
  test::TempDir dir;
  const std::string path = dir.Path("x.ini");
  IniFile ini(path);
  ini.WriteString("common", "Name", "\xC3\xA4");  // ä fits Windows-1252
  ini.WriteString("job0", "A", "1");
  // Writing an existing key again replaces its value where it stands and adds no second line,
  // though job0 was written in between.
  ini.WriteString("common", "Name", "b\xC3\xA4");
  ASSERT_TRUE(ini.UpdateFile().ok());
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(path, bytes).ok());
  // Text is UTF-8 in memory but Windows-1252 here on disk: the two bytes C3 A4 become the single
  // byte E4, and reading turns it back. A blank line follows each section, the last one included.
  EXPECT_EQ(bytes, "[common]\r\nName=b\xE4\r\n\r\n[job0]\r\nA=1\r\n\r\n");
  IniFile again(path);
  EXPECT_EQ(again.ReadString("common", "name", ""), "b\xC3\xA4");
}

TEST(IniFile, MissingFileReadsEmptyAndBinaryDoesNotCrash) {
  test::TempDir dir;
  IniFile missing(dir.Path("nope.ini"));
  // A file that does not exist is no error but an empty INI, whereas a folder in its place, as at
  // the end of this test, is one.
  EXPECT_TRUE(missing.LoadStatus().ok());
  EXPECT_EQ(missing.ReadSections().Count(), 0);
  std::string garbage;
  // As 37 is odd, the low byte runs through all 256 values, zero bytes and line ends included, 16
  // times in 4096 steps.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 37) & 0xFF));
  ASSERT_TRUE(WriteFileAtomic(dir.Path("bin.ini"), garbage).ok());
  IniFile bin(dir.Path("bin.ini"));
  EXPECT_TRUE(bin.LoadStatus().ok());
  IniFile folder(dir.Path(""));
  EXPECT_FALSE(folder.LoadStatus().ok());
}

TEST(IniFile, FailedWriteIsReportedAndLeavesOldFile) {
  test::TempDir dir;
  // The folder vanishes between reading and writing (works as root too).
  ASSERT_TRUE(dir.MakeDir("gone"));
  const std::string path = dir.Path("gone/x.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "[a]\r\nk=old\r\n\r\n").ok());
  // The object must read the file before the folder goes; the save then finds no place for its new
  // file.
  IniFile ini(path);
  std::filesystem::remove_all(dir.Path("gone"));
  ini.WriteString("a", "k", "new");
  const Status s = ini.UpdateFile();
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.text.find("Systemfehler:"), std::string::npos);

  // A target that is a folder: the write fails and the folder stays.
  ASSERT_TRUE(dir.MakeDir("isdir"));
  IniFile onDir(dir.Path("isdir"));
  onDir.WriteString("a", "k", "v");
  EXPECT_FALSE(onDir.UpdateFile().ok());
  EXPECT_TRUE(DirectoryExists(dir.Path("isdir")));
}

// A save that would give the file the bytes it holds leaves it as it is (the same inode);
// a save with other bytes, or of a file someone changed after it was read, writes it anew.
TEST(IniFile, UnchangedFileIsNotWrittenAgain) {
  const std::string text = "[a]\r\nk=old\r\n\r\n";
  struct Case {
    const char* name;
    // Runs after the object has read the file and before it saves; empty when nothing happens in
    // between.
    std::function<void(IniFile&, const std::string& path)> between;
    bool rewritten;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing changed", nullptr, false, text},
      {"a value changed", [](IniFile& ini, const std::string&) { ini.WriteString("a", "k", "new"); }, true,
       "[a]\r\nk=new\r\n\r\n"},
      {"the file was replaced meanwhile",
       [](IniFile&, const std::string& p) { ASSERT_TRUE(WriteFileAtomic(p, "[a]\r\nk=other\r\n\r\n").ok()); }, true,
       text},
  };
  for (const Case& c : cases) {
    for (Durability d : {Durability::Flushed, Durability::Scratch}) {
      SCOPED_TRACE(std::string(c.name) + (d == Durability::Flushed ? " flushed" : " scratch"));
      test::TempDir dir;
      const std::string path = dir.Path("x.ini");
      ASSERT_TRUE(WriteFileAtomic(path, text).ok());
      IniFile ini(path);
      if (c.between) c.between(ini, path);
      // Taken after the step in between, so that a new inode can only come from UpdateFile and not
      // from the other writer's replacement. In that third case the object still holds the old
      // text and puts it back.
      struct stat before {};
      ASSERT_EQ(::stat(path.c_str(), &before), 0);
      ASSERT_TRUE(ini.UpdateFile(d).ok());
      struct stat after {};
      ASSERT_EQ(::stat(path.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
      std::string bytes;
      ASSERT_TRUE(ReadFileBytes(path, bytes).ok());
      EXPECT_EQ(bytes, c.expected);
    }
  }
}

// An unchanged file that is wider than its owner's still gets the owner-only mode.
TEST(IniFile, UnchangedFileStillGetsTheOwnerOnlyMode) {
  test::TempDir dir;
  const std::string path = dir.Path("x.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "[a]\r\nk=v\r\n\r\n").ok());
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  IniFile ini(path);
  // The bytes are the same, so there is nothing to write, yet 0644 must still become 0600.
  ASSERT_TRUE(ini.UpdateFile(Durability::Scratch, FileAccess::OwnerOnly).ok());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// An INI object knows the file on disk as the one it read or stored until something else
// writes, replaces or removes it; a file that was missing is known while it stays missing.
TEST(IniFile, KnowsTheFileOnDiskAsItsOwnUntilAnotherWriterComes) {
  const std::string text = "[a]\r\nk=old\r\n\r\n";
  struct Case {
    const char* name;
    // False starts the object on a missing file; its absence is then the state it remembers.
    bool existsFirst;
    bool stored;  // the object stored a change after it read the file
    std::function<void(const std::string& path)> other;
    bool stillOurs;
  };
  const Case cases[] = {
      {"read, nobody else", true, false, nullptr, true},
      {"stored, nobody else", true, true, nullptr, true},
      {"missing, still missing", false, false, nullptr, true},
      {"read, then replaced", true, false,
       [](const std::string& p) { ASSERT_TRUE(WriteFileAtomic(p, "[a]\r\nk=other\r\n\r\n").ok()); }, false},
      {"stored, then replaced", true, true,
       [](const std::string& p) { ASSERT_TRUE(WriteFileAtomic(p, "[a]\r\nk=other\r\n\r\n").ok()); }, false},
      {"stored, then written in place", true, true,
       [](const std::string& p) {
         // Appending keeps the inode, so a check that compared only the inode would miss this
         // writer.
         std::FILE* f = std::fopen(p.c_str(), "ab");
         ASSERT_NE(f, nullptr);
         std::fputs("[b]\r\n", f);
         std::fclose(f);
       },
       false},
      {"read, then removed", true, false, [](const std::string& p) { std::filesystem::remove(p); }, false},
      {"missing, then made", false, false,
       [](const std::string& p) { ASSERT_TRUE(WriteFileAtomic(p, "[a]\r\n").ok()); }, false},
      {"missing, then a folder", false, false, [](const std::string& p) { std::filesystem::create_directory(p); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.Path("x.ini");
    if (c.existsFirst) {
      ASSERT_TRUE(WriteFileAtomic(path, text).ok());
    }
    IniFile ini(path);
    if (c.stored) {
      ini.WriteString("a", "k", "new");
      // After a store the object must know the file it has just made, not the one it read at the
      // start, or its own save would look like another writer's.
      ASSERT_TRUE(ini.Store(Durability::Scratch).ok());
      std::string bytes;
      ASSERT_TRUE(ReadFileBytes(path, bytes).ok());
      EXPECT_EQ(bytes, "[a]\r\nk=new\r\n\r\n");
    }
    if (c.other) c.other(path);
    EXPECT_EQ(ini.StillOnDisk(), c.stillOurs);
  }
}
