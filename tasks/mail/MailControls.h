#pragma once
// The buttons of the six attachment slots "Datei-0" .. "Datei-5" (XMAD, XMAD1 .. XMAD5):
// button 0 chooses a file for the slot, button 1 would open the variable menu (which
// this program does not have: nothing happens), button 2 shows the slot's text expanded
// with the run start time.
#include <string_view>

namespace kv {

class RunContext;
class Option;

bool IsAttachmentSlot(std::string_view name);
void XMADPropertiesButtonClick(RunContext& run, Option& slot, int index);

}  // namespace kv
