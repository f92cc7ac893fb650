// Programs' own protocol files joined into the log book, and the search word in them.
#include <gtest/gtest.h>

#include "ProgramTestUtil.h"

namespace kv::test {
namespace {

using ExternProtocolTest = ProgramTest;

// One copy is six lines: dots, the path, dots, the two text lines without their CR LF, and dots
// again. Joining does not look for an earlier copy, so two calls give twelve.
TEST_F(ExternProtocolTest, FileIsFramedIntoTheExternalMemo) {
  const std::string f = Make("prog.log", "Zeile 1\r\nZeile 2\r\n", Now());
  programs.JoinProgramProtocol(engine, f);
  programs.JoinProgramProtocol(engine, f);  // named twice: copied twice
  const std::string dots(78, '.');
  const StringList once({dots, f, dots, "Zeile 1", "Zeile 2", dots});
  StringList twice = once;
  twice.AddStrings(once);
  EXPECT_EQ(app.Log.dxMemoExt, twice);
  EXPECT_EQ(app.ErrorCountAll, 0);
}

// An empty name leaves no line at all, while a name without a file leaves one in the error memo.
// Neither raises ErrorExtern.
TEST_F(ExternProtocolTest, MissingFileIsALineNotAnError) {
  programs.JoinProgramProtocol(engine, "");
  EXPECT_TRUE(app.Log.dxMemoErr.Empty());
  programs.JoinProgramProtocol(engine, tmp.Path("fehlt.log"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, " Extern-Protokoll " + tmp.Path("fehlt.log") + " nicht gefunden."));
  EXPECT_EQ(app.ErrorExtern, 0);
  EXPECT_TRUE(app.Log.dxMemoExt.Empty());
}

struct FindRow {
  const char* name;
  const char* word;
  CheckState mode;
  bool counts;
  const char* line;  // empty: none
};

class SearchWord : public ProgramTest, public ::testing::WithParamInterface<FindRow> {};

// Checked counts a hit and Grayed counts a miss; the uncounted outcome writes no line. Only whole
// words in the same case match: "Fehler" is not found in "Fehlerhaft", nor "abbruch" in "Abbruch".
TEST_P(SearchWord, CountsAHitOrAMissAsTheModeSays) {
  const std::string f = Make("p.log", "Fehlerhaft: nein\r\nAbbruch um 3\r\n", Now());
  Set("OptProtFindText", GetParam().word);
  Opt("OptProtFind").SetState(GetParam().mode);
  programs.FindProgramProtocolErrors(engine, f);
  EXPECT_EQ(app.ErrorExtern, GetParam().counts ? 1 : 0);
  // A search result raises ErrorExtern alone; the overall count stays as it was.
  EXPECT_EQ(app.ErrorCountAll, 0);
  if (*GetParam().line)
    EXPECT_TRUE(HasPart(app.Log.dxMemoExt, std::string(GetParam().word) + " in " + f + GetParam().line));
  else
    EXPECT_TRUE(app.Log.dxMemoExt.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SearchWord,
    ::testing::Values(FindRow{"HitChecked", "Abbruch", CheckState::Checked, true, " gefunden."},
                      FindRow{"InsideLongerWord", "Fehler", CheckState::Checked, false, ""},
                      FindRow{"OtherCase", "abbruch", CheckState::Checked, false, ""},
                      FindRow{"EmptyWordAlwaysHits", "", CheckState::Checked, true, " gefunden."},
                      FindRow{"MissGrayed", "Erfolg", CheckState::Grayed, true, " nicht gefunden."},
                      FindRow{"HitGrayed", "Abbruch", CheckState::Grayed, false, ""}),
    [](const ::testing::TestParamInfo<FindRow>& i) { return i.param.name; });

TEST_F(ExternProtocolTest, SearchInAMissingFileDoesNothing) {
  // Grayed is the telling mode here: it counts a word that is not found, yet a file that is not
  // there must not pass for such a miss.
  Opt("OptProtFind").SetState(CheckState::Grayed);
  programs.FindProgramProtocolErrors(engine, tmp.Path("fehlt.log"));
  EXPECT_EQ(app.ErrorExtern, 0);
  EXPECT_TRUE(app.Log.dxMemoExt.Empty());
  EXPECT_TRUE(app.Log.dxMemoErr.Empty());
}

}  // namespace
}  // namespace kv::test
