#pragma once
// Who this process is: set once by the foundation start-up, read-only afterwards.
#include <cstdint>
#include <string>

#include "platform/DateTime.h"

namespace kv {

// The program file's name without folder and extension; part of every trace line.
extern std::string ProgramBaseName;
// The module tag of every trace line of the foundation: "fu".
extern std::string ModuleTag;
// "COMPUTERNAME", else the host name. (The platform's ComputerName() asks anew each
// time; this is the value the start-up took.)
extern std::string ComputerNameText;
// This computer's IPv4 address as four zero-padded three-digit octets joined by ".".
extern std::string LocalIPv4Text;
// The address as a number (first octet in the highest byte) and the process id.
extern std::uint32_t LocalIPv4Value;
extern int ProgramProcessId;
// The address in 8 upper-case hex digits, "_", the process id in 8 upper-case hex digits.
extern std::string RunId;
// The moment at which the start-up created its lists; run starts set it again.
extern TDateTime ProgramStartTime;

std::string BuildRunId(std::uint32_t ipv4, int processId);

// Tests stand in for the network address and the process id the start-up takes.
// A value of 0 (address) or -1 (process id) means the real one.
void SetIdentityForTesting(std::uint32_t ipv4, int processId);
std::uint32_t IdentityIPv4();  // the address the start-up takes
int IdentityProcessId();       // the process id the start-up takes

}  // namespace kv
