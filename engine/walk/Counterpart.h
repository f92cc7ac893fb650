#pragma once
// The counterpart of a file that a deleting pass walks (mirror 2, version mirror 7): the
// file goes only when its counterpart is known to be gone.
//
// A live look asks the file system for the path. The workers of the walk's read-ahead
// list the counterpart folder by name before the walk gets there (ReadAhead.h,
// TargetReads::Names); that listing answers where it gives the live look's answer and
// is left to the live look wherever it might not:
//   - a name listed is there (a file, folder, link or link without target);
//   - a missing folder (no such entry) holds nothing, once the walk's own look at the
//     folder still finds it missing;
//   - a name not listed in a folder that is there goes to the live look: a file system
//     that ignores case or normalises names finds names that are not listed as asked;
//   - names with wildcard characters go to the live look, which takes them as masks;
//   - so do paths too long for a look (the look fails) and folders not read in full.
//
// Staleness. A listing is read a little before the walk decides on the folder's files.
// A counterpart deleted in between is still seen: its file stays, as when it is deleted
// just after a live look. A counterpart created in between (only in a folder that was
// missing as a whole) is not seen, as one created just after a live look is not: the
// walk's own look at the missing folder, when it comes to the folder's first file,
// narrows that to the time the walk spends in the folder. Nothing the deleting pass
// does writes into the counterpart tree (its roots do not overlap).
#include <string>
#include <string_view>

#include "engine/walk/ReadAhead.h"

namespace kv {

// Something that can be read as a file exists under the path (links followed).
bool FilePresent(const std::string& path);

enum class CounterpartState { Present, Absent, Unknown };

struct CounterpartLook {
  CounterpartState state = CounterpartState::Unknown;
  int err = 0;  // Unknown: errno of the look that failed
};

// The live look: present when the path can be read as a file (links followed) or when
// FileExistsW finds it (a link without target, or a name with wildcards as a mask);
// absent only when looking fails with "no such entry"; unknown for any other failure
// (no permission on its folder, a link loop).
CounterpartLook LookAtCounterpart(const std::string& path);

enum class NamesAnswer { Present, Absent, Look };

// The answer of the names read ahead of the path's folder, or Look when only a live look
// can tell. The folder's own look (for a missing folder) runs on the calling thread.
// listedName: a name the read-ahead already found among the listing's names (or empty).
NamesAnswer CounterpartFromNames(TargetListing& listing, const std::string& path, std::string_view listedName = {});

}  // namespace kv
