// A file met by several passes counts once, by its weightiest outcome; files of other
// jobs and other paths count by themselves, however many files a run meets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FileOutcomes.h"

namespace kv::test {
namespace {

// One call of Record: the root is the folder a pass works from, the path the full name of the file
// met there.
struct Met {
  int job;
  const char* root;
  const char* path;
  FileOutcome outcome;
};

// The totals in want stand in the order copied, skipped, deleted, failed.
struct OutcomeCase {
  const char* name;
  std::vector<Met> met;
  OutcomeTotals want;
};

class FileOutcomesTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(FileOutcomesTest, CountsEachFileOnceByItsWeightiestOutcome) {
  FileOutcomes outcomes;
  for (const Met& m : GetParam().met) outcomes.Record(m.job, m.root, m.path, m.outcome);
  const OutcomeTotals got = outcomes.Totals();
  const OutcomeTotals& want = GetParam().want;
  EXPECT_EQ(got.copied, want.copied);
  EXPECT_EQ(got.skipped, want.skipped);
  EXPECT_EQ(got.deleted, want.deleted);
  EXPECT_EQ(got.failed, want.failed);
}

using F = FileOutcome;
// A file is known by its job and its path below the root, so /s/a/f under /s and /t/a/f under /t/
// are both a/f and count once. /sx/f is not below /s and stays a file of its own. In the last case
// /a/bc lies outside /a/b and counts whole, while under /a it becomes bc and meets the bc of the
// empty root: two files, both copied.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileOutcomesTest,
    ::testing::Values(
        OutcomeCase{"Nothing", {}, {}},
        OutcomeCase{"SourceAndTargetAreOneFile",
                    {{0, "/s", "/s/a/f", F::Skipped}, {0, "/t/", "/t/a/f", F::Copied}},
                    {1, 0, 0, 0}},
        OutcomeCase{"ALighterOutcomeLaterKeepsTheWeightier",
                    {{0, "/s", "/s/f", F::Failed}, {0, "/s", "/s/f", F::Copied}, {0, "/s", "/s/f", F::Skipped}},
                    {0, 0, 0, 1}},
        OutcomeCase{"OtherJobsAndPathsCountByThemselves",
                    {{0, "/s", "/s/f", F::Copied},
                     {1, "/s", "/s/f", F::Deleted},
                     {0, "/s", "/s/g", F::Skipped},
                     {0, "/s", "/sx/f", F::Skipped}},
                    {1, 2, 1, 0}},
        OutcomeCase{"APathOutsideTheRootCountsWhole",
                    {{0, "/a/b", "/a/bc", F::Copied}, {0, "/a", "/a/bc", F::Copied}, {0, "", "bc", F::Skipped}},
                    {2, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<OutcomeCase>& c) { return std::string(c.param.name); });

// Many files, each met twice: the table grows and keeps every file and its outcome.
TEST(FileOutcomesGrowth, KeepsEveryFileAsTheTableGrows) {
  FileOutcomes outcomes;
  constexpr int kFiles = 50'000;
  for (int i = 0; i < kFiles; ++i)
    outcomes.Record(0, "/s", "/s/d/f" + std::to_string(i), i % 3 == 0 ? F::Deleted : F::Skipped);
  // The other root gives the same relative paths, so this pass meets the files of the first again
  // and adds none.
  for (int i = 0; i < kFiles; ++i)
    outcomes.Record(0, "/t", "/t/d/f" + std::to_string(i), i % 2 == 0 ? F::Copied : F::Skipped);
  const OutcomeTotals got = outcomes.Totals();
  long long deleted = 0, copied = 0, skipped = 0;
  // Deleted outweighs copied, and copied outweighs skipped: file 6 is deleted, 4 copied, 5
  // skipped. That makes 16667 deleted, 16666 copied and 16667 skipped, 50000 together.
  for (int i = 0; i < kFiles; ++i) {
    if (i % 3 == 0) ++deleted;
    else if (i % 2 == 0) ++copied;
    else ++skipped;
  }
  EXPECT_EQ(got.deleted, deleted);
  EXPECT_EQ(got.copied, copied);
  EXPECT_EQ(got.skipped, skipped);
  EXPECT_EQ(got.failed, 0);
}

}  // namespace
}  // namespace kv::test
