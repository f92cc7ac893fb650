/*
 * Answers questions about the volume under a path, from the path text when it is a network path
 * and from the mount table otherwise. The public functions share MountOf, whose empty entry means
 * that nothing is known and leads each of them to its fallback.
 */
#include "foundation/VolumeNames.h"

#include "foundation/ShareReachability.h"
#include "platform/FileIo.h"
#include "platform/MountTable.h"

namespace kv {

namespace {

MountEntry MountOf(const std::string& path) {
  // Relative paths are not expanded against the current folder; they count as unknown.
  if (path.empty() || path[0] != '/' || IsNetworkPath(path)) return {};
  return FindMount(ExpandFileName(path), MountTableText());
}

}  // namespace

std::string GetFileSystemName(const std::string& path) {
  const MountEntry m = MountOf(path);
  return m.fsType.empty() ? "?" : m.fsType;
}

std::string GetPathHost(const std::string& path) {
  if (std::string h = NetworkPathHost(path); !h.empty()) return h;
  const MountEntry m = MountOf(path);
  if (!m.host.empty()) return m.host;
  // substr keeps this valid for an empty path, which gives an empty host.
  return path.substr(0, 1);
}

std::string GetPathShare(const std::string& path) {
  if (IsNetworkPath(path)) {
    const std::string share = NetworkPathShare(path);
    return share.empty() ? path.substr(0, 1) : share;
  }
  const MountEntry m = MountOf(path);
  if (!m.host.empty()) {
    // //host/share of a cifs mount; host:/export of nfs gives the export.
    if (std::string share = NetworkPathShare(m.source); !share.empty()) return share;
    // For "srv:/export/data" the share is "/export/data".
    const std::size_t colon = m.source.find(':');
    if (colon != std::string::npos) return m.source.substr(colon + 1);
  }
  return path;
}

}  // namespace kv
