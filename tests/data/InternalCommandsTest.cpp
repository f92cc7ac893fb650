// The internal commands on the import buffer: word splitting, the row commands, the
// filter with deletion, the column commands, stop, the "%%" rule and the failures.
#include "DataOpsTestEnv.h"
#include "tasks/data/import/DataOpsCommon.h"
#include "tasks/data/scripts/InternalCommands.h"

namespace kv::test {
namespace {

// A single blank separates words; the first pair of blanks makes all that follows one last word,
// so "neuer Text" keeps its own blank. A single blank at the end still opens a word, which is then
// empty.
TEST(CommandWords, TwoBlanksEndTheSplitting) {
  EXPECT_EQ(SplitCommandWords("rep1 XF002 a  neuer Text"),
            (std::vector<std::string>{"rep1", "XF002", "a", "neuer Text"}));
  EXPECT_EQ(SplitCommandWords("show XF001 "), (std::vector<std::string>{"show", "XF001", ""}));
}

// Each line must begin with "-- | ", which rfind with position 0 tests as a prefix. The count of
// 51 is also built into the info check of ColumnCommandsArrangeTheGrid, so a change to the table
// touches both tests.
TEST(CommandWords, TheFilterTableHas51Lines) {
  const std::string t = FilterSyntaxTable();
  const auto lines = TextLines(t);
  EXPECT_EQ(lines.size(), 51u);
  for (const auto& l : lines) EXPECT_EQ(l.rfind("-- | ", 0), 0u) << l;
  // The descriptions are German like every other text of the editor.
  EXPECT_NE(t.find("| Vergleich mit einem Teiltext"), std::string::npos) << t;
  EXPECT_EQ(t.find("Partial"), std::string::npos) << t;
}

struct CommandCase {
  const char* name;
  const char* commands;  // lines after "#"
  std::vector<std::vector<std::string>> rows;  // rows (all fields) afterwards, as texts
  const char* log;       // a text the log must hold; empty: none
};

// The import buffer's cells, row by row.
class BufferFixture : public DataOpsFb {
 protected:
  // Takes every field the buffer has at the time of the call, not just the imported ones, so a
  // column added by a command shows up as a further text in each row.
  std::vector<std::vector<std::string>> BufferRows() {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t r = 0; r < Cds().AllRows().size(); ++r) {
      std::vector<std::string> row;
      for (std::size_t k = 0; k < Cds().Fields().size(); ++k) row.push_back(Cell(r, k));
      rows.push_back(row);
    }
    return rows;
  }
};

// DataOpsFb is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second ::testing::Test base.
class Commands : public BufferFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, ChangeTheBuffer) {
  const CommandCase& c = GetParam();
  // The option is set before the import. All three lines of the file become data rows, with the
  // fields XF001 to XF004.
  app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
  ImportText("c.csv", "A;Äpfel und äpfel;x;12\nB;Birne;y;1,5\nA;Kiwi;z;7\n");
  Statement(std::string("# Befehle\n") + c.commands);
  ops_->Scripts().sqlScriptZeilenPropertiesButtonClick();
  const std::vector<std::vector<std::string>> rows = BufferRows();
  EXPECT_EQ(rows, c.rows) << MemoDump(Sql());
  if (*c.log) {
    EXPECT_TRUE(MemoHas(Sql(), c.log)) << MemoDump(Sql());
  }
}

// rep4 turns both "Ä" and "ä" into "ae", while rep1 leaves the capital one alone. plus joins "A",
// "x" and "12" to "Ax12". int and cur add a fifth column: int stops at "1,5", so the 7 after it
// stays unconverted, and cur writes four decimals. A del right after the hash line removes the
// first row; after rep3, which finds no Q and changes nothing, it removes the last one, because
// the row command has moved through the buffer. The case names become test names, so they must be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Lines, Commands,
    ::testing::Values(
        CommandCase{"Rep4AllIgnoringCase",
                    "rep4 XF002 ä ae",
                    {{"A", "aepfel und aepfel", "x", "12"}, {"B", "Birne", "y", "1,5"}, {"A", "Kiwi", "z", "7"}},
                    "Daten wurden verarbeitet"},
        CommandCase{"Rep1FirstCaseSensitive",
                    "rep1 XF002 äpfel Birnen",
                    {{"A", "Äpfel und Birnen", "x", "12"}, {"B", "Birne", "y", "1,5"}, {"A", "Kiwi", "z", "7"}},
                    ""},
        CommandCase{"ReplacementWithBlanksAfterTwoBlanks",
                    "rep2 XF003 x  ganz neu",
                    {{"A", "Äpfel und äpfel", "ganz neu", "12"}, {"B", "Birne", "y", "1,5"}, {"A", "Kiwi", "z", "7"}},
                    ""},
        CommandCase{"PlusAppendsWithoutSeparator",
                    "plus XF001 XF003 XF004",
                    {{"Ax12", "Äpfel und äpfel", "x", "12"}, {"By1,5", "Birne", "y", "1,5"}, {"Az7", "Kiwi", "z", "7"}},
                    ""},
        CommandCase{"IntStopsAtTheFirstBadRow",
                    "int XF004",
                    {{"A", "Äpfel und äpfel", "x", "12", "12"}, {"B", "Birne", "y", "1,5", ""}, {"A", "Kiwi", "z", "7", ""}},
                    "Konvertierungsfehler XF004 1,5"},
        CommandCase{"CurReadsTheDecimalComma",
                    "cur XF004",
                    {{"A", "Äpfel und äpfel", "x", "12", "12,0000"},
                     {"B", "Birne", "y", "1,5", "1,5000"},
                     {"A", "Kiwi", "z", "7", "7,0000"}},
                    ""},
        CommandCase{"FilterThenDeleteAll", "filt XF001 = 'A'\ndel all", {{"B", "Birne", "y", "1,5"}}, ""},
        CommandCase{"DelFirstRowRightAfterTheHashLine",
                    "del",
                    {{"B", "Birne", "y", "1,5"}, {"A", "Kiwi", "z", "7"}},
                    ""},
        CommandCase{"DelLastRowAfterARowCommand",
                    "rep3 XF003 Q Q\ndel",
                    {{"A", "Äpfel und äpfel", "x", "12"}, {"B", "Birne", "y", "1,5"}},
                    ""},
        CommandCase{"NothingRunsAfterStop",
                    "stop\ndel all\nstop",
                    {{"A", "Äpfel und äpfel", "x", "12"}, {"B", "Birne", "y", "1,5"}, {"A", "Kiwi", "z", "7"}},
                    ""},
        CommandCase{"LikeKeepsItsPercentSigns",
                    "filt XF002 LIKE '%%pfel%%'\ndel all",
                    {{"B", "Birne", "y", "1,5"}, {"A", "Kiwi", "z", "7"}},
                    "Line > filt XF002 LIKE '%%pfel%%'"},
        CommandCase{"AFilterThatDoesNotReadNamesTheLine",
                    "filt XF001 = 'A",
                    {{"A", "Äpfel und äpfel", "x", "12"}, {"B", "Birne", "y", "1,5"}, {"A", "Kiwi", "z", "7"}},
                    "Fehler: Filter: Text ohne schließendes Hochkomma"},
        CommandCase{"AMissingFieldNamesTheLine",
                    "plus XF009 XF001",
                    {{"A", "Äpfel und äpfel", "x", "12"}, {"B", "Birne", "y", "1,5"}, {"A", "Kiwi", "z", "7"}},
                    "Fehler: Fehler in Zeile 2"}),
    [](const auto& p) { return std::string(p.param.name); });

// A value of the expansion is one word of the command, whatever it holds: blanks do
// not split it, and bytes that once guarded "%%" arrive as they are.
struct ValueCase {
  const char* name;
  // A std::string rather than a C string, as it may hold control bytes and its size is needed when
  // it is put in.
  std::string value;     // what %wert% expands to
  const char* commands;  // lines after "#"
  std::vector<std::vector<std::string>> rows;
  const char* log;
};

class CommandValues : public BufferFixture, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(CommandValues, StayOneWord) {
  const ValueCase& c = GetParam();
  app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
  ImportText("c.csv", "A;Birne;x\nB;Kiwi;y\n");
  // Stands in for the job's own expansion and must be set before the commands run. The reference
  // to c stays valid because the parameter outlives the test body.
  tasks_->Expand = [&c](std::string_view text) {
    std::string out(text);
    // The search goes on behind the inserted value, so a value that itself held %wert% would not
    // be expanded again and could not loop forever. The 6 is the length of "%wert%".
    for (std::size_t at = out.find("%wert%"); at != std::string::npos; at = out.find("%wert%", at + c.value.size()))
      out.replace(at, 6, c.value);
    return out;
  };
  Statement(std::string("# Befehle\n") + c.commands);
  ops_->Scripts().sqlScriptZeilenPropertiesButtonClick();
  const std::vector<std::vector<std::string>> rows = BufferRows();
  EXPECT_EQ(rows, c.rows) << MemoDump(Sql());
  // Checked without a condition, unlike in ChangeTheBuffer, so a case here needs a text that the
  // log really shows.
  EXPECT_TRUE(MemoHas(Sql(), c.log)) << MemoDump(Sql());
}

// "Birne x" as the searched text matches no cell, so both rows stay; split at its blank, the
// command would have searched for "Birne", which the first row holds. rep1 changes only the first
// match, so "Kiwi" becomes "K%%wi" with its second i kept. A value may name a field: XF003 gives
// "A" + "x" + "Birne". Two names in one value are looked up as a single field and fail. Behind two
// blanks the value and the text around it form one replacement, "ganz neu und alt".
INSTANTIATE_TEST_SUITE_P(
    Values, CommandValues,
    ::testing::Values(
        ValueCase{"BlanksStayInTheReplacement", "neue Birne", "rep1 XF002 Birne %wert%",
                  {{"A", "neue Birne", "x"}, {"B", "Kiwi", "y"}}, "Line > rep1 XF002 Birne neue Birne"},
        ValueCase{"BlanksStayInTheSearchedText", "Birne x", "rep1 XF002 %wert% Apfel",
                  {{"A", "Birne", "x"}, {"B", "Kiwi", "y"}}, "Daten wurden verarbeitet"},
        ValueCase{"FormerGuardBytesArriveAsTheyAre", std::string("\x01\x01"), "rep1 XF002 Birne %wert%",
                  {{"A", std::string("\x01\x01"), "x"}, {"B", "Kiwi", "y"}}, "Daten wurden verarbeitet"},
        ValueCase{"PercentSignsOfAValueStay", "%%", "rep1 XF002 i %wert%",
                  {{"A", "B%%rne", "x"}, {"B", "K%%wi", "y"}}, "Daten wurden verarbeitet"},
        ValueCase{"AValueIsNoFurtherField", "XF003", "plus XF001 %wert% XF002",
                  {{"AxBirne", "Birne", "x"}, {"ByKiwi", "Kiwi", "y"}}, "Daten wurden verarbeitet"},
        ValueCase{"AFieldListInAValueIsOneName", "XF002 XF003", "plus XF001 %wert%",
                  {{"A", "Birne", "x"}, {"B", "Kiwi", "y"}}, "Feld XF002 XF003 nicht gefunden"},
        ValueCase{"TheRestAfterTwoBlanksIsExpandedWhole", "ganz neu", "rep2 XF003 x  %wert% und alt",
                  {{"A", "Birne", "ganz neu und alt"}, {"B", "Kiwi", "y"}}, "Line > rep2 XF003 x  ganz neu und alt"}),
    [](const auto& p) { return std::string(p.param.name); });

// The order of the commands counts: hide all hides the three columns, then each show brings one
// back, so only XF002 stays hidden. The R of show aligns the cells, the C of head only the header,
// and the caption keeps its blanks.
TEST_F(DataOpsFb, ColumnCommandsArrangeTheGrid) {
  app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
  ImportText("c.csv", "1;2;3\n");
  Statement("#\nhide all\nshow XF003 R\nhead XF001 C Name des Kunden\nshow XF001\ninfo");
  ops_->Scripts().sqlScriptZeilenPropertiesButtonClick();
  const auto& f = Cds().Fields();
  EXPECT_TRUE(f[0].Visible);
  EXPECT_FALSE(f[1].Visible);
  EXPECT_TRUE(f[2].Visible);
  EXPECT_EQ(f[2].Align, ColumnAlign::Right);
  EXPECT_EQ(f[0].Caption, "Name des Kunden");
  EXPECT_EQ(f[0].HeaderAlign, ColumnAlign::Center);
  // The statement's own six lines, from "#" to "info", and the filter table that info adds to
  // them.
  EXPECT_EQ(app_.Session.SqlStatement.Count(), 6 + 51);
}

// The blank before the "#" is enough to make the text an ordinary script, which the same button
// then starts; only the start is checked here. With a real hash line and no import before it, the
// commands report the empty buffer instead, even for a mere stop.
TEST_F(DataOpsFb, ALineWithoutHashRunsTheScript) {
  Statement(" #\ninsert into lager (nr) values (1);");
  ops_->Scripts().sqlScriptZeilenPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "FB-SQL-Script-2 : gestartet")) << MemoDump(Sql());
  Statement("#\nstop");
  ops_->Scripts().sqlScriptZeilenPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Intern : Fehler: keine Daten zur Verarbeitung vorhanden"));
}

}  // namespace
}  // namespace kv::test
