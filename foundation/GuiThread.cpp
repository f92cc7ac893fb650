/*
 * Keeps one process-wide poster behind a mutex and passes calls to it.
 */
#include "foundation/GuiThread.h"

#include <mutex>

namespace kv {

namespace {
std::mutex& PosterMutex() {
  static std::mutex m;
  return m;
}
GuiPoster& Poster() {
  static GuiPoster p;
  return p;
}
}  // namespace

void SetGuiPoster(GuiPoster poster) {
  std::lock_guard<std::mutex> lock(PosterMutex());
  Poster() = std::move(poster);
}

bool HasGuiPoster() {
  std::lock_guard<std::mutex> lock(PosterMutex());
  return static_cast<bool>(Poster());
}

void PostToGuiThread(GuiCall call) {
  GuiPoster p;
  {
    // The lock covers only the copy; the poster or call runs after its release, so either may use
    // SetGuiPoster without deadlocking.
    std::lock_guard<std::mutex> lock(PosterMutex());
    p = Poster();
  }
  if (p)
    p(std::move(call));
  else
    call();
}

bool TryPostToGuiThread(GuiCall call) {
  GuiPoster p;
  {
    std::lock_guard<std::mutex> lock(PosterMutex());
    p = Poster();
  }
  // The poster is tested on the copy, so removing it meanwhile cannot leave p empty.
  if (!p) return false;
  p(std::move(call));
  return true;
}

}  // namespace kv
