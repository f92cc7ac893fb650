/*
 * Keeps the process-wide identity values and picks address and process id from the test values
 * when set, else from the system.
 */
#include "foundation/Identity.h"

#include <cstdio>

#include "foundation/NetHelpers.h"
#include "platform/ProcessIdentity.h"

namespace kv {

std::string ProgramBaseName;
std::string ModuleTag = "fu";
std::string ComputerNameText;
std::string LocalIPv4Text;
std::uint32_t LocalIPv4Value = 0;
int ProgramProcessId = 0;
std::string RunId;
TDateTime ProgramStartTime = 0;

namespace {
std::uint32_t g_testIp = 0;
int g_testPid = -1;
}  // namespace

std::string BuildRunId(std::uint32_t ipv4, int processId) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08X_%08X", static_cast<unsigned>(ipv4),
                static_cast<unsigned>(processId));
  return buf;
}

void SetIdentityForTesting(std::uint32_t ipv4, int processId) {
  g_testIp = ipv4;
  g_testPid = processId;
}

std::uint32_t IdentityIPv4() { return g_testIp != 0 ? g_testIp : MyIP4Int(); }
int IdentityProcessId() { return g_testPid >= 0 ? g_testPid : CurrentProcessId(); }

}  // namespace kv
