#pragma once
// The pieces one copy of a file is made of (FastCopy.cpp): the temporary file beside the
// target, the writes, and what the new file takes over from its source (time,
// permissions, attribute bits).
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>

#include "engine/walk/AttributeRule.h"
#include "engine/walk/CopyOutcome.h"
#include "engine/walk/FastCopy.h"
#include "engine/walk/FindRecord.h"
#include "platform/FileAcl.h"
#include "platform/UniqueFd.h"

namespace kv {

// A line of the copier's trace; written only while the trace is on.
void CopyTrace(const std::string& text);
std::string HandleText(int fd);

// Errors after which copy_file_range is simply not the way for this pair of files.
bool KernelCopyUnsupported(int e);

// Writes all n bytes at offset; errno or 0 (a write that stores nothing is ENOSPC).
int WriteAll(CopyIo& io, int fd, const char* buf, std::int64_t n, std::int64_t offset);

bool SameFile(const struct stat& a, const struct stat& b);
bool SameContentState(const struct stat& a, const struct stat& b);

// A new file beside the target that becomes the target only by rename; dropped with
// its name on every other way out. Its folder is held by the caller for its life.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { Discard(); }

  // errno or 0.
  int Create(CopyIo& io, int dir, const std::string& folder, const std::string& target);
  // Gives an unnamed file (O_TMPFILE) made on the folder's file system its temporary
  // name in the folder, as Create would have made it; errno or 0 (the unnamed file goes
  // on failure).
  int Adopt(CopyIo& io, int dir, const std::string& folder, const std::string& target, UniqueFd data);
  int fd() const { return fd_.Get(); }
  const std::string& path() const { return path_; }
  int Close() { return fd_.Close() == 0 ? 0 : errno; }
  int RenameTo(const std::string& target);
  // The closed file is kept under its temporary name; that name is handed over.
  std::string Release() {
    std::string n;
    n.swap(name_);
    return n;
  }
  void Discard();

 private:
  CopyIo* io_ = nullptr;
  int dir_ = -1;
  UniqueFd fd_;
  std::string name_, path_;
};

// What a copy gives its new file of the source as it was opened: the modification time
// to the nanosecond, the attribute bits the rule gives it of the source's, and the
// permissions of a file that replaces none: the source's mode bits less the umask and,
// where it has one, its access ACL (platform/FileAcl.h), whose mask the mode's group
// bits then show; ownMode is what the ACL's own entries allow, for a target that keeps
// no ACL.
struct CopyLook {
  bool hasTime = false;
  timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
  int attrs = 0;
  mode_t newMode = 0;
  AccessAcl acl;
  mode_t ownMode = 0;
};
// The source's bits come from the walk's record where the open file (sourceFd) is still
// as the walk read it (same type, size and time, bits read), else from the file itself.
CopyLook LookOfSource(int sourceFd, const struct stat& before, const std::string& source, const FindRecord* walked,
                      const AttributeRule& attributes);
// The time of a look, of a modification time (nanoseconds since 1970).
struct CopyLookTime {
  bool hasTime = false;
  std::int64_t sec = 0;
  std::int64_t nsec = 0;
};
CopyLookTime LookTimeOf(std::int64_t mtimeNs);
// The same with the time of `before` already taken (by the walk's thread): for workers.
CopyLook LookOfSource(int sourceFd, const struct stat& before, const std::string& source, const FindRecord* walked,
                      const AttributeRule& attributes, const CopyLookTime& time);
// The target a copy replaces: it keeps its owner and permissions, its ACL included.
struct ReplacedLook {
  struct stat st {};
  AccessAcl acl;
};
// The ACL of the file `name` in the open folder (none where it has none or cannot be
// opened: a link, no right to read it).
AccessAcl AclOfEntry(int dir, const std::string& name);

// How a dressing went: errno of what failed (0: none), and what the target's file system
// did not keep (with the first error it gave), which leaves the copy standing.
struct Dressed {
  int error = 0;
  NotKept notKept = NotKept::None;
  int notKeptError = 0;
  // Notes what the file system did not keep, or the failure; false for a failure.
  bool Refused(NotKept what, int err);
};
// Gives the open temporary file its look; `old` is the target it replaces (whose owner
// and permissions it keeps where this process may give them), nullptr for none.
Dressed DressTemp(CopyIo& io, int fd, const std::string& tempPath, const CopyLook& look, const ReplacedLook* old);

}  // namespace kv
