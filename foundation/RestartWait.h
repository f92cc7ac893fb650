#pragma once
// The restart wait of the start-up: with "/restart:N" (N at least 1) in the command
// line, wait up to 60 times one second while another running copy of this program
// has the same command line (compared trimmed, without double quotes, upper-cased).
#include <functional>
#include <string>
#include <vector>

#include "foundation/ProcessHelpers.h"

namespace kv {

struct RestartWaitHooks {
  // The running copies of the program, this process included.
  std::function<std::vector<RunningProcess>()> listCopies;
  // One wait of a second (pending messages keep running).
  std::function<void()> waitOneSecond;
};

// The command line as the wait compares it.
std::string RestartCompareText(const std::string& commandLine);

// Returns the number of one-second waits made.
int RestartWait(const std::string& commandLine, int ownPid, const std::string& programFile,
                const RestartWaitHooks& hooks);
// With this process's command line, id and program file.
int RestartWait();

}  // namespace kv
