#pragma once
// The fixed German texts the first show puts into the memos of the page "Version": the
// usage notes (`Nutzunginfo`) and the short guide (`Benutzerinfo`).
#include <string>

namespace kv {

// What the program runs on, that wrong settings can delete files, the advice to keep a
// working backup, and the disclaimer.
std::string UsageNotesText();
// Nine numbered steps from the first job to the nightly run, and command-line examples.
std::string ShortGuideText();

}  // namespace kv
