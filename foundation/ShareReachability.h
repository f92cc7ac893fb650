#pragma once
// A quick test whether the place a path lies on can be reached before a job touches
// it, so that a run does not hang on a server that is gone.
//
// - A network path (//host/share/..., \\host\share\..., smb://host/share/..., the long
//   form //?/UNC/host/...) is online when its server accepts a TCP connection on the
//   file-sharing port (445, else 139) within the time limit.
// - A local path that lies on a network mount (cifs, nfs, sshfs, ...) is online when
//   the mount point answers a status query within the time limit; a hung mount is
//   offline.
// - Every other path is online without any test.
// Each answer is remembered for one minute per server or mount point.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JobFolders.h"
#include "platform/MountTable.h"

namespace kv {

struct ShareState {
  bool online = true;
  std::string host;   // the server of the path or of its mount; may be empty
  std::string place;  // what was tested: "//host" or the mount point
};

ShareState CheckShareReachable(std::string_view path);

// IsNetworkPath, NetworkPathHost and NetworkPathShare: platform/JobFolders.h.

// A mount of the mount table: its mount point, file-system type and source.
struct MountEntry {
  std::string mountPoint;
  std::string fsType;
  std::string source;
  std::string host;  // from the source: //host/share, host:/export, user@host:/path
};
// The mount that holds an absolute path (the longest mount point made of whole
// folders); FindNetworkMount gives an empty mountPoint unless it is a network mount.
MountEntry FindMount(std::string_view path, std::string_view mountInfo);
MountEntry FindNetworkMount(std::string_view path, std::string_view mountInfo);

// Tests replace the probes; an empty function keeps the real one (the mount table:
// SetMountTableForTesting).
struct ShareProbes {
  std::function<bool(const std::string& host, int timeoutMs)> connect;  // server answers
  std::function<bool(const std::string& dir)> statFolder;  // the folder answers (may block)
  int timeoutMs = 500;
  std::vector<std::string> ports;  // of the real connect; empty: 445, then 139
};
void SetShareProbesForTesting(ShareProbes probes);
void ClearShareReachabilityCache();

}  // namespace kv
