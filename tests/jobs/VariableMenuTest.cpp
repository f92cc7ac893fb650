/*
 * Checks what a click in the variable menu inserts, and where. The path runs from a menu caption
 * to the item's name, from the name and the code of an edit through menu_var1() to a list of
 * insertions, and from there to the caret functions that change the text. The tests take these
 * stages one by one on plain values, so no window is needed.
 */
#include "jobs/window/VariableMenu.h"

#include <gtest/gtest.h>

namespace kv {

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup in
// the namespace of VariableInsertion; otherwise it would print raw bytes.
void PrintTo(const VariableInsertion& i, std::ostream* os) {
  *os << i.control << " <- " << i.text << (i.onlyWhenEmpty ? " (when empty)" : "");
}

namespace {

using K = VarInsertKind;

struct PathCase {
  const char* name;
  std::string text;
  std::string insert;
  std::string expansion;
  std::string result;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PathInsertionTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathInsertionTest, CaretAtTheEnd) {
  const PathCase& c = GetParam();
  // The start of the selection is a zero-based offset, so text.size() with length 0 is a caret
  // behind the last character.
  const EditState after = InsertVarAtCaret({c.text, c.text.size(), 0}, c.insert, c.expansion);
  EXPECT_EQ(after.text, c.result);
  EXPECT_EQ(after.selStart, after.text.size());
}

// The expansion only decides how to insert; what goes in is the placeholder itself. "20260101" is
// relative, so "%isodate%" is appended with a separator in the style of the path, unless one is
// already there. "D:\\Quelle" is absolute and could not follow another path, so "%quelle%"
// replaces the whole text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathInsertionTest,
    ::testing::Values(PathCase{"drive_path", "D:\\Daten", "%isodate%", "20260101", "D:\\Daten\\%isodate%"},
                      PathCase{"network_path_keeps_its_start", "\\\\srv\\daten", "%isodate%", "20260101",
                               "\\\\srv\\daten\\%isodate%"},
                      PathCase{"closing_backslash_not_doubled", "D:\\Daten\\", "%isodate%", "20260101",
                               "D:\\Daten\\%isodate%"},
                      PathCase{"absolute_expansion_replaces", "D:\\Daten", "%quelle%", "D:\\Quelle", "%quelle%"},
                      PathCase{"blank_edit_takes_the_text", "  ", "%isodate%", "20260101", "%isodate%"},
                      PathCase{"linux_path_uses_slash", "/srv/daten/", "%isodate%", "20260101", "/srv/daten/%isodate%"},
                      PathCase{"linux_absolute_expansion", "/srv/daten", "%quelle%", "/home/q", "%quelle%"}));

TEST(PathInsertionTest, InsertsAtACaretInTheMiddle) {
  // Offset 8 lies between "D:\\Daten" and "\\alt". A backslash and the six characters of "%jahr%"
  // go in, which moves the caret to 8 + 7 = 15, in front of the old backslash.
  const EditState after = InsertVarAtCaret({"D:\\Daten\\alt", 8, 0}, "%jahr%", "2026");
  EXPECT_EQ(after.text, "D:\\Daten\\%jahr%\\alt");
  EXPECT_EQ(after.selStart, 15u);
}

TEST(PlainInsertionTest, GoesInFrontOfTheSelectionWhichStays) {
  // "cd" is selected. The text goes in at 2 and the caret ends at 2 + 3 = 5; nothing selected is
  // overwritten.
  const EditState plain = InsertTextAtCaret({"abcdef", 2, 2}, "%x%");
  EXPECT_EQ(plain.text, "ab%x%cdef");
  EXPECT_EQ(plain.selStart, 5u);
  // The memo variant starts at the end of the selection instead: 2 + 2 = 4, and the caret ends at
  // 4 + 3 = 7.
  const EditState memo = InsertBehindSelection({"abcdef", 2, 2}, "%x%");
  EXPECT_EQ(memo.text, "abcd%x%ef");
  EXPECT_EQ(memo.selStart, 7u);
}

struct MenuCase {
  const char* name;
  std::string item;
  int code;
  std::vector<VariableInsertion> insertions;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuVar1Test : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuVar1Test, Inserts) { EXPECT_EQ(menu_var1(GetParam().item, GetParam().code), GetParam().insertions); }

// A plain name gets percent signs, while formulas and commands go in as they are. A command
// belongs in a program edit: from parameter code 20, "xRep" goes to XPRV and its default
// parameters to XPAV, marked to apply only when that edit is empty, so typed parameters survive.
// An "xPar" item loses that prefix and its outer blanks. Where a code has no fitting edit, the
// list stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuVar1Test,
    ::testing::Values(
        MenuCase{"placeholder_into_source", "isodate", 1, {{"SuchPfad", "%isodate%", K::Path, false}}},
        MenuCase{"command_from_parameter_edit_goes_to_program", "xBat", 6, {{"XPRV", "xBat", K::Plain, false}}},
        MenuCase{"template_needs_a_program_edit", "xPar a -bso1", 6, {}},
        MenuCase{"template_into_empty_parameter", "xPar a -bso1 ", 20, {{"XPAV", "a -bso1", K::Plain, true}}},
        MenuCase{"xrep_with_default_parameters",
                 "xRep",
                 20,
                 {{"XPRV", "xRep", K::Plain, false}, {"XPAV", "c:\\temp\\*.txt alt neu /a /i /b", K::Plain, true}}},
        MenuCase{"xdub_after_each_file",
                 "xDub",
                 25,
                 {{"APNDPR", "xDub", K::Plain, false}, {"APNDPP", "c:\\temp\\*.txt /i /b", K::Plain, true}}},
        MenuCase{"xrep_from_protocol_edit_has_no_defaults", "xRep", 17, {{"APRN", "xRep", K::Plain, false}}},
        MenuCase{"command_for_source_inserts_nothing", "xBat", 1, {}},
        MenuCase{"free_memory_is_the_command", "xFrei", 20, {{"XPRV", "xFrei", K::Plain, false}}},
        MenuCase{"formula_as_it_is", "xl{5,3}", 12, {{"LogDatei", "xl{5,3}", K::Plain, false}}},
        MenuCase{"long_path_prefix_as_it_is", "\\\\?\\", 2, {{"ZielPfad", "\\\\?\\", K::Path, false}}},
        MenuCase{"memo_target", "cnt2", 34, {{"AuftragInfo", "%cnt2%", K::Memo, false}}},
        MenuCase{"overlay_target", "zeit", 49, {{"xEditText", "%zeit%", K::SynEdit, false}}},
        MenuCase{"codes_without_target", "isodate", 27, {}},
        MenuCase{"tag_zero_inserts_nothing", "isodate", 0, {}}));

TEST(VariableMenuTreeTest, ItemsPassTheirNames) {
  ASSERT_EQ(VariableMenuTree().size(), 10u);
  EXPECT_EQ(VariableMenuTree()[0].caption, "Programminformationen");
  const VariableMenuNode* iso = FindVariableMenuItem("Datum Iso <20010101> %isodate%");
  ASSERT_NE(iso, nullptr);
  EXPECT_EQ(iso->name, "isodate");
  const VariableMenuNode* lz = FindVariableMenuItem("Führende Nullen Funktion : lz{5,3}");
  ASSERT_NE(lz, nullptr);
  // The caption says lz but the item inserts xl{5,3}: the name counts, not the text shown.
  EXPECT_EQ(menu_var1(lz->name, 1), (std::vector<VariableInsertion>{{"SuchPfad", "xl{5,3}", K::Path, false}}));
  const VariableMenuNode* archive = FindVariableMenuItem("Neues Archiv erstellen");
  ASSERT_NE(archive, nullptr);
  const auto ins = menu_var1(archive->name, 20);
  // Must hold before ins[0] is read, since an item without a target gives an empty list.
  ASSERT_EQ(ins.size(), 1u);
  EXPECT_EQ(ins[0].text,
            "a -bso1 -bse1 %auftragordner%\\log\\%zeitstempel%-logs.zip %logbuch%\\*.* > "
            "%auftragordner%\\log\\%zeitstempel%-zip.log");
  const VariableMenuNode* pipe = FindVariableMenuItem("Pipe Std + Err in text.log");
  ASSERT_NE(pipe, nullptr);
  EXPECT_EQ(menu_var1(pipe->name, 6)[0].text, "%pipe%");
}

// The date and time items show what the expander gives on 1 January 2001 at 23:59:59.999.
TEST(VariableMenuTreeTest, DateItemsShowTheExpandersForms) {
  // Only captions are compared here; the expander is not called. A change to its formats therefore
  // needs the same change here. The date lies on a boundary: yesterday and the previous month fall
  // in 2000, and as 1 January 2001 is a Monday it opens week 01.
  const char* captions[] = {
      "Datum Iso <20010101> %isodate%",          "Datum Ordner <2001/01/01> %dirdate%",
      "Datum Log <2001-01-01> %logdate%",        "Datum <01.01.2001> %datum%",
      "Gestern <31.12.2000> %gestern%",          "Jahr des Vormonats <2000> %vormonatjahr%",
      "Vormonat <12> %vormonat%",                "Zeit Ordner <23/59/59/999> %dirtime%",
      "Startzeit Iso <235959999> %startisotime%", "Wochentag kurz <Mo> %wtagkurz%",
      "Kalenderwoche <01> %woche%",
  };
  for (const char* caption : captions) EXPECT_NE(FindVariableMenuItem(caption), nullptr) << caption;
}

TEST(VariableTargetTest, CodesAndControls) {
  EXPECT_EQ(VariableCodeOf("ArchivPfad2"), 32);
  EXPECT_EQ(VariableCodeOf("ProgDashboardProxy"), 59);
  // An unknown control gives 0, the code for which menu_var1() inserts nothing.
  EXPECT_EQ(VariableCodeOf("Unbekannt"), 0);
  EXPECT_EQ(VariableTargetOf(30).kind, K::None);
  EXPECT_EQ(VariableTargetOf(42).kind, K::SynEdit);
}

}  // namespace
}  // namespace kv
