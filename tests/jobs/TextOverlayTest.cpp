/*
 * Checks the rules behind the text overlay without opening a window: how text is converted on
 * loading and saving, which targets it edits, how they are coloured, and which options a search
 * step gets. The target class selects the conversion. Single-line edits store a line break as a
 * pilcrow, while memo and SQL text keep their real line breaks.
 */
#include "jobs/window/TextOverlay.h"

#include <gtest/gtest.h>

#include "foundation/SearchDialogRules.h"

namespace kv {
namespace {

using C = OverlayTargetClass;

struct LoadSaveCase {
  const char* name;
  C cls;
  std::string stored;
  std::string shown;
  std::string edited;
  std::string saved;
};
void PrintTo(const LoadSaveCase& c, std::ostream* os) { *os << c.name; }

class OverlayTextTest : public ::testing::TestWithParam<LoadSaveCase> {};

TEST_P(OverlayTextTest, LoadsAndSaves) {
  const LoadSaveCase& c = GetParam();
  EXPECT_EQ(OverlayLoadText(c.cls, c.stored), c.shown);
  EXPECT_EQ(OverlaySaveText(c.cls, c.edited), c.saved);
}

// "\r\n" and a lone "\r" each become one pilcrow, bytes C2 B6 in UTF-8. The umlaut case has C3 B6,
// which shares the second byte, so the conversion must match both bytes or it would break the
// letter. The first literal is split because "\xB6b" would read as one hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayTextTest,
    ::testing::Values(LoadSaveCase{"button_edit_lines", C::TkvButtonEdit, "a\xC2\xB6" "b", "a\nb", "x\ny", "x\xC2\xB6y"},
                      LoadSaveCase{"text_edit_crlf", C::TkvTextEdit, "eins", "eins", "x\r\ny\rz", "x\xC2\xB6y\xC2\xB6z"},
                      LoadSaveCase{"memo_keeps_lines", C::TkvMemo, "1\n2\n3", "1\n2\n3", "1\n2\n3", "1\n2\n3"},
                      LoadSaveCase{"sql_keeps_pilcrow", C::TSynEdit, "a\xC2\xB6", "a\xC2\xB6", "a\nb", "a\nb"},
                      LoadSaveCase{"umlaut_stays", C::TkvTextEdit, "\xC3\xA4\xC2\xB6\xC3\xB6", "\xC3\xA4\n\xC3\xB6",
                                   "\xC3\xA4\n", "\xC3\xA4\xC2\xB6"}));

TEST(OverlayRulesTest, WhatIsEditedAndHowItIsColoured) {
  EXPECT_TRUE(OverlayEdits(C::TkvButtonEdit, false));
  EXPECT_FALSE(OverlayEdits(C::TkvTextEdit, true));
  EXPECT_FALSE(OverlayEdits(C::None, false));
  EXPECT_EQ(OverlayColouringOf(C::TSynEdit), OverlayColouring::Sql);
  EXPECT_EQ(OverlayColouringOf(C::TkvMemo), OverlayColouring::Batch);
  EXPECT_STREQ(OverlayClassName(C::TSynEdit), "TSynEdit");
}

TEST(OverlayRulesTest, SearchStepOptions) {
  TextSearchState s;
  s.caseSensitive = true;
  s.wholeWords = true;
  const SearchStepOptions find = BuildSearchStepOptions(s, false, true, false);
  EXPECT_FALSE(find.replace);
  EXPECT_TRUE(find.backwards);
  EXPECT_TRUE(find.matchCase);
  EXPECT_TRUE(find.wholeWord);
  EXPECT_TRUE(find.entireScope);
  const SearchStepOptions rep = BuildSearchStepOptions(s, true, false, true);
  EXPECT_TRUE(rep.replace && rep.replaceAll && rep.prompt);
  EXPECT_FALSE(rep.entireScope);
  // The comparison is case-sensitive: "A" to "A" changes nothing and needs no question, while "A"
  // to "a" does.
  EXPECT_FALSE(AskBeforeReplace("A", "A"));
  EXPECT_TRUE(AskBeforeReplace("A", "a"));
}

}  // namespace
}  // namespace kv
