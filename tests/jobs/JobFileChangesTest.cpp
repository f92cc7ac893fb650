/*
 * Checks how changes noted against a loaded job file are put on that file as another program has
 * left it meanwhile. The tests parse ini texts in memory: one IniFile is the view this program
 * loaded, a second stands for the file on disk. SetKey and SetSection note a change on the view
 * together with the value held before, and ApplyTo carries it to the disk state. MetOnDisk uses
 * those earlier values to name the places where both sides changed something.
 */
#include "jobs/jobfile/JobFileChanges.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv {
namespace {

IniFile IniOfText(const std::string& text) {
  IniFile ini;
  ini.SetText(text);
  return ini;
}

// Builds a list in the job file's form, Count first and then the items numbered from 0. Two items
// give Count=2, Item0 and Item1; an empty vector gives Count=0 and nothing else.
IniFile::Section ListSection(const std::string& name, const std::vector<std::string>& items) {
  IniFile::Section s{name, {}};
  s.entries.push_back(IniFile::Entry{"Count", std::to_string(items.size()), true});
  for (std::size_t i = 0; i < items.size(); ++i) s.entries.push_back(IniFile::Entry{"Item" + std::to_string(i), items[i], true});
  return s;
}

const char* const kAsLoaded =
    "[JobList]\n0A=1\n\n[job0]\nFormVersion=0\nSuchPfad_Text=/a\nZielPfad_Text=/z\n\n"
    "[sqlStatement0]\nCount=1\nItem0=select 1\n\n[common]\nFormVersion=0\n";

using ChangedKey = JobFileChanges::Key;
using ChangedList = JobFileChanges::Whole;

// Changes noted on the file as this program loaded it, put on the file as another
// program left it meanwhile: what only the other one changed stays.
TEST(JobFileChanges, GoOnTheFileAsItIsNow) {
  const struct {
    const char* name;
    const char* disk;  // the file when the changes are written
    const char* key;
    const char* value;
    // Order counts here: an existing key is changed in its place, while a key the disk lacks is
    // appended after the others.
    const char* expected;  // the section "job0" afterwards
  } cases[] = {
      {"another key changed elsewhere stays", "[job0]\nFormVersion=0\nSuchPfad_Text=/a\nZielPfad_Text=/fremd\n",
       "SuchPfad_Text", "/meins", "FormVersion=0\r\nSuchPfad_Text=/meins\r\nZielPfad_Text=/fremd\r\n"},
      {"a key added elsewhere stays", "[job0]\nFormVersion=0\nSuchPfad_Text=/a\nNeu_Text=x\n", "SuchPfad_Text", "/meins",
       "FormVersion=0\r\nSuchPfad_Text=/meins\r\nNeu_Text=x\r\n"},
      {"a key removed elsewhere comes back as ours", "[job0]\nFormVersion=0\n", "SuchPfad_Text", "/meins",
       "FormVersion=0\r\nSuchPfad_Text=/meins\r\n"},
      {"a section removed elsewhere comes back at the end with our key only", "[common]\nFormVersion=0\n",
       "SuchPfad_Text", "/meins", "SuchPfad_Text=/meins\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile view = IniOfText(kAsLoaded);
    JobFileChanges changes;
    // The last value is what the view held before, /a in these cases; it is read while the
    // argument is built, so SetKey has not yet changed the view.
    changes.SetKey(view, ChangedKey{"job0", c.key, c.value, view.ReadString("job0", c.key, "")});
    EXPECT_EQ(view.ReadString("job0", c.key, ""), c.value) << "the program reads what it saved";
    IniFile disk = IniOfText(c.disk);
    changes.ApplyTo(disk);
    const StringList values = disk.ReadSectionValues("job0");
    std::string section;
    // The line ends are added here, which is why inputs with a bare \n meet expectations with
    // \r\n.
    for (const std::string& line : values.Lines()) section += line + "\r\n";
    EXPECT_EQ(section, c.expected);
  }
}

TEST(JobFileChanges, ListsAreReplacedWholeWhereTheFileHasThem) {
  IniFile view = IniOfText(kAsLoaded);
  JobFileChanges changes;
  const std::optional<IniFile::Section> loaded = *view.SectionNamed("sqlStatement0");
  changes.SetSection(view, ChangedList{"sqlStatement0", ListSection("sqlStatement0", {"select 2", "from t"}), loaded});
  // No old section means that the loaded file had none; in the next call the missing new section
  // asks for JobList to be removed.
  changes.SetSection(view, ChangedList{"DirExcludeList0", ListSection("DirExcludeList0", {"/x"}), std::nullopt});
  changes.SetSection(view, ChangedList{"JobList", std::nullopt, *view.SectionNamed("JobList")});
  IniFile disk = IniOfText(std::string(kAsLoaded) + "\n[Fremd]\nx=1\n");
  changes.ApplyTo(disk);
  std::vector<std::string> names;
  for (const IniFile::Section& s : disk.Sections()) names.push_back(s.name);
  // JobList is gone, sqlStatement0 keeps its position, the unknown Fremd survives and the new
  // DirExcludeList0 goes to the end.
  const std::vector<std::string> expected = {"job0", "sqlStatement0", "common", "Fremd", "DirExcludeList0"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(disk.ReadString("sqlStatement0", "Item1", ""), "from t");
  EXPECT_EQ(disk.ReadString("sqlStatement0", "Count", ""), "2");
}

// A key changed again keeps what the file held at the first change; a section replaced
// after a key change takes the key's place, a key changed after it goes on top.
TEST(JobFileChanges, LaterChangesOfTheSamePlace) {
  IniFile view = IniOfText(kAsLoaded);
  JobFileChanges changes;
  changes.SetKey(view, ChangedKey{"job0", "SuchPfad_Text", "/eins", "/a"});
  // The old value given here, /eins, never reached the disk. The record keeps /a from the first
  // call, so the disk with /a further down counts as unchanged by others.
  changes.SetKey(view, ChangedKey{"job0", "SuchPfad_Text", "/zwei", "/eins"});
  IniFile::Section replaced{"common", {IniFile::Entry{"FormVersion", "0", true}, IniFile::Entry{"A_Text", "1", true}}};
  changes.SetKey(view, ChangedKey{"common", "B_Text", "b", std::nullopt});
  // The old section is parsed afresh because common in the view already holds B_Text from the call
  // before.
  changes.SetSection(view, ChangedList{"common", replaced, *IniOfText(kAsLoaded).SectionNamed("common")});
  changes.SetKey(view, ChangedKey{"common", "C_Text", "c", std::nullopt});
  IniFile disk = IniOfText(kAsLoaded);
  changes.ApplyTo(disk);
  EXPECT_EQ(disk.ReadString("job0", "SuchPfad_Text", ""), "/zwei");
  EXPECT_EQ(disk.ReadString("common", "A_Text", ""), "1");
  EXPECT_FALSE(disk.ValueExists("common", "B_Text")) << "replaced with the section";
  EXPECT_EQ(disk.ReadString("common", "C_Text", ""), "c");
  EXPECT_TRUE(changes.MetOnDisk(IniOfText(kAsLoaded)).empty()) << "the first change's load is what counts";
  EXPECT_FALSE(changes.Empty());
  changes.Clear();
  EXPECT_TRUE(changes.Empty());
}

// Which changes meet another program's: the file holds neither what this program
// loaded nor what it writes.
TEST(JobFileChanges, MeetOnDiskOnlyWhereBothChangedTheSamePlace) {
  const struct {
    const char* name;
    const char* disk;
    std::vector<std::string> met;
  } cases[] = {
      {"nobody else wrote", kAsLoaded, {}},
      {"another key only", "[job0]\nFormVersion=0\nSuchPfad_Text=/a\nZielPfad_Text=/fremd\n[sqlStatement0]\nCount=1\nItem0=select 1\n", {}},
      {"the same value as ours", "[job0]\nSuchPfad_Text=/meins\nZielPfad_Text=/z\n[sqlStatement0]\nCount=1\nItem0=select 1\n", {}},
      {"the same key, another value", "[job0]\nSuchPfad_Text=/fremd\nZielPfad_Text=/z\n[sqlStatement0]\nCount=1\nItem0=select 1\n",
       {"job0: SuchPfad_Text"}},
      {"the key removed", "[job0]\nZielPfad_Text=/z\n[sqlStatement0]\nCount=1\nItem0=select 1\n", {"job0: SuchPfad_Text"}},
      {"the list changed", "[job0]\nSuchPfad_Text=/a\nZielPfad_Text=/z\n[sqlStatement0]\nCount=1\nItem0=select 9\n",
       {"sqlStatement0"}},
      {"a key filled in, the file has its own", "[job0]\nSuchPfad_Text=/a\nNeu_Text=fremd\n[sqlStatement0]\nCount=1\nItem0=select 1\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile view = IniOfText(kAsLoaded);
    JobFileChanges changes;
    // Old value /a, new value /meins: a disk with either one is no conflict, but /fremd or a
    // missing key is.
    changes.SetKey(view, ChangedKey{"job0", "SuchPfad_Text", "/meins", "/a"});
    changes.SetSection(view, ChangedList{"sqlStatement0", ListSection("sqlStatement0", {"select 2"}), *view.SectionNamed("sqlStatement0")});
    // A fill supplies a key that was missing at load time and yields to whatever the disk has by
    // then. With Neu_Text=fremd on disk it is neither reported nor written; without the key, leer
    // goes in.
    ChangedKey fill{"job0", "Neu_Text", "leer", std::nullopt};
    fill.fill = true;
    changes.SetKey(view, fill);
    const IniFile disk = IniOfText(c.disk);
    EXPECT_EQ(changes.MetOnDisk(disk), c.met);
    // Parsed a second time because ApplyTo changes its argument, and the check below still asks
    // the untouched disk whether Neu_Text was there.
    IniFile written = IniOfText(c.disk);
    changes.ApplyTo(written);
    EXPECT_EQ(written.ReadString("job0", "Neu_Text", ""), disk.ValueExists("job0", "Neu_Text") ? "fremd" : "leer")
        << "a filled-in key never takes another program's place";
  }
}

}  // namespace
}  // namespace kv
