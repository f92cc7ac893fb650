#pragma once
// Who this process is on the network.
#include <cstdint>
#include <string>

namespace kv {

// "COMPUTERNAME" when set, else the host name.
std::string ComputerName();
// The first IPv4 address of an interface that is up and not loopback, first octet in
// the highest byte; 127.0.0.1 when there is none.
std::uint32_t LocalIPv4();
int CurrentProcessId();

}  // namespace kv
