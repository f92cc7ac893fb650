#pragma once
// Network helpers of the foundation.
#include <cstdint>

namespace kv {

// This computer's IPv4 address, first octet in the highest byte (127.0.0.1 when it
// has no other).
std::uint32_t MyIP4Int();

}  // namespace kv

#include <string>

namespace kv {

// Downloads the address into the file: a temporary file beside it, renamed over it
// when complete, so a failed download keeps the old file. False with the reason in
// the last-error pair.
bool DownloadUrlToFile(const std::string& url, const std::string& fileName);

}  // namespace kv
