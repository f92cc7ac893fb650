/*
 * Runs the INI readers and writers on job.kvc in a temporary folder and compares the file's bytes
 * afterwards. The readers give the default for a missing file, section or key and fail only when
 * something at the path cannot be read. The writers return a status with a code and a text.
 * Renaming, swapping and setting values work on whole lines and keep the rest of the file, while
 * erasing a section writes the file anew in a normalized form. A writer that fails must leave the
 * old bytes in place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/IniHelpers.h"
#include "foundation/ListStorage.h"
#include "platform/FileIo.h"
#include "platform/FileBytes.h"
#include "platform/FileSizeLimit.h"
#include "platform/TempDir.h"

using namespace kv;
using namespace std::string_literals;

namespace {

using test::Read;
using test::Write;

class IniHelpers : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string file = dir.Path("job.kvc");
};

}  // namespace

TEST_F(IniHelpers, ReadStringGivesValuesAndDefaults) {
  // Blanks around the key and the value are dropped on reading. A key with nothing behind "="
  // exists and gives an empty string, not the default.
  Write(file, "[common]\r\nName = KARVENO \r\nEmpty=\r\nNoEquals\r\n");
  EXPECT_EQ(IniReadString(file, "COMMON", "name", "d").value(), "KARVENO");
  EXPECT_EQ(IniReadString(file, "common", "Empty", "d").value(), "");
  EXPECT_EQ(IniReadString(file, "common", "missing", "d").value(), "d");
  EXPECT_EQ(IniReadString(file, "other", "Name", "d").value(), "d");
  EXPECT_EQ(IniReadString(dir.Path("missing.ini"), "common", "Name", "d").value(), "d");
}

TEST_F(IniHelpers, ReadIntegerForms) {
  // Text that is not wholly a number gives the default, so "12abc" is 5 and not 12. So does a
  // value beyond 32 bits, but $FFFFFFFF fits as a bit pattern and reads as -1.
  Write(file,
        "[KVN]\r\nhex=0x1F\r\ndollar=$1F\r\nmixed=12abc\r\nneg=-7\r\nblank=\r\n"
        "big=99999999999\r\nallbits=$FFFFFFFF\r\n");
  const struct {
    const char* key;
    int expected;
  } cases[] = {{"hex", 31},   {"dollar", 31}, {"mixed", 5}, {"neg", -7},
               {"blank", 5},  {"missing", 5}, {"big", 5},   {"allbits", -1}};
  for (const auto& c : cases) EXPECT_EQ(IniReadInteger(file, "KVN", c.key, 5).value(), c.expected) << c.key;
}

TEST_F(IniHelpers, ReadersSurviveDamagedFiles) {
  // The row with zero bytes needs its s suffix: without it the string would end at the first zero
  // byte and be empty.
  const std::vector<std::string> damaged = {
      "",
      "no header at all\r\nkey=value\r\n",
      "\0\x01\xFF\xFE[x\0]\r\n=\r\n"s,
      std::string(1 << 20, '\xB6'),  // one long line without a line end
      "[a]\r\nk=1\r\n[a]\r\nk=2\r\n",
      "[unclosed\r\nk=1\r\n",
  };
  for (const std::string& bytes : damaged) {
    Write(file, bytes);
    EXPECT_EQ(IniReadString(file, "x", "k", "d").value(), "d");
    // A header without its closing bracket opens no section, so the key below it is not found.
    EXPECT_EQ(IniReadInteger(file, "unclosed", "k", 3).value(), 3);
  }
  // A duplicate section: the first one answers.
  Write(file, "[a]\r\nk=1\r\n[a]\r\nk=2\r\n");
  EXPECT_EQ(IniReadInteger(file, "a", "k", 0).value(), 1);
}

TEST_F(IniHelpers, ReadersDoNotWrite) {
  const std::string bytes = "; comment\nstray\n[s]\nk=v\n";
  Write(file, bytes);
  EXPECT_EQ(IniReadString(file, "s", "k", "").value(), "v");
  // "v" is not a number, which is no failure either: the default is returned.
  EXPECT_TRUE(IniReadInteger(file, "s", "k", 0).ok());
  EXPECT_EQ(Read(file), bytes);
  EXPECT_FALSE(PathExists(dir.Path("absent.ini")));
  EXPECT_TRUE(IniReadString(dir.Path("absent.ini"), "s", "k", "").ok());
  EXPECT_FALSE(PathExists(dir.Path("absent.ini")));
}

TEST_F(IniHelpers, UnreadableFileGivesItsReason) {
  // A folder under the file's name exists but cannot be read as a file, which must not be taken
  // for a missing file and hidden behind the default.
  ASSERT_TRUE(dir.MakeDir("folder.ini"));
  const Result<std::string> text = IniReadString(dir.Path("folder.ini"), "s", "k", "d");
  ASSERT_FALSE(text.ok());
  EXPECT_NE(text.status().code, 0);
  EXPECT_NE(text.status().text.find("folder.ini"), std::string::npos) << text.status().text;
  EXPECT_EQ(text.value_or("d"), "d");
  const Result<int> number = IniReadInteger(dir.Path("folder.ini"), "s", "k", 3);
  EXPECT_EQ(number.status().code, text.status().code);
}

TEST_F(IniHelpers, SetValuesMatchesExactKeysInEverySection) {
  Write(file,
        "; keep me\r\n[job0]\r\nsqlUser2_Text=old\r\nsqlUser2_Text = blank\r\nother=1\r\n\r\n"
        "[job1]\r\nSQLUSER2_TEXT=old\r\nsqlUser2_TextX=no\r\n");
  // Names and values pair up by position, so the third name has no value. Names match regardless
  // of case up to the "=", with blanks counted: "sqlUser2_Text " is another key here, although the
  // reader would trim it. The key keeps the spelling it has in the file.
  ASSERT_TRUE(IniSetValues(file, {"sqlUser2_Text", "other", "ignored"}, {"new", "2"}));
  EXPECT_EQ(Read(file),
            "; keep me\r\n[job0]\r\nsqlUser2_Text=new\r\nsqlUser2_Text = blank\r\nother=2\r\n\r\n"
            "[job1]\r\nSQLUSER2_TEXT=new\r\nsqlUser2_TextX=no\r\n");
}

TEST_F(IniHelpers, SetValuesWithEmptyValueAndEmptyName) {
  Write(file, "[job0]\r\nsqlPass=secret\r\n\r\n[job1]\r\nsqlPass=x\r\n");
  ASSERT_TRUE(IniSetValues(file, {"sqlPass", ""}, {"", "v"}));
  // The header and blank lines have no "=", so an empty name touches nothing.
  EXPECT_EQ(Read(file), "[job0]\r\nsqlPass=\r\n\r\n[job1]\r\nsqlPass=\r\n");
}

TEST_F(IniHelpers, SetValuesOnMissingFileFails) {
  // Unlike the readers, this reports a missing file, and it must not create one.
  EXPECT_FALSE(IniSetValues(dir.Path("nope.kvc"), {"a"}, {"b"}));
  EXPECT_FALSE(PathExists(dir.Path("nope.kvc")));
}

// The whole line is compared with "[job0]" regardless of case, so blanks inside the brackets
// prevent a match.
TEST_F(IniHelpers, RenameMatchesWholeHeaderLine) {
  const std::string bytes = "[ job0 ]\r\na=1\r\n[JOB0]\r\nb=2\r\n";
  Write(file, bytes);
  ASSERT_TRUE(RenameIniSection(file, "job0", "job7"));
  EXPECT_EQ(Read(file), "[ job0 ]\r\na=1\r\n[job7]\r\nb=2\r\n");
  EXPECT_EQ(RenameIniSection(file, "job0", "job8").text,  // "[ job0 ]" is not a match
            "Abschnitt [job0] wurde nicht gefunden : " + file);
  EXPECT_EQ(Read(file), "[ job0 ]\r\na=1\r\n[job7]\r\nb=2\r\n");
}

TEST_F(IniHelpers, RenameWithEqualNamesLeavesFileUntouched) {
  const std::string bytes = "[job0]\na=1\n";  // LF endings would change on any write
  Write(file, bytes);
  EXPECT_TRUE(RenameIniSection(file, "job0", "job0"));
  EXPECT_EQ(Read(file), bytes);
  // Only the exact comparison short-cuts: a change of case is a rename.
  EXPECT_TRUE(RenameIniSection(file, "job0", "JOB0"));
  // The line end turned from LF to CRLF, which proves that the file was written this time.
  EXPECT_EQ(Read(file), "[JOB0]\r\na=1\r\n");
}

// The lines below the headers stay where they are, so each name now leads to the other section's
// values.
TEST_F(IniHelpers, SwapTradesHeadersOnly) {
  Write(file, "[job0]\r\nName=A\r\nonlyA=1\r\n[job1]\r\nName=B\r\n");
  ASSERT_TRUE(SwapIniSection(file, "job0", "job1"));
  EXPECT_EQ(Read(file), "[job1]\r\nName=A\r\nonlyA=1\r\n[job0]\r\nName=B\r\n");
}

TEST_F(IniHelpers, SwapEdgeCases) {
  const std::string bytes = "[job0]\r\nName=A\r\n[ job1 ]\r\n";
  Write(file, bytes);
  // Swapping a section with itself is refused as an invalid argument, not passed as a success.
  EXPECT_EQ(SwapIniSection(file, "job0", "job0").code, EINVAL);
  EXPECT_EQ(Read(file), bytes);
  EXPECT_EQ(SwapIniSection(file, "job5", "job6").text, "Abschnitte [job5] und [job6] wurden nicht gefunden : " + file);
  EXPECT_EQ(Read(file), bytes);
  // Only one of them there (the padded header does not count): it takes the other name.
  ASSERT_TRUE(SwapIniSection(file, "job1", "job0"));
  EXPECT_EQ(Read(file), "[job1]\r\nName=A\r\n[ job1 ]\r\n");
  EXPECT_FALSE(SwapIniSection(dir.Path("missing.kvc"), "a", "b"));
}

TEST_F(IniHelpers, EraseSectionRewritesOnlyWhenPresent) {
  const std::string bytes = "; comment\r\n[a]\r\nk=1\r\n[b]\r\nk=2\r\n";
  Write(file, bytes);
  // A section that is not there counts as erased. Skipping the write matters, since it would lose
  // the comment at the top.
  EXPECT_TRUE(IniEraseSection(file, "missing"));
  EXPECT_EQ(Read(file), bytes);
  EXPECT_TRUE(IniEraseSection(file, "A"));
  // The rewrite drops the comment before the first section and puts a blank line behind the
  // section that is left.
  EXPECT_EQ(Read(file), "[b]\r\nk=2\r\n\r\n");
  EXPECT_TRUE(IniEraseSection(dir.Path("none.kvc"), "a"));
  EXPECT_FALSE(PathExists(dir.Path("none.kvc")));
}

TEST_F(IniHelpers, WriteBelowAFileFails) {
  Write(file, "x");
  const std::string f = file + "/job.kvc";  // a file is no folder
  EXPECT_TRUE(IniEraseSection(f, "a"));  // nothing to erase, nothing written
  // Renaming needs a header to change, so it reports the bad path that erasing accepts.
  EXPECT_EQ(RenameIniSection(f, "a", "b").code, ENOTDIR);
  EXPECT_EQ(Read(file), "x");
}

TEST_F(IniHelpers, FailedWriteIsReportedAndFileKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  ASSERT_TRUE(dir.MakeDir("ro"));
  const std::string f = dir.Path("ro/job.kvc");
  Write(f, "[a]\r\nk=1\r\n");
  // The file itself stays writable; only new entries in the folder are barred. The writers fail
  // here because they first create a temporary file next to it.
  dir.ChmodDir("ro", 0500);
  const Status erased = IniEraseSection(f, "a");
  EXPECT_EQ(erased.code, EACCES) << erased.text;
  EXPECT_FALSE(RenameIniSection(f, "a", "b"));
  EXPECT_FALSE(IniSetValues(f, {"k"}, {"2"}));
  dir.ChmodDir("ro", 0700);
  EXPECT_EQ(Read(f), "[a]\r\nk=1\r\n");
}

TEST_F(IniHelpers, FullDiskIsReportedAndFileKept) {
  std::string bytes = "[a]\r\nk=1\r\n\r\n[b]\r\n";
  // Twenty lines of at least 27 bytes keep each writer's result well above the limit of 64 bytes
  // set below, whichever part it changes.
  for (int i = 0; i < 20; ++i) bytes += "key" + std::to_string(i) + "=" + std::string(20, 'v') + "\r\n";
  bytes += "\r\n";
  CheckList list;
  list.Name = "JobList";
  list.Add("Auftrag", CheckState::Checked);
  // The lambdas capture the path and the list and each has its own type, so std::function is
  // needed to hold them in one table.
  const std::vector<std::pair<const char*, std::function<Status()>>> writers = {
      {"IniEraseSection", [&] { return IniEraseSection(file, "a"); }},
      {"RenameIniSection", [&] { return RenameIniSection(file, "a", "c"); }},
      {"SwapIniSection", [&] { return SwapIniSection(file, "a", "b"); }},
      {"IniSetValues", [&] { return IniSetValues(file, {"key1"}, {"neu"}); }},
      {"IniSaveList", [&] { return IniSaveList(list, file, ""); }},
      {"IniSaveSynEdit", [&] { return IniSaveSynEdit("sqlStatement", StringList({"select 1"}), file, "0"); }},
  };
  for (const auto& [name, write] : writers) {
    Write(file, bytes);
    Status written;
    {
      // Lives only in this block, so that the checks and the next round's Write run without the
      // limit.
      test::FileSizeLimit full(64);
      written = write();
    }
    // EFBIG is the error for growing a file past the size limit, which takes the place of a really
    // full disk.
    EXPECT_EQ(written.code, EFBIG) << name << ": " << written.text;
    EXPECT_EQ(Read(file), bytes) << name;
    // No half-written temporary file stays behind.
    StringList entries;
    for (const auto& e : std::filesystem::directory_iterator(dir.Root())) entries.Add(e.path().filename().string());
    EXPECT_EQ(entries, StringList({"job.kvc"})) << name;
  }
}
