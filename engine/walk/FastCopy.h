#pragma once
// Pieces of the copier that stand on their own: the seam over the system calls of a
// copy (tests replace it to inject read, write and flush failures), the temporary
// files a copy writes before it renames them over the target, and the null target.
//
// A copy never writes under the target's name: it writes ".<name>.kvtmp-<owner>-XXXXXX"
// in the target's folder (a name of NewTempFilePath that records the writing process,
// created exclusively, platform/FileIo.h's CreateTempFileAt, which WriteFileAtomic uses
// as well), gives it time and attributes, flushes it and renames it over the target. A
// run that was killed leaves at most such a file (IsTempFileName), which
// RemoveStaleTempFiles clears away later, once its writer is provably gone.
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/BeneathRoot.h"
#include "platform/FileAcl.h"
#include "platform/Result.h"
#include "platform/UniqueFd.h"

namespace kv {

// The system calls of one copy. Every call answers like the system call it stands
// for: a byte count, or -1 with errno set.
class CopyIo {
 public:
  virtual ~CopyIo() = default;
  virtual ssize_t Pread(int fd, void* buf, std::size_t n, std::int64_t offset);
  virtual ssize_t Pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset);
  // Shares the blocks of a range with the target where the file system can
  // (reflink); 0 on success.
  virtual int CloneRange(int in, int out, std::int64_t offset, std::int64_t n);
  // copy_file_range at the same offset in both files.
  virtual ssize_t CopyRange(int in, int out, std::int64_t offset, std::size_t n);
  virtual int Fsync(int fd);
  // syncfs(2): everything of the file system that holds the open file.
  virtual int SyncFs(int fd);
  // renameat(2): the temporary file over its target, and a move within a file system.
  // Each name is relative to its folder (AT_FDCWD: a path).
  virtual int Rename(int fromDir, const std::string& from, int toDir, const std::string& to);
  // renameat2(2) with RENAME_NOREPLACE: the same, but EEXIST where the new name is
  // taken, so that a target that was not there is never replaced unseen (EINVAL where
  // the file system cannot tell).
  virtual int RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to);
  // linkat(2) of an unnamed file (O_TMPFILE) under its target's name, which is never
  // replaced (EEXIST where it is taken); LinkFileAt of platform/FileIo.h.
  virtual int LinkNoReplace(int fd, int toDir, const std::string& to);
  // unlinkat(2); flags 0 or AT_REMOVEDIR.
  virtual int Unlink(int dir, const std::string& name, int flags);
  // A new temporary file for the target `name` in the folder dir (CreateTempFileAt of
  // platform/FileIo.h): the descriptor, or -1 with errno; tempName is set.
  virtual int CreateTemp(int dir, const std::string& name, std::string& tempName);
  // A folder below an open root, never through a link (platform/BeneathRoot.h).
  virtual Result<UniqueFd> OpenFolder(int root, const std::string& relative, MissingFolders missing, int* made,
                                      FolderMaker* maker = nullptr);
  // What a copy gives its new file or folder of the source: fchmod(2), fchown(2),
  // futimens(2), its access ACL and a folder's default ACL (platform/FileAcl.h). A
  // target's file system may refuse them (NotKeptByFileSystem); the copy then stands.
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fchown(int fd, uid_t uid, gid_t gid);
  virtual int Futimens(int fd, const timespec times[2]);
  virtual int SetAcl(int fd, const AccessAcl& acl);
  virtual int SetDefaultAcl(int folderFd, const std::string& raw);
};

// The real system calls.
CopyIo& SystemCopyIo();

// The target that throws everything away ("NUL" as the old program wrote it, or
// /dev/null): the source is read through with all progress events, nothing is written.
bool IsNullTarget(std::string_view path);

// Whether a temporary file (IsTempFileName) is a leftover to remove: a marked one when
// its writer is provably gone (JudgeTempOwner; one of another computer is kept), an
// unmarked one of an older version, whose writer nothing names, when its last change
// (Unix seconds) is at or before unmarkedCutoff.
bool IsLeftoverTemp(std::string_view name, std::int64_t changed, std::int64_t unmarkedCutoff);

// Removes the leftover temporary files of interrupted copies (IsLeftoverTemp) in a folder
// (and its subfolders when asked; links to folders are not followed); unmarked ones only
// when their last change is at least minAgeSeconds old, so that a copy of an older
// version running at the same moment keeps its own. Answers how many were removed.
int RemoveStaleTempFiles(const std::string& folder, bool recursive = false,
                         int minAgeSeconds = 600, CopyIo& io = SystemCopyIo());

// Opens a file (open(2) flags and mode) and writes the trace line
// "OpenLongFileName <path> - Handle = <handle>"; -1 with errno on failure.
int OpenLongFileName(const std::string& name, int flags, mode_t mode = 0);

}  // namespace kv
