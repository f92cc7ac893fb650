#include "foundation/RestartWait.h"

#include "foundation/FoundationLists.h"
#include "foundation/SecretSwitches.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "foundation/Waits.h"
#include "platform/ProcessIdentity.h"
#include "platform/Text.h"

namespace kv {

namespace {
constexpr int kMaxWaits = 60;
}  // namespace

std::string RestartCompareText(const std::string& commandLine) {
  // The other copies' command lines are read as every user sees them, their passwords
  // masked (at most as many "*" as the password has bytes): both sides are compared so.
  std::string s = Trim(MaskAddressPasswords(MaskSecretSwitches(commandLine, " ")));
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '"') out += c;
  return AnsiUpperCase(out);
}

int RestartWait(const std::string& commandLine, int ownPid, const std::string& programFile,
                const RestartWaitHooks& hooks) {
  const int days = SwitchValueInt("/restart:", " ", "/", commandLine);
  if (days < 1) {
    DebugTraceList("Restart.Disabled");
    return 0;
  }
  DebugTrace("fu.initialization Restart.Enabled-Days=" + std::to_string(days));
  DebugTraceList("Restart.Enabled-Days=" + std::to_string(days));
  const std::string own = RestartCompareText(commandLine);
  int counter = kMaxWaits;
  int waits = 0;
  for (;;) {
    const std::vector<RunningProcess> copies = hooks.listCopies ? hooks.listCopies()
                                                                : std::vector<RunningProcess>{};
    if (ListExists(&TempList)) {
      TempList.Clear();
      for (const auto& c : copies) TempList.Add(c.commandLine);
    }
    if (copies.empty()) {
      DebugTraceList("Restart.Check-Instance OK");
      return waits;
    }
    if (copies.size() == 1) {
      DebugTraceList("Restart.Check-Instance self = OK");
      return waits;
    }
    DebugTraceList("Restart.Check-Instance " + std::to_string(copies.size()) + " " + programFile);
    bool same = false;
    for (const auto& c : copies) {
      if (c.pid == ownPid) continue;
      const std::string other = RestartCompareText(c.commandLine);
      DebugTrace("Restart.Check-Instance List " + MaskSecretSwitches(other, " "));
      DebugTrace("Restart.Check-Instance Prog " + MaskSecretSwitches(own, " "));
      if (other == own) {
        same = true;
        break;
      }
    }
    if (!same) return waits;
    --counter;
    DebugTraceList("Restart.Check-Instance Wait " + MaskSecretSwitches(own, " "));
    if (hooks.waitOneSecond) hooks.waitOneSecond();
    ++waits;
    if (counter <= 0) {
      // The earlier copy may still run; the start-up goes on.
      DebugTraceList("Restart.Check-Instance Fehler");
      return waits;
    }
  }
}

int RestartWait() {
  const std::string program = GetExeFileName();
  RestartWaitHooks hooks;
  hooks.listCopies = [program]() { return RunningCopies(program); };
  hooks.waitOneSecond = []() { WaitTicks(1000); };
  // The real process id tells this copy apart, also when tests stand in for the id.
  return RestartWait(CommandLineText(), CurrentProcessId(), program, hooks);
}

}  // namespace kv
