#pragma once
// The option rules of the "Monitor" page. They change only other options; the caller
// (the page rules' change handlers) runs OptTestChange and FormChange after them.
#include "jobs/options/OptionModel.h"

namespace kv {

// optFolderMon1 unchecked while optFolderMon2 is checked: optFolderMon2 goes off too
// (watching sub-folders needs the monitor).
void optFolderMon1PropertiesChange(OptionModel& m);
// optFolderMon2 checked while optFolderMon1 is not: optFolderMon1 comes on.
void optFolderMon2PropertiesChange(OptionModel& m);
// None of the three start actions left: OptFolderMonDoNew is checked again.
void OptFolderMonDoNewPropertiesChange(OptionModel& m);

}  // namespace kv
