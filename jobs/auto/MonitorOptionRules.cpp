#include "jobs/auto/MonitorOptionRules.h"

namespace kv {

void optFolderMon1PropertiesChange(OptionModel& m) {
  if (!m.Checked("optFolderMon1") && m.Checked("optFolderMon2")) m.SetChecked("optFolderMon2", false);
}

void optFolderMon2PropertiesChange(OptionModel& m) {
  if (m.Checked("optFolderMon2") && !m.Checked("optFolderMon1")) m.SetChecked("optFolderMon1", true);
}

void OptFolderMonDoNewPropertiesChange(OptionModel& m) {
  if (!m.Checked("OptFolderMonDoNew") && !m.Checked("OptFolderMonDoChanged") && !m.Checked("OptFolderMonDoDeleted"))
    m.SetChecked("OptFolderMonDoNew", true);
}

}  // namespace kv
