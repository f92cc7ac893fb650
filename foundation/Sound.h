#pragma once
// Acoustic signals. The window layer may register a player for the program's sounds
// ("error", "final") and a beep; without them a beep is the terminal bell on a
// standard error that is a terminal, and nothing otherwise.
#include <functional>
#include <string>

namespace kv {

// Plays the named sound asynchronously; false when it cannot (no such sound, no device).
using SoundPlayer = std::function<bool(const std::string& name)>;
void SetSoundPlayer(SoundPlayer player);
// True when a registered player started the sound.
bool PlayNamedSound(const std::string& name);

void SetBeepHandler(std::function<void()> beep);
// The system beep.
void SystemBeep();

}  // namespace kv
