/*
 * Keeps the monitor options consistent and derives the folder monitor's filter from them. Each
 * change rule repairs one forbidden combination and writes only when it finds it, so a second run
 * changes nothing. The other functions only read: the idle reason builds on the filter, and both
 * texts follow from the reason.
 */
#include "jobs/auto/MonitorOptionRules.h"

namespace kv {

namespace {

// The change-kind boxes in the order of the monitor's filter bits 0..7.
constexpr const char* kKindBoxes[8] = {
    "OptFolderMonFileName",     "optFolderMonDirName",        "optFolderMonAttr",
    "optFolderMonSize",         "optFolderMonLastWriteTime",  "optFolderMonLastAccessTime",
    "optFolderMonCreationTime", "optFolderMonSecurityAttr"};

}  // namespace

void optFolderMon1PropertiesChange(OptionModel& m) {
  if (!m.Checked("optFolderMon1") && m.Checked("optFolderMon2")) m.SetChecked("optFolderMon2", false);
}

// Repairs the same state as the rule for optFolderMon1, but in the other direction, so the caller
// must run the one belonging to the box that changed.
void optFolderMon2PropertiesChange(OptionModel& m) {
  if (m.Checked("optFolderMon2") && !m.Checked("optFolderMon1")) m.SetChecked("optFolderMon1", true);
}

void OptFolderMonDoNewPropertiesChange(OptionModel& m) {
  if (!m.Checked("OptFolderMonDoNew") && !m.Checked("OptFolderMonDoChanged") && !m.Checked("OptFolderMonDoDeleted"))
    m.SetChecked("OptFolderMonDoNew", true);
}

TFolderChangeKinds MonitorChangeKinds(const OptionModel& m) {
  TFolderChangeKinds kinds = 0;
  // The index is both table position and bit number: boxes 0 and 4 ticked give 1 + 16 = 17.
  for (int k = 0; k < 8; ++k)
    if (m.Checked(kKindBoxes[k])) kinds |= FolderKindBit(static_cast<TFolderChangeKind>(k));
  return kinds;
}

MonitorIdle MonitorIdleReason(const OptionModel& m) {
  // Tested first, so a job lacking both change kinds and start actions answers NoChangeKind.
  if (MonitorChangeKinds(m) == 0) return MonitorIdle::NoChangeKind;
  if (!m.Checked("OptFolderMonDoNew") && !m.Checked("OptFolderMonDoChanged") && !m.Checked("OptFolderMonDoDeleted"))
    return MonitorIdle::NoStartEvent;
  return MonitorIdle::None;
}

std::string MonitorIdleText(MonitorIdle why) {
  switch (why) {
    case MonitorIdle::NoChangeKind: return "keine Änderungsart gewählt";
    case MonitorIdle::NoStartEvent: return "kein Ereignis-Filter gewählt";
    case MonitorIdle::None: break;
  }
  return {};
}

std::string MonitorIdleRemedy(MonitorIdle why) {
  switch (why) {
    case MonitorIdle::NoChangeKind: return "Seite Monitor, „Ereignisse die überwacht werden sollen“ ankreuzen";
    case MonitorIdle::NoStartEvent: return "Seite Monitor, „Ereignis-Filter: Auftrag starten wenn ein“ ankreuzen";
    case MonitorIdle::None: break;
  }
  return {};
}

}  // namespace kv
