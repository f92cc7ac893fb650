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
  OptFolderMonDoNewPropertiesChange(m);
  EXPECT_TRUE(m.Checked("OptFolderMonDoNew"));
  m.SetChecked("OptFolderMonDoNew", false);
  m.SetChecked("OptFolderMonDoDeleted", true);
  OptFolderMonDoNewPropertiesChange(m);
  EXPECT_FALSE(m.Checked("OptFolderMonDoNew"));
}

}  // namespace
}  // namespace kv
