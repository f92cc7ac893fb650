/*
 * Pins down what the presets and clear procedures do to the options of a JobSession. Each test
 * first puts options into a state that differs from the expected result, runs one or more
 * procedures on the same session and reads the options back, so an untouched option cannot pass
 * for a reset one. The recurring question is what a call without force leaves alone and what force
 * or the standard preset overrides. Dates rest on a fixed clock, set before each test.
 */
#include "jobs/options/OptionDefaults.h"

#include <gtest/gtest.h>

#include "JobFileTestUtil.h"

namespace kv {
namespace {

using test::FixedNow;

// The clock is set outside the session, so TearDown hands back nullptr to keep the fixed time from
// reaching other tests. The session is new for each test.
class Defaults : public ::testing::Test {
 protected:
  void SetUp() override { SetClockForTesting(&FixedNow); }
  void TearDown() override { SetClockForTesting(nullptr); }
  JobSession s;
};

TEST_F(Defaults, WithoutForceTheProgramWideBoxesStay) {
  s.Opt("SaveKonfig").SetChecked(false);
  s.Opt("systemLog").SetChecked(true);
  s.Opt("OptMove").SetChecked(true);
  OptSetDefaultClick(s);
  EXPECT_FALSE(s.Opt("SaveKonfig").Checked());
  EXPECT_TRUE(s.Opt("systemLog").Checked());
  EXPECT_FALSE(s.Opt("OptMove").Checked());
  EXPECT_TRUE(s.Opt("ErrorLog").Checked());
  EXPECT_TRUE(s.Opt("OptNurNeu").Checked());
  EXPECT_TRUE(s.Opt("MaxErrorsStop").Checked());
  // SaveKonfig is still off and systemLog still on from above. The standard preset flips both, so
  // it also writes the boxes that the default preset left alone.
  OptStandardClick(s);
  for (const char* n : {"SummeLog", "SaveLog", "SaveKonfig", "LogNotNullOnly", "SaveLogSingleExclude",
                        "SaveLogSingle", "LogAuftraginfo", "OptPlaySound", "SaveLogHtml"})
    EXPECT_TRUE(s.Opt(n).Checked()) << n;
  for (const char* n : {"OptZeiteinheit", "MaxErrorsStopAll", "systemLog", "OptProtFind"})
    EXPECT_FALSE(s.Opt(n).Checked()) << n;
}

TEST_F(Defaults, SkippedBoxesKeepTheirStateUnderEveryPreset) {
  const char* kept[] = {"optFolderMon1", "OptFolderMonDoNew", "OptSqlExpTyp1", "OptSqlScript", "OptHtmlExport",
                        "OptHtmlExtDatei1", "JobZeitsteuerung", "OptFreigabe", "ProgZeitsteuerung"};
  void (*presets[])(JobSession&) = {OptSetDefaultClick, OptSetAbgleichClick, OptSetUpdateClick, OptSetCloneClick,
                                    OptStandardClick};
  // Each preset runs once with the boxes off and once with them on. A preset that forced either
  // value would pass one run and fail the other.
  for (auto preset : presets) {
    for (const char* n : kept) s.Opt(n).SetChecked(false);
    s.Opt("OptSqlExpTyp2").SetChecked(true);  // Tag 2: would be unchecked were it not skipped
    preset(s);
    for (const char* n : kept) EXPECT_FALSE(s.Opt(n).Checked()) << n;
    EXPECT_TRUE(s.Opt("OptSqlExpTyp2").Checked());
    for (const char* n : kept) s.Opt(n).SetChecked(true);
    preset(s);
    for (const char* n : kept) EXPECT_TRUE(s.Opt(n).Checked()) << n;
  }
  // The clear procedure unchecks them all the same.
  OptionsClear(s, true);
  // The last pass of the loop left these boxes checked, so finding them unchecked is the work of
  // OptionsClear.
  for (const char* n : kept) EXPECT_FALSE(s.Opt(n).Checked()) << n;
}

TEST_F(Defaults, TagTwoGraysOnlyBoxesThatAllowIt) {
  // Both boxes get the same tag, so the different results come from the boxes themselves. OptMove
  // starts checked to show that it is really written, ending unchecked where graying is not
  // possible.
  s.Opt("OptUpdate").SetTag(2);
  s.Opt("OptMove").SetTag(2);
  s.Opt("OptMove").SetChecked(true);
  OptSetDefaultExecute(s, false);
  EXPECT_EQ(s.Opt("OptUpdate").State(), CheckState::Grayed);
  EXPECT_EQ(s.Opt("OptMove").State(), CheckState::Unchecked);
}

TEST_F(Defaults, CloneOnAMovingJob) {
  s.Opt("OptMove").SetChecked(true);
  // The three presets run one after another on one session, so each must undo what the one before
  // it set and it does not want: OptSubPfad goes on, off and on again, and OptAbgleich is switched
  // off only by the update preset.
  OptSetCloneClick(s);
  EXPECT_FALSE(s.Opt("OptMove").Checked());
  EXPECT_TRUE(s.Opt("OptAbgleich").Checked());
  EXPECT_TRUE(s.Opt("OptSubPfad").Checked());
  EXPECT_TRUE(s.Opt("OptEmptyFolderCopy").Checked());
  OptSetAbgleichClick(s);
  EXPECT_TRUE(s.Opt("OptAbgleich").Checked());
  EXPECT_FALSE(s.Opt("OptSubPfad").Checked());
  OptSetUpdateClick(s);
  EXPECT_FALSE(s.Opt("OptAbgleich").Checked());
  EXPECT_TRUE(s.Opt("OptSubPfad").Checked());
  EXPECT_TRUE(s.Opt("OptEmptyFolderCopy").Checked());
}

TEST_F(Defaults, FixedValuesOfEveryResetProcedure) {
  // Lambdas without captures convert to plain function pointers. They fix force at false and give
  // both procedures one signature, so the same checks run on each.
  void (*resets[])(JobSession&) = {[](JobSession& j) { OptSetDefaultExecute(j, false); },
                                   [](JobSession& j) { OptionsClear(j, false); }};
  for (auto reset : resets) {
    s.Opt("diffSekunden").SetValue(9);
    s.Opt("MaxErrors").SetValue(9);
    s.Opt("ZielBlock").SetValue(9);
    s.Opt("OptDSTignore").SetChecked(false);
    // Text made of spaces counts as empty: this path becomes %logbuch%, and the empty subject
    // below gets its default too. A real name such as eigene.log is kept.
    s.Opt("LogPfad").SetText("   ");
    s.Opt("LogDatei").SetText("eigene.log");
    s.Opt("LogBetreff").SetText("");
    s.Opt("OptAQR").SetChecked(true);
    s.Opt("OptAKY").SetChecked(false);
    s.Opt("OptAZA").SetChecked(false);
    s.Opt("OptAUH").SetChecked(false);
    reset(s);
    EXPECT_EQ(s.Opt("diffSekunden").Value(), 2);
    EXPECT_EQ(s.Opt("MaxErrors").Value(), 100);
    EXPECT_EQ(s.Opt("ZielBlock").Value(), 512);
    EXPECT_TRUE(s.Opt("OptDSTignore").Checked());
    EXPECT_EQ(s.Opt("LogPfad").Text(), "%logbuch%");
    EXPECT_EQ(s.Opt("LogDatei").Text(), "eigene.log");
    EXPECT_EQ(s.Opt("LogBetreff").Text(), "%protokollbetreff%");
    EXPECT_EQ(s.Opt("OptAQR").State(), CheckState::Grayed);
    EXPECT_TRUE(s.Opt("OptAKY").Checked());
    EXPECT_EQ(s.Opt("OptAZA").State(), CheckState::Grayed);
    EXPECT_TRUE(s.Opt("OptAUH").Checked());
  }
}

TEST_F(Defaults, OptionsClearWithAndWithoutForce) {
  s.Opt("SaveKonfig").SetChecked(true);
  s.Opt("OptMove").SetChecked(true);
  // The value is a bit mask of checked items: 3 is 1 + 2, the first two items.
  s.Opt("ProgWochentag").SetEditValue(3);
  s.Opt("JobWochentag").SetEditValue(3);
  s.Opt("FreigabeWochentag").SetEditValue(3);
  s.Opt("OptMonatFreigabe").SetEditValue(3);
  s.Opt("OptGrpPfad").SetTag(2);
  OptClearClick(s);
  EXPECT_TRUE(s.Opt("SaveKonfig").Checked());
  EXPECT_FALSE(s.Opt("OptMove").Checked());
  // Without force, this list and OptMonatFreigabe keep their 3, while the job and release weekdays
  // drop to 0. The forced call below clears this one as well.
  EXPECT_EQ(s.Opt("ProgWochentag").EditValue(), 3u);
  EXPECT_EQ(s.Opt("JobWochentag").EditValue(), 0u);
  EXPECT_EQ(s.Opt("FreigabeWochentag").EditValue(), 0u);
  EXPECT_EQ(s.Opt("OptMonatFreigabe").EditValue(), 3u);
  EXPECT_EQ(s.Opt("OptGrpPfad").Tag(), 0);
  OptionsClear(s, true);
  EXPECT_FALSE(s.Opt("SaveKonfig").Checked());
  EXPECT_EQ(s.Opt("ProgWochentag").EditValue(), 0u);
}

TEST_F(Defaults, EditClear) {
  // Must be the day that FixedNow returns, because EditClear takes its start and last dates from
  // the clock.
  const TDateTime today = EncodeDate(2026, 12, 14);
  s.Opt("SuchPfad").SetText("/q");
  s.Opt("xInfo1").SetText("bleibt");
  s.Opt("SuchDatei").SetText("*.txt");
  s.DirExcludeList.Add("/x", CheckState::Checked);
  s.SqlStatement.Add("select 1");
  s.Opt("ProgStopDatum").SetDate(EncodeDate(2030, 1, 1));
  s.Opt("ProgStartdatum").SetDate(EncodeDate(2029, 1, 1));
  EditClear(s, false);
  EXPECT_EQ(s.Opt("SuchPfad").Text(), "");
  EXPECT_EQ(s.Opt("xInfo1").Text(), "bleibt");
  EXPECT_EQ(s.Opt("SuchDatei").Text(), "*");
  EXPECT_EQ(s.DirExcludeList.Count(), 0);
  EXPECT_TRUE(s.SqlStatement.Empty());
  EXPECT_EQ(s.Opt("JobStartdatum").Date(), today);
  EXPECT_EQ(s.Opt("JobStopDatum").Date(), EncodeDate(2100, 12, 31));
  EXPECT_EQ(s.Opt("JobLastDate").Date(), today);
  EXPECT_EQ(s.Opt("ProgStopDatum").Date(), EncodeDate(2030, 1, 1));  // no longer the marker date
  EXPECT_EQ(s.Opt("ProgStartdatum").Date(), EncodeDate(2029, 1, 1));
  // This stop date is the marker that lets EditClear replace the program's dates without force.
  // With 2030 above they stayed; now stop becomes the end of 2100, and start and last become
  // today.
  s.Opt("ProgStopDatum").SetDate(EncodeDate(2002, 12, 31));
  EditClear(s, false);
  EXPECT_EQ(s.Opt("ProgStopDatum").Date(), EncodeDate(2100, 12, 31));
  EXPECT_EQ(s.Opt("ProgStartdatum").Date(), today);
  EXPECT_EQ(s.Opt("ProgLastDate").Date(), today);
  s.Opt("ProgStopDatum").SetDate(EncodeDate(2030, 1, 1));
  // Force clears xInfo1 and resets the stop date even though 2030 is not the marker.
  EditClear(s, true);
  EXPECT_EQ(s.Opt("xInfo1").Text(), "");
  EXPECT_EQ(s.Opt("ProgStopDatum").Date(), EncodeDate(2100, 12, 31));
}

TEST_F(Defaults, PresetsMarkTheJobAsChanged) {
  s.AttachChangeTracking();
  // Changes are not counted while FirstTime is set. Checking OptMove afterwards already marks the
  // job, so both flags are put back before the preset runs; what is seen at the end comes from the
  // preset alone.
  s.FirstTime = false;
  s.Opt("OptMove").SetChecked(true);
  s.HasChanged = false;
  s.SaveActionEnabled = false;
  OptSetCloneClick(s);
  EXPECT_TRUE(s.HasChanged);
}

}  // namespace
}  // namespace kv
