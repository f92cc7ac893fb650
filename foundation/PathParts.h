#pragma once
// The path texts that repeat a source path under a target root, and the normal form of
// a root. Paths use "/"; a leading "//" (or "\\") starts a network path.
//
// Drive prefix of a path text: a Windows drive letter with its colon ("C:"), or the
// "//host/share" of a network path (as it is written); local Linux paths have none.
// Colons inside a Linux path are ordinary characters and stay as they are.
#include <string>

namespace kv {

// The drive prefix as written in the path; empty when it has none.
std::string PathDrivePrefix(const std::string& path);
// The folder part of the path with a trailing "/" (the path + "/" cut after its last
// "/"), its first drive prefix removed (ignoring case), a drive letter's colon dropped
// and doubled "/" made single: the folder "/data/sub" gives "/data/sub/", the network
// folder "//srv/share/dir/" gives "/dir/", "C:/data/" gives "/data/".
std::string PathWithoutDrive(const std::string& path);
// The computer name, "/" and the path (a leading drive letter's colon dropped, leading
// separators dropped): "/home/u" on PC1 gives "PC1/home/u".
std::string ComputerPath(const std::string& path);
// The first two characters as they are (a network path keeps its "//"; an address
// "smb://" its first six), doubled "/" in the rest made single, and a trailing "/". An
// empty path stays empty.
std::string NormalizePath(const std::string& path);

}  // namespace kv
