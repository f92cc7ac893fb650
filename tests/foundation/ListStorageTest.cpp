/*
 * Checks how check lists and plain text lines are stored as sections of an ini file and read back.
 * Most tests save through the forms that take a path, compare the exact bytes on disk, then load
 * into a list that already holds something, so that leftovers would show. Others write the file by
 * hand to feed the loaders damaged or unusual sections. One test passes an IniFile instead, where
 * the lists stay in memory until UpdateFile writes them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/ListStorage.h"
#include "platform/FileIo.h"
#include "platform/FileBytes.h"
#include "platform/TempDir.h"

using namespace kv;

namespace {

using test::Read;
using test::Write;

// The order of the pairs matters, because an item's position becomes the number in front of its
// key when the list is saved.
CheckList MakeList(const std::string& name,
                   std::initializer_list<std::pair<const char*, CheckState>> items) {
  CheckList l;
  l.Name = name;
  for (const auto& [t, s] : items) l.Add(t, s);
  return l;
}

class ListStorage : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Initialized by a call on dir, so dir has to stay declared above it.
  std::string file = dir.Path("job.kvc");
};

}  // namespace

TEST_F(ListStorage, CheckListLayoutOnDisk) {
  // The existing section has no empty line after it, but the expected bytes below do: saving lays
  // out the whole file again, not just its own section.
  Write(file, "[common]\r\nx=1\r\n");
  // A key is the position followed by the text, and the value is the state: 0 unchecked, 1
  // checked, 2 grayed. "Mo=Fr" at position 0 becomes 0Mo<CHR>61</CHR>Fr=1, since a bare "=" would
  // end the key too early; 61 is its character code. The third argument of the save is appended to
  // the list's name, which gives [DirExcludeList3].
  const CheckList l = MakeList("DirExcludeList", {{"Mo=Fr", CheckState::Checked},
                                                  {"Archiv", CheckState::Unchecked},
                                                  {"Temp", CheckState::Grayed},
                                                  {"Müller", CheckState::Checked}});
  ASSERT_TRUE(IniSaveList(l, file, "3"));
  // Windows-1252 bytes, CR LF, an empty line after each section, new sections at the end.
  EXPECT_EQ(Read(file),
            "[common]\r\nx=1\r\n\r\n[DirExcludeList3]\r\n0Mo<CHR>61</CHR>Fr=1\r\n1Archiv=0\r\n"
            "2Temp=2\r\n3M\xFCller=1\r\n\r\n");
}

TEST_F(ListStorage, CheckListRoundTrip) {
  // These texts would upset an ini reader if they stood at the start of a line. The position in
  // front protects them: "[brackets]" is stored under the key 4[brackets] and ";semi" under
  // 5;semi, so neither looks like a section or a comment. Leading blanks survive for the same
  // reason.
  const CheckList l = MakeList("JobList", {{"a=b=c", CheckState::Checked},
                                           {"  leading", CheckState::Grayed},
                                           {"trailing  ", CheckState::Unchecked},
                                           {"x<CHR>61</CHR>y", CheckState::Checked},
                                           {"[brackets]", CheckState::Unchecked},
                                           {";semi", CheckState::Checked}});
  ASSERT_TRUE(IniSaveList(l, file, ""));
  CheckList back;
  back.Name = "JobList";
  // The stale item and the selection must both be gone after loading, which replaces the content
  // and sets ItemIndex to -1.
  back.Add("stale");
  back.ItemIndex = 0;
  ASSERT_TRUE(IniLoadList(back, file, ""));
  ASSERT_EQ(back.Count(), 6);
  EXPECT_EQ(back.ItemIndex, -1);
  EXPECT_EQ(back.Items[0].text, "a=b=c");
  EXPECT_EQ(back.Items[1].text, "  leading");
  EXPECT_EQ(back.Items[2].text, "trailing");  // the reader trims keys
  EXPECT_EQ(back.Items[3].text, "x=y");        // a literal escape comes back as "="
  EXPECT_EQ(back.Items[4].text, "[brackets]");
  EXPECT_EQ(back.Items[5].text, ";semi");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.State(i), l.State(i)) << i;
}

TEST_F(ListStorage, EmptyListRemovesSection) {
  // The first save creates the section that the second one, with no items, has to remove again.
  ASSERT_TRUE(IniSaveList(MakeList("JobList", {{"a", CheckState::Checked}}), file, ""));
  CheckList empty;
  empty.Name = "JobList";
  ASSERT_TRUE(IniSaveList(empty, file, ""));
  EXPECT_EQ(Read(file), "");
  CheckList back;
  back.Name = "JobList";
  EXPECT_TRUE(IniLoadList(back, file, ""));
  EXPECT_EQ(back.Count(), 0);
  // A missing file counts as an empty list, not as an error, and loading must not create it.
  EXPECT_TRUE(IniLoadList(back, dir.Path("missing.kvc"), ""));
  EXPECT_FALSE(PathExists(dir.Path("missing.kvc")));
}

TEST_F(ListStorage, KeyCollisionOfOneXAndElevenX) {
  CheckList l;
  l.Name = "L";
  for (int i = 0; i < 13; ++i) l.Add("t" + std::to_string(i), CheckState::Unchecked);
  // Item 1 gives the key 1 + "1x" and item 11 gives 11 + "x", both 11x. The later save overwrites
  // the value 0 with 1, so 13 items leave 12 entries.
  l.Items[1] = {"1x", CheckState::Unchecked};
  l.Items[11] = {"x", CheckState::Checked};
  ASSERT_TRUE(IniSaveList(l, file, ""));
  // 11x of item 11 set the value of item 1's entry: one entry fewer.
  const std::string text = Read(file);
  EXPECT_NE(text.find("11x=1\r\n"), std::string::npos);
  CheckList back;
  back.Name = "L";
  ASSERT_TRUE(IniLoadList(back, file, ""));
  ASSERT_EQ(back.Count(), 12);
  // Entry 1 is decoded by taking off its own number 1, which leaves "1x", now with the state of
  // item 11. The former item 12 moves up to position 11, where the prefix 12 does not match, so
  // its key stays undecoded as "12t12".
  EXPECT_EQ(back.Items[1].text, "1x");
  EXPECT_EQ(back.State(1), CheckState::Checked);
  EXPECT_EQ(back.Items[10].text, "t10");
  EXPECT_EQ(back.Items[11].text, "12t12");  // no longer finds its own number
}

TEST_F(ListStorage, BadStateGivesHalfDecodedList) {
  // One value out of range, one that is no number and one that is empty: all three are refused
  // alike.
  for (const char* bad : {"5", "x", ""}) {
    Write(file, std::string("[L]\r\n0a<CHR>61</CHR>b=1\r\n1b=") + bad + "\r\n2c=2\r\n");
    CheckList back;
    back.Name = "L";
    const Status loaded = IniLoadList(back, file, "");
    // The message names the key as it stands in the file, with its number. Decoding stops at that
    // entry: item 0 is complete, while items 1 and 2 keep their raw keys and stay unchecked, even
    // though 2c=2 would be valid by itself.
    EXPECT_EQ(loaded.code, EINVAL) << bad;
    EXPECT_EQ(loaded.text, "Ungültiger Eintrag 1b im Abschnitt [L] : " + file) << bad;
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Items[0].text, "a=b");
    EXPECT_EQ(back.State(0), CheckState::Checked);
    EXPECT_EQ(back.Items[1].text, "1b");
    EXPECT_EQ(back.State(1), CheckState::Unchecked);
    EXPECT_EQ(back.Items[2].text, "2c");
    EXPECT_EQ(back.State(2), CheckState::Unchecked);
  }
}

TEST_F(ListStorage, LineBreakInItemCannotOpenASection) {
  const CheckList l = MakeList("JobList", {{"evil\r\n[common]\r\nQ=1", CheckState::Checked}});
  ASSERT_TRUE(IniSaveList(l, file, ""));
  // A fresh IniFile parses what was saved. Had the line break reached the disk, the rest of the
  // text would show up here as a section [common] of its own.
  IniFile ini(file);
  EXPECT_FALSE(ini.SectionExists("common"));
  EXPECT_EQ(ini.ReadSection("JobList").Count(), 1);
}

TEST_F(ListStorage, InMemoryFormsDoNoFileIo) {
  IniFile ini(file);
  const CheckList l = MakeList("JobList", {{"a", CheckState::Checked}});
  StringList lines;
  lines.Add("select 1");
  IniSaveList(l, ini, "");
  IniSaveSynEdit("sqlStatement", lines, ini, "0");
  // Has to be checked before UpdateFile below, the call that first creates the file.
  EXPECT_FALSE(PathExists(file));
  CheckList back;
  back.Name = "JobList";
  ASSERT_TRUE(IniLoadList(back, ini, ""));
  EXPECT_EQ(back, l);
  StringList backLines;
  IniLoadSynEdit("sqlStatement", backLines, ini, "0");
  EXPECT_EQ(backLines, lines);
  ASSERT_TRUE(ini.UpdateFile().ok());
  EXPECT_EQ(Read(file), "[JobList]\r\n0a=1\r\n\r\n[sqlStatement0]\r\nCount=1\r\nItem0=[..]select 1\r\n\r\n");
}

TEST_F(ListStorage, TextListLayoutAndRoundTrip) {
  StringList lines;
  // The marker [..] keeps leading blanks from standing at the edge of the value, where the reader
  // trims. Nothing guards the end, so "x   " comes back as "x". Just one marker is taken off on
  // loading: "[..][..]abc" gives "[..]abc".
  for (const char* l : {"select *", "  from T", "", "   x", "x   ", "[..]abc", "a=b"}) lines.Add(l);
  ASSERT_TRUE(IniSaveSynEdit("sqlStatement", lines, file, "4"));
  EXPECT_EQ(Read(file),
            "[sqlStatement4]\r\nCount=7\r\nItem0=[..]select *\r\nItem1=[..]  from T\r\n"
            "Item2=[..]\r\nItem3=[..]   x\r\nItem4=[..]x   \r\nItem5=[..][..]abc\r\n"
            "Item6=[..]a=b\r\n\r\n");
  StringList back;
  back.Add("old");
  ASSERT_TRUE(IniLoadSynEdit("sqlStatement", back, file, "4"));
  ASSERT_EQ(back.Count(), 7);
  EXPECT_EQ(back[0], "select *");
  EXPECT_EQ(back[1], "  from T");
  EXPECT_EQ(back[2], "");
  EXPECT_EQ(back[3], "   x");
  EXPECT_EQ(back[4], "x");
  EXPECT_EQ(back[5], "[..]abc");
  EXPECT_EQ(back[6], "a=b");
}

TEST_F(ListStorage, EmptyEditorLeavesNoSection) {
  StringList lines;
  lines.Add("x");
  ASSERT_TRUE(IniSaveSynEdit("sqlStatement", lines, file, "0"));
  // Saving no lines removes the section instead of writing Count=0, and loading an absent section
  // empties the target.
  ASSERT_TRUE(IniSaveSynEdit("sqlStatement", StringList(), file, "0"));
  EXPECT_EQ(Read(file), "");
  StringList back;
  back.Add("old");
  EXPECT_TRUE(IniLoadSynEdit("sqlStatement", back, file, "0"));
  EXPECT_TRUE(back.Empty());
}

TEST_F(ListStorage, HandWrittenTextSections) {
  // Section 0 has no Item1, which loads as an empty line so that the later items keep their
  // positions. Item0 has no marker and is trimmed on both sides, while the marker in Item2
  // preserves its blanks.
  Write(file,
        "[sqlStatement0]\r\nCount=3\r\nItem0=  plain  \r\nItem2=[..]  last\r\n\r\n"
        "[sqlStatement1]\r\nCount=2000000000\r\nItem0=[..]a\r\n\r\n"
        "[sqlStatement2]\r\nCount=abc\r\nItem0=[..]a\r\n\r\n"
        "[sqlStatement3]\r\nCount=-4\r\n");
  StringList back;
  ASSERT_TRUE(IniLoadSynEdit("sqlStatement", back, file, "0"));
  EXPECT_EQ(back, StringList({"plain", "", "  last"}));
  // A damaged Count is bounded by what the section can hold.
  ASSERT_TRUE(IniLoadSynEdit("sqlStatement", back, file, "1"));
  EXPECT_LE(back.Count(), 2000);
  EXPECT_EQ(back[0], "a");
  // The same list is used again, so an empty result also proves that the lines of the previous
  // load were cleared. A Count that is no number or is negative means no lines, and still
  // succeeds.
  ASSERT_TRUE(IniLoadSynEdit("sqlStatement", back, file, "2"));
  EXPECT_TRUE(back.Empty());
  ASSERT_TRUE(IniLoadSynEdit("sqlStatement", back, file, "3"));
  EXPECT_TRUE(back.Empty());
}

TEST_F(ListStorage, SaveKeepsOtherSectionsAndReplacesOwn) {
  // [JOBLIST] is found although the list is called JobList: section names match without regard to
  // case. The old section is dropped and the new one goes to the end, behind [job1].
  Write(file, "[job0]\r\nA=1\r\n[JOBLIST]\r\n0old=1\r\n[job1]\r\nB=2\r\n");
  ASSERT_TRUE(IniSaveList(MakeList("JobList", {{"new", CheckState::Grayed}}), file, ""));
  EXPECT_EQ(Read(file), "[job0]\r\nA=1\r\n\r\n[job1]\r\nB=2\r\n\r\n[JobList]\r\n0new=2\r\n\r\n");
}

TEST_F(ListStorage, FailuresAreReportedAndNothingIsWritten) {
  // A folder under the name of the ini file makes both reading and saving fail, unlike a missing
  // file, which loads as empty.
  ASSERT_TRUE(dir.MakeDir("folder.kvc"));
  const CheckList l = MakeList("JobList", {{"a", CheckState::Checked}});
  EXPECT_NE(IniSaveList(l, dir.Path("folder.kvc"), "").code, 0);
  CheckList back;
  back.Name = "JobList";
  EXPECT_FALSE(IniLoadList(back, dir.Path("folder.kvc"), ""));
  StringList lines;
  EXPECT_FALSE(IniLoadSynEdit("s", lines, dir.Path("folder.kvc"), ""));
  // The write itself fails: below a file.
  Write(file, "[a]\r\n");
  // The parent of x.kvc is a regular file here, hence ENOTDIR. The file itself must keep its
  // bytes, even the missing empty line that a save would add.
  EXPECT_EQ(IniSaveList(l, file + "/x.kvc", "").code, ENOTDIR);
  EXPECT_EQ(IniSaveSynEdit("s", StringList({"x"}), file + "/x.kvc", "").code, ENOTDIR);
  EXPECT_EQ(Read(file), "[a]\r\n");
}
