#pragma once
// The option rules of the "Monitor" page. They change only other options; the caller
// (the page rules' change handlers) runs OptTestChange and FormChange after them. And
// what the page's options make of the job's monitor: what it watches, and why one that
// is switched on would never start its job.
#include <string>

#include "jobs/auto/FolderMon.h"
#include "jobs/options/OptionModel.h"

namespace kv {

// optFolderMon1 unchecked while optFolderMon2 is checked: optFolderMon2 goes off too
// (watching sub-folders needs the monitor).
void optFolderMon1PropertiesChange(OptionModel& m);
// optFolderMon2 checked while optFolderMon1 is not: optFolderMon1 comes on.
void optFolderMon2PropertiesChange(OptionModel& m);
// None of the three start actions left: OptFolderMonDoNew is checked again.
void OptFolderMonDoNewPropertiesChange(OptionModel& m);

// The change kinds ticked under "Ereignisse die überwacht werden sollen", as the
// monitor's filter (OptFolderMonFileName bit 0 ... optFolderMonSecurityAttr bit 7).
[[nodiscard]] TFolderChangeKinds MonitorChangeKinds(const OptionModel& m);

// Why a monitor of the loaded job would never start the job, whether it is switched on
// (optFolderMon1) or started by hand in the test box.
enum class MonitorIdle {
  None,          // it can start the job
  NoChangeKind,  // no change kind ticked: there is nothing to watch, the monitor stays off
  NoStartEvent,  // no event filter ticked: the monitor watches, but every event is filtered
};
[[nodiscard]] MonitorIdle MonitorIdleReason(const OptionModel& m);
// The reason in a few words ("keine Änderungsart gewählt"); empty for None.
[[nodiscard]] std::string MonitorIdleText(MonitorIdle why);
// Where the user mends it: the page and the heading of the boxes to tick.
[[nodiscard]] std::string MonitorIdleRemedy(MonitorIdle why);

}  // namespace kv
