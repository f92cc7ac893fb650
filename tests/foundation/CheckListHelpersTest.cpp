/*
 * Exercises the free functions that edit a check list through its selected item: reading and
 * writing its text, inserting, deleting and moving. Each test builds its own lists with Make,
 * calls the helpers and then compares the item texts, in places also the check states and
 * ItemIndex. The order matters in the move test, where each call starts from the list and
 * selection that the call before it left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CheckListHelpers.h"

using namespace kv;

namespace {

// ItemIndex is set after the Add calls and is not checked here, so a test can pass an index
// outside the list on purpose.
CheckList Make(std::vector<std::string> texts, int selected) {
  CheckList l;
  l.Name = "JobList";
  for (auto& t : texts) l.Add(t);
  l.ItemIndex = selected;
  return l;
}

std::vector<std::string> Texts(const CheckList& l) {
  std::vector<std::string> out;
  for (const auto& i : l.Items) out.push_back(i.text);
  return out;
}

}  // namespace

TEST(CheckListHelpers, GetAndSetSelected) {
  CheckList l = Make({"a", "b"}, 1);
  l.SetState(1, CheckState::Grayed);
  EXPECT_EQ(CheckListGetSelected(l), "b");
  CheckListSetSelected(l, "  new ");
  EXPECT_EQ(l.Items[1].text, "  new ");  // as given, untrimmed
  EXPECT_EQ(l.State(1), CheckState::Grayed);
  CheckListSetSelected(l, " \t ");
  EXPECT_EQ(l.Items[1].text, "  new ");
  // With one item, -1 lies before the list, and 2 and 99 lie past its end. Reading then gives an
  // empty text and writing leaves the list alone.
  for (int none : {-1, 2, 99}) {
    CheckList n = Make({"a"}, none);
    EXPECT_EQ(CheckListGetSelected(n), "");
    CheckListSetSelected(n, "x");
    EXPECT_EQ(Texts(n), std::vector<std::string>{"a"});
  }
}

// A new item goes right behind the selected one and becomes the selection: with index 0 in a, b
// the x lands at index 1.
TEST(CheckListHelpers, Insert) {
  const struct {
    std::vector<std::string> before;
    int selected;
    std::string text;
    std::vector<std::string> after;
    int newIndex;
  } cases[] = {
      {{"a", "b"}, 0, "x", {"a", "x", "b"}, 1},
      {{"a", "b"}, 1, "x", {"a", "b", "x"}, 2},
      {{"a", "b"}, -1, "x", {"x", "a", "b"}, 0},  // nothing selected: at the top
      {{}, -1, "x", {"x"}, 0},
      {{"a"}, 0, "", {"a"}, 0},                    // an empty text does nothing
  };
  for (const auto& c : cases) {
    CheckList l = Make(c.before, c.selected);
    CheckListInsert(l, c.text, true);
    EXPECT_EQ(Texts(l), c.after) << c.text << c.selected;
    EXPECT_EQ(l.ItemIndex, c.newIndex);
    if (!c.text.empty()) {
      EXPECT_EQ(l.State(c.newIndex), CheckState::Checked);
    }
  }
  CheckList l = Make({"a"}, 0);
  CheckListInsert(l, "u", false);
  EXPECT_EQ(l.State(1), CheckState::Unchecked);
}

// The selection moves to the item before the deleted one, so 1 becomes 0 and 2 becomes 1. Deleting
// the first of several keeps index 0, now the next item, and an emptied list ends at -1.
TEST(CheckListHelpers, Delete) {
  const struct {
    std::vector<std::string> before;
    int selected;
    std::vector<std::string> after;
    int newIndex;
  } cases[] = {
      {{"a", "b", "c"}, 1, {"a", "c"}, 0},
      {{"a", "b", "c"}, 0, {"b", "c"}, 0},
      {{"a", "b", "c"}, 2, {"a", "b"}, 1},
      {{"a"}, 0, {}, -1},
      {{"a", "b"}, -1, {"a", "b"}, -1},
      {{}, -1, {}, -1},
  };
  for (const auto& c : cases) {
    CheckList l = Make(c.before, c.selected);
    CheckListDelete(l);
    EXPECT_EQ(Texts(l), c.after) << c.selected;
    EXPECT_EQ(l.ItemIndex, c.newIndex);
  }
}

TEST(CheckListHelpers, MoveUpAndDownKeepStateAndSelection) {
  CheckList l = Make({"a", "b", "c"}, 1);
  l.SetState(1, CheckState::Grayed);
  CheckListMoveUp(l);
  EXPECT_EQ(Texts(l), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(l.ItemIndex, 0);
  EXPECT_EQ(l.State(0), CheckState::Grayed);
  CheckListMoveUp(l);  // first item: nothing
  EXPECT_EQ(Texts(l), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(l.ItemIndex, 0);
  // Two steps down take b from index 0 to 2: b a c, then a b c, then a c b. The grayed state has
  // to travel with it.
  CheckListMoveDown(l);
  CheckListMoveDown(l);
  EXPECT_EQ(Texts(l), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(l.ItemIndex, 2);
  EXPECT_EQ(l.State(2), CheckState::Grayed);
  CheckListMoveDown(l);  // last item: nothing
  EXPECT_EQ(Texts(l), (std::vector<std::string>{"a", "c", "b"}));
  CheckList none = Make({"a", "b"}, -1);
  CheckListMoveDown(none);
  CheckListMoveUp(none);
  EXPECT_EQ(Texts(none), (std::vector<std::string>{"a", "b"}));
}
