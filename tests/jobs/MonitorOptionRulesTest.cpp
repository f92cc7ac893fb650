/*
 * Checks the rules that tie a job's folder-monitor boxes together and the answers worked out from
 * them. Each test sets boxes in a fresh OptionModel, calls the rule by hand and reads back the
 * boxes or the result.
 */
#include "jobs/auto/MonitorOptionRules.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(MonitorOptionRules, SubFoldersNeedTheMonitorAndOneStartActionStays) {
  OptionModel m;
  m.SetChecked("optFolderMon2", true);
  optFolderMon2PropertiesChange(m);
  EXPECT_TRUE(m.Checked("optFolderMon1"));
  m.SetChecked("optFolderMon1", false);
  optFolderMon1PropertiesChange(m);
  EXPECT_FALSE(m.Checked("optFolderMon2"));

  for (const char* box : {"OptFolderMonDoNew", "OptFolderMonDoChanged", "OptFolderMonDoDeleted"})
    m.SetChecked(box, false);
  // With all three start actions off, the rule turns this box on again. Below,
  // OptFolderMonDoDeleted is on, so the same rule lets it stay off.
  OptFolderMonDoNewPropertiesChange(m);
  EXPECT_TRUE(m.Checked("OptFolderMonDoNew"));
  m.SetChecked("OptFolderMonDoNew", false);
  m.SetChecked("OptFolderMonDoDeleted", true);
  OptFolderMonDoNewPropertiesChange(m);
  EXPECT_FALSE(m.Checked("OptFolderMonDoNew"));
}

// The change kinds in the order of the monitor's filter bits, and why a monitor of the
// job would never start it.
TEST(MonitorOptionRules, ChangeKindsAndIdleReasons) {
  OptionModel m;
  EXPECT_EQ(MonitorChangeKinds(m), 0);
  // Change kind and start event are both missing here, and the change kind is the one reported.
  // NoStartEvent comes up only once a kind is chosen.
  EXPECT_EQ(MonitorIdleReason(m), MonitorIdle::NoChangeKind);
  m.SetChecked("OptFolderMonFileName", true);
  m.SetChecked("optFolderMonSecurityAttr", true);
  EXPECT_EQ(MonitorChangeKinds(m), FolderKindBit(fckFileName) | FolderKindBit(fckSecurity));
  EXPECT_EQ(MonitorIdleReason(m), MonitorIdle::NoStartEvent);
  for (const char* box : {"OptFolderMonDoNew", "OptFolderMonDoChanged", "OptFolderMonDoDeleted"}) {
    SCOPED_TRACE(box);
    m.SetChecked(box, true);
    EXPECT_EQ(MonitorIdleReason(m), MonitorIdle::None);
    m.SetChecked(box, false);
  }
  EXPECT_EQ(MonitorIdleText(MonitorIdle::NoChangeKind), "keine Änderungsart gewählt");
  EXPECT_EQ(MonitorIdleText(MonitorIdle::NoStartEvent), "kein Ereignis-Filter gewählt");
  EXPECT_EQ(MonitorIdleText(MonitorIdle::None), "");
}

}  // namespace
}  // namespace kv
