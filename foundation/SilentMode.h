#pragma once
// The program runs unattended: message boxes show nothing and answer yes or OK, the
// wait window's periodic list save pauses, and error pop-ups last 3 seconds, not 5.
// Set by the main window when a run was started by a run switch.
namespace kv {

extern bool SilentMode;

}  // namespace kv
