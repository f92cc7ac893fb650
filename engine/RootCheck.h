#pragma once
// Whether two roots of a pass lie on each other: the same folder (also through links
// or bind mounts: same device and inode) or one inside the other. A pass that writes or
// deletes with such roots would copy a tree into itself or delete the files it reads.
// The roots need not exist yet: a missing part is taken as written below its nearest
// existing folder.
#include <string>

namespace kv {

// The path with its existing part resolved (links, "..", ".") and the rest appended
// as written, "." and ".." parts of the rest applied; no trailing "/".
std::string CanonicalRoot(const std::string& path);

// a and b are the same folder or one of them lies inside the other. Empty paths never
// overlap.
bool RootsOverlap(const std::string& a, const std::string& b);

// a and b are the same folder (not merely nested).
bool SameRoot(const std::string& a, const std::string& b);

}  // namespace kv
