#pragma once
// Names of the volume that holds a path: its file system, and the server and share of
// a network path (or of the network mount a local path lies on).
#include <string>

namespace kv {

// "ext4", "cifs", "nfs4", ...; "?" when unknown.
std::string GetFileSystemName(const std::string& path);
// The server of a network path or of its network mount; else the first character.
std::string GetPathHost(const std::string& path);
// The share of a network path or of its network mount; a local path as it is.
std::string GetPathShare(const std::string& path);

}  // namespace kv
