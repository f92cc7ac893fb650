#pragma once
// One folder entry as the walk reads it, and what the walk makes of it. The reading
// (the stat calls) and the verdict are apart so that the pass's thread and the
// read-ahead workers (ReadAhead.h) read entries the same way and the pass judges them
// the same way, whichever of them read the entry.
#include <cstdint>
#include <string>

#include "engine/walk/FindRecord.h"

namespace kv {

// Whether a record's attribute bits include those stored in extended attributes
// (system, archive, a stored hidden bit). Without them read-only comes from the mode,
// hidden from a leading dot and archive reads as set, as for a file that stores none.
enum class StoredAttributes { Read, Skip };

// What a stat call read, in the walk's terms.
struct EntryStat {
  int err = 0;  // errno of the call; the fields below only when 0
  std::uint32_t mode = 0;
  std::int64_t size = 0;
  std::int64_t writeNs = 0;
  FileTime write = 0;
  FileTime access = 0;
  FileTime creation = 0;  // birth time, else the write time
};

struct WalkEntry {
  std::string name;
  unsigned char type = 0;    // d_type of the listing
  bool statted = false;      // `first` was read
  EntryStat first;           // without following a link, except for an entry listed as link
  bool linkStatted = false;  // `link` was read: `first` found a link
  EntryStat link;            // the link followed
  int attributes = -1;       // DOS bits of a regular file, read with the entry; -1: not yet
  // The read-ahead found the name among the names of the counterpart folder
  // (TargetReads::Names): looked up on its worker, not for each file on the walk's thread.
  bool counterpartListed = false;
};

struct WalkRules {
  bool skipTempFiles = false;
  StoredAttributes stored = StoredAttributes::Read;
};

// Reads what the verdict on an entry of the open folder dfd (at path, with its trailing
// "/") needs. In a hidden folder (skipDir) the files need no stat.
void ReadWalkEntry(int dfd, const std::string& folder, WalkEntry& e, bool skipDir, const WalkRules& rules);

enum class EntryVerdict { Ignore, Folder, Notice, Temp, File };
// Why a Notice entry is passed over: the walk reports it besides its line, so that the
// passes can count it.
enum class PassedOver {
  Special,        // FIFO, socket, device
  LinkNoTarget,   // a link that leads nowhere: dangling, or a loop
  FolderLink,     // a link to a folder, which the walk does not follow
  Unreadable,     // an entry whose type and times cannot be read
};
// The verdict on an entry read by ReadWalkEntry; `notice` gets the line of a Notice
// and of a Temp (a temporary file of an interrupted copy passed over), `why` the reason
// of a Notice and `err` its system error code (0 when there is none).
// A File verdict's record is RecordOf.
EntryVerdict JudgeWalkEntry(const WalkEntry& e, const std::string& path, bool skipDir, const WalkRules& rules,
                            std::string* notice, PassedOver* why = nullptr, int* err = nullptr);
// The record of an entry judged File (path is its full path).
FindRecord RecordOf(const WalkEntry& e, const std::string& path, const WalkRules& rules);

// One statx of name below dfd (flags: AT_SYMLINK_NOFOLLOW or 0; never an automount).
void StatEntryAt(int dfd, const char* name, int flags, EntryStat& out);

// The DOS bits from a stat and, when asked, the stored bits.
int WalkAttributes(const std::string& path, const std::string& name, const EntryStat& st, StoredAttributes stored);

}  // namespace kv
