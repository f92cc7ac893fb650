#pragma once
// Work that cannot be broken off inside (a call into the SEPA library) runs in a child
// process of this one, so that a halt or a termination signal ends it at once: the
// child is killed, and nothing it had not finished is left behind by it. The child
// hands its answer back through a pipe. Only the calling thread is copied into the
// child, which does nothing but the work and _exit.
#include <functional>
#include <string>

namespace kv {

struct ChildAnswer {
  enum class End { Done, Stopped, Failed };
  End end = End::Failed;
  std::string bytes;  // what the work returned (Done only)
  std::string error;  // why it failed (Failed only)
};

// Runs work in a child; stop is asked every 50 ms while it runs.
ChildAnswer RunStoppable(const std::function<std::string()>& work, const std::function<bool()>& stop);

}  // namespace kv
