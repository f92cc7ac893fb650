// A dry run ("OptTest") shows what the run would do: every file it would copy, overwrite,
// archive or delete has its line in the file memo whatever the log ticks say (a new job
// has them all off), nothing in the trees changes, and the line the run ends with says
// "würde". A real run keeps to the ticks.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "jobs/cmdline/CommandLineChecks.h"

namespace kv::test {
namespace {

struct DryCase {
  const char* name;
  std::vector<const char*> options;  // checked on top of a plain copy
  bool dry;
  // Lines of the file memo, as tag and tree-relative path ("C+ src/neu.txt").
  std::vector<std::string> lines;
  const char* summary;  // how the line the run ends with begins
  friend void PrintTo(const DryCase& c, std::ostream* os) { *os << c.name; }
};

class DryRunListing : public EngineTest, public ::testing::WithParamInterface<DryCase> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
    // A new job's log ticks: only the errors.
    for (const char* n : {"doitLog", "skipLog", "FiltLog", "CopyLog", "UpdateLog", "DownLog", "OverLog", "DelLog",
                          "ArcLog", "VerLog", "JobCountLoop", "NoFilesStop", "SaveLog", "OptArchivBit2"})
      Check(n, false);
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
    Set("ArchivPfad", tmp.Path("archiv"));
    app.RunEnded = [this](const RunState::RunSummary& s) { summary = s; };
  }
  // The memo's lines with the tag and the path below the test's folder.
  std::vector<std::string> FileLines() const {
    std::vector<std::string> out;
    std::string root = tmp.Path("src");
    root.erase(root.size() - 3);  // the test's folder with its "/"
    for (const std::string& l : app.Log.dxMemoFile) {
      const std::size_t tab = l.find('\t');
      if (tab == std::string::npos) continue;
      std::string path = l.substr(tab + 1, l.find('\t', tab + 1) - tab - 1);
      if (path.rfind(root, 0) == 0) path.erase(0, root.size());
      out.push_back(l.substr(0, tab) + " " + path);
    }
    return out;
  }
  std::optional<RunState::RunSummary> summary;
};

TEST_P(DryRunListing, ShowsWhatTheRunWouldDo) {
  const DryCase& c = GetParam();
  const TDateTime old = EncodeDateTime(2025, 3, 4, 10, 0, 0);
  const TDateTime later = EncodeDateTime(2025, 3, 5, 10, 0, 0);
  Make("src/neu.txt", "neu", old);
  Make("src/brief an Jörg.txt", "neuer", later);
  Make("dst/brief an Jörg.txt", "alt", old);
  Make("dst/wichtig.txt", "nur im Ziel", old);
  for (const char* n : c.options) Check(n);
  Check("OptTest", c.dry);
  app.A_Start.Tag = 1;
  engine.A_StartExecute();

  std::vector<std::string> lines = FileLines();
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> want = c.lines;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(lines, want);
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(RunSummaryLine(*summary).rfind(c.summary, 0), 0u) << RunSummaryLine(*summary);
  if (!c.dry) return;
  // Nothing was copied, overwritten, archived or deleted.
  EXPECT_FALSE(std::filesystem::exists(tmp.Path("dst/neu.txt")));
  EXPECT_EQ(ReadFile(tmp.Path("dst/brief an Jörg.txt")), "alt");
  EXPECT_TRUE(std::filesystem::exists(tmp.Path("dst/wichtig.txt")));
  EXPECT_FALSE(std::filesystem::exists(tmp.Path("archiv")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DryRunListing,
    ::testing::Values(
        DryCase{"CopyListsNewAndNewerFiles", {}, true, {"C+ src/neu.txt", "C> src/brief an Jörg.txt"},
                "KARVENO: Probelauf, würde 2 kopieren, 0 löschen, 0 übersprungen, 0 Fehler; "},
        DryCase{"MirrorListsTheFileItWouldDelete",
                {"OptAbgleich"},
                true,
                {"C+ src/neu.txt", "C> src/brief an Jörg.txt", "Z- dst/wichtig.txt"},
                "KARVENO: Probelauf, würde 2 kopieren, 1 löschen, "},
        DryCase{"ArchiveListsTheCopyOfTheOverwrittenFile",
                {"OptArchiv"},
                true,
                {"C+ src/neu.txt", "A+ src/neu.txt", "C> src/brief an Jörg.txt", "A+ src/brief an Jörg.txt"},
                "KARVENO: Probelauf, würde 2 kopieren, "},
        DryCase{"ARealRunKeepsToTheLogTicks", {"OptAbgleich"}, false, {}, "KARVENO: 2 kopiert, "}),
    [](const ::testing::TestParamInfo<DryCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
