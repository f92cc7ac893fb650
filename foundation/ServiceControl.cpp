#include "foundation/ServiceControl.h"

#include <cerrno>
#include <chrono>

#include "foundation/ProcessRun.h"
#include "foundation/TextUtils.h"
#include "foundation/Waits.h"
#include "platform/Text.h"

namespace kv {

namespace {

long long gWaitLimitMs = 60000;

constexpr int kStopped = 1, kStartPending = 2, kStopPending = 3, kRunning = 4;

ProcessLine Systemctl(const std::string& computer, std::vector<std::string> args) {
  ProcessLine line{"systemctl", {}};
  std::string host = computer;
  while (!host.empty() && (host[0] == '\\' || host[0] == '/')) host.erase(0, 1);
  if (!host.empty()) {
    line.args.push_back("-H");
    line.args.push_back(host);
  }
  // "--" ends the options: a service name never becomes one.
  line.args.insert(line.args.end(), args.begin(), args.end());
  return line;
}

long long Seconds(long long ms) { return ms / 1000 + 1; }

Status ReachState(const std::string& computer, const std::string& service, bool start) {
  const int target = start ? kRunning : kStopped;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gWaitLimitMs);
  ExitInfo exit;
  Result<std::string> out =
      RunCapture(Systemctl(computer, {start ? "start" : "stop", "--", service}), Seconds(gWaitLimitMs), &exit);
  if (!out.ok()) return out.status();
  if (!exit.Success())
    return Status::Error(EIO, "systemctl " + std::string(start ? "start" : "stop") + " " + service + " endete mit " +
                                  ExitText(exit));
  for (;;) {
    const int state = ServiceState(computer, service);
    if (state == target) return Status::Ok();
    if (state == -1 || (state != kStartPending && state != kStopPending))
      return Status::Error(EIO, "Dienst " + service + " hat den Status " + std::to_string(state));
    if (std::chrono::steady_clock::now() >= deadline)
      return Status::Error(ETIMEDOUT, "Dienst " + service + " hat den Status nach " +
                                          std::to_string(gWaitLimitMs / 1000) + " Sekunden nicht erreicht (Zeitlimit)");
    WaitMSec(200);  // the window stays responsive
  }
}

}  // namespace

void SetServiceWaitLimitMs(long long ms) { gWaitLimitMs = ms < 100 ? 100 : ms; }

int ServiceState(const std::string& computer, const std::string& service) {
  if (Trim(service).empty()) return -1;
  Result<std::string> out = RunCapture(
      Systemctl(computer, {"show", "--property=LoadState", "--property=ActiveState", "--", service}),
      Seconds(gWaitLimitMs));
  if (!out.ok()) return -1;
  const std::string load = Trim(TextBetween("LoadState=", "\n", *out + "\n", false));
  const std::string active = Trim(TextBetween("ActiveState=", "\n", *out + "\n", false));
  if (load.empty() || load == "not-found" || active.empty()) return -1;
  if (active == "active" || active == "reloading") return kRunning;
  if (active == "activating") return kStartPending;
  if (active == "deactivating") return kStopPending;
  return kStopped;  // inactive, failed
}

Status ServiceStart(const std::string& computer, const std::string& service) {
  return ReachState(computer, service, true);
}
Status ServiceStop(const std::string& computer, const std::string& service) {
  return ReachState(computer, service, false);
}

}  // namespace kv
