#include "foundation/Sound.h"

#include <unistd.h>

namespace kv {

namespace {
SoundPlayer& Player() {
  static SoundPlayer player;
  return player;
}
std::function<void()>& Beeper() {
  static std::function<void()> beep;
  return beep;
}
}  // namespace

void SetSoundPlayer(SoundPlayer player) { Player() = std::move(player); }

bool PlayNamedSound(const std::string& name) {
  const SoundPlayer& p = Player();
  return p && p(name);
}

void SetBeepHandler(std::function<void()> beep) { Beeper() = std::move(beep); }

void SystemBeep() {
  if (const auto& b = Beeper()) {
    b();
    return;
  }
  // The bell only where a terminal shows it; a log file or a pipe gets nothing.
  if (isatty(STDERR_FILENO) == 1) {
    const ssize_t n = write(STDERR_FILENO, "\a", 1);
    (void)n;
  }
}

}  // namespace kv
