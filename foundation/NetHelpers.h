#pragma once
// Network helpers of the foundation.
#include <cstdint>
#include <string>

namespace kv {

// This computer's IPv4 address, first octet in the highest byte (127.0.0.1 when it
// has no other).
std::uint32_t MyIP4Int();

// False only when the path (placeholders expanded at this moment) is a network path
// whose server does not answer; local paths are not tested. The answer is remembered
// for a minute per server (ShareReachability).
bool IsShareOnline1(const std::string& path);
// The host of a network path ("//host/...", "\\host\...", "//?/UNC/host/..."); empty
// for other paths.
std::string UncHostName(const std::string& path);
// The text after the last "/" (the whole text without one).
std::string UrlLastPart(const std::string& url);

}  // namespace kv
