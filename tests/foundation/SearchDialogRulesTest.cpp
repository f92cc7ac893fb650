#include "foundation/SearchDialogRules.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using Lines = std::vector<std::string>;

struct HistoryCase {
  const char* name;
  Lines before;
  std::string text;
  Lines after;
};
void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class SearchHistoryTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(SearchHistoryTest, Remembers) {
  Lines h = GetParam().before;
  RememberSearchText(h, GetParam().text);
  EXPECT_EQ(h, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchHistoryTest,
                         ::testing::Values(HistoryCase{"new_goes_first", {"a", "b"}, "c", {"c", "a", "b"}},
                                           HistoryCase{"third_moves_to_top", {"a", "b", "c", "d"}, "c", {"c", "a", "b", "d"}},
                                           HistoryCase{"empty_changes_nothing", {"a", "b"}, "", {"a", "b"}},
                                           HistoryCase{"first_stays", {"a", "b"}, "a", {"a", "b"}}));

TEST(SearchHistoryTest, HandsOutTenEntriesJoinedByCrLf) {
  Lines h;
  for (int i = 1; i <= 12; ++i) h.push_back("t" + std::to_string(i));
  EXPECT_EQ(SearchHistoryText(h), "t1\r\nt2\r\nt3\r\nt4\r\nt5\r\nt6\r\nt7\r\nt8\r\nt9\r\nt10");
  EXPECT_EQ(SearchHistoryFromText("a\r\nb\nc\r\n"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(SearchHistoryFromText(""), Lines{});
}

struct PlaceCase {
  const char* name;
  int matchX, lineTop, lineBottom, dialogWidth;
  int x, y;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceNearMatchTest : public ::testing::TestWithParam<PlaceCase> {};

// The editor: left 100, top 50, 600 x 300; its upper two thirds end at y 250. Dialog height 98.
TEST_P(PlaceNearMatchTest, Places) {
  const PlaceCase& c = GetParam();
  const ScreenPoint p = PlaceNearMatchPosition({100, 50, 600, 300}, c.matchX, c.lineTop, c.lineBottom, c.dialogWidth, 98);
  EXPECT_EQ(p.x, c.x);
  EXPECT_EQ(p.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceNearMatchTest,
                         ::testing::Values(PlaceCase{"below_a_high_match", 200, 80, 96, 328, 200, 100},
                                           PlaceCase{"above_a_low_match", 200, 260, 276, 328, 200, 260 - 98 - 4},
                                           PlaceCase{"line_ending_at_two_thirds_is_high", 200, 234, 250, 328, 200, 254},
                                           PlaceCase{"kept_inside_the_right_edge", 600, 80, 96, 328, 700 - 328, 100},
                                           PlaceCase{"wider_than_the_editor_is_centred", 200, 80, 96, 700, 50, 100}));

TEST(AssignmentTest, LinesOfTheAssignmentList) {
  EXPECT_EQ(AssignmentLine("Kunde", "KUNDENNR"), "Kunde\t=\tKUNDENNR");
  EXPECT_EQ(FinalAssignmentLine(AssignmentLine("Kunde", "KUNDENNR")), "Kunde = KUNDENNR");
  const Lines all = AssignAllLines({"a", "b", "c", "d", "e"}, {"A", "B", "C"});
  EXPECT_EQ(all, (Lines{"a\t=\tA", "b\t=\tB", "c\t=\tC"}));
  EXPECT_EQ(ConfirmReplaceQuestion("abc"), "Ersetzen von \"abc\"?");
}

}  // namespace
}  // namespace kv
