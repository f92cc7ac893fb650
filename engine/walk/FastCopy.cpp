// The seam over a copy's system calls, and the Copier's copies and moves around one
// copy (whose steps are in CopyCore.cpp).
#include "engine/walk/FastCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/walk/Copier.h"
#include "engine/walk/TempCopy.h"
#include "foundation/Trace.h"
#include "foundation/Waits.h"
#include "platform/DosAttributes.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"
#include "platform/Termination.h"
#include "platform/Text.h"

namespace kv {

// Reads at the given offset and leaves the descriptor's own position alone. Like pread(2) it may
// answer fewer bytes than asked, so the caller goes on from the count it gets.
ssize_t CopyIo::Pread(int fd, void* buf, std::size_t n, std::int64_t offset) {
  return ::pread(fd, buf, n, static_cast<off_t>(offset));
}

ssize_t CopyIo::Pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) {
  return ::pwrite(fd, buf, n, static_cast<off_t>(offset));
}

// The request goes to the target's descriptor and names the source inside the structure. One
// offset serves both sides, so a range keeps its place in the file; a length of 0 would mean
// everything up to the source's end.
int CopyIo::CloneRange(int in, int out, std::int64_t offset, std::int64_t n) {
  file_clone_range r{};
  r.src_fd = in;
  r.src_offset = static_cast<__u64>(offset);
  r.src_length = static_cast<__u64>(n);
  r.dest_offset = static_cast<__u64>(offset);
  return ::ioctl(out, FICLONERANGE, &r);
}

ssize_t CopyIo::CopyRange(int in, int out, std::int64_t offset, std::size_t n) {
  // The kernel advances the offsets it is handed, here two local copies, and leaves both
  // descriptors' positions alone. The advanced values are dropped: the caller moves on by the
  // returned count, which may be less than n.
  loff_t a = offset;
  loff_t b = offset;
  return ::copy_file_range(in, &a, out, &b, n, 0);
}

int CopyIo::Fsync(int fd) { return ::fsync(fd); }

int CopyIo::SyncFs(int fd) { return ::syncfs(fd); }

int CopyIo::Rename(int fromDir, const std::string& from, int toDir, const std::string& to) {
  return ::renameat(fromDir, from.c_str(), toDir, to.c_str());
}

int CopyIo::RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to) {
  return ::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE);
}

int CopyIo::LinkNoReplace(int fd, int toDir, const std::string& to) { return LinkFileAt(fd, toDir, to.c_str()); }

int CopyIo::Unlink(int dir, const std::string& name, int flags) { return ::unlinkat(dir, name.c_str(), flags); }

int CopyIo::CreateTemp(int dir, const std::string& name, std::string& tempName) {
  return CreateTempFileAt(dir, name, tempName);
}

Result<UniqueFd> CopyIo::OpenFolder(int root, const std::string& relative, MissingFolders missing, int* made,
                                    FolderMaker* maker) {
  return OpenFolderBeneath(root, relative, missing, made, maker);
}

int CopyIo::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int CopyIo::Fchown(int fd, uid_t uid, gid_t gid) { return ::fchown(fd, uid, gid); }

int CopyIo::Futimens(int fd, const timespec times[2]) { return ::futimens(fd, times); }

int CopyIo::SetAcl(int fd, const AccessAcl& acl) {
  // WriteTo answers an error number, 0 for success. It is turned into the 0 or -1 with errno that
  // callers of this class expect of every call.
  const int e = acl.WriteTo(fd);
  errno = e;
  return e == 0 ? 0 : -1;
}

int CopyIo::SetDefaultAcl(int folderFd, const std::string& raw) {
  const int e = WriteDefaultAcl(folderFd, raw);
  errno = e;
  return e == 0 ? 0 : -1;
}

CopyIo& SystemCopyIo() {
  // Made at the first call and shared by all callers; the class has no fields, so they share no
  // state through it.
  static CopyIo io;
  return io;
}

bool IsNullTarget(std::string_view path) { return path == "/dev/null" || AnsiSameText(path, "NUL"); }

int OpenLongFileName(const std::string& name, int flags, mode_t mode) {
  const int fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
  // Building and writing the trace line may change errno, so the value of open is put back before
  // the caller sees it.
  const int e = errno;
  CopyTrace("OpenLongFileName " + name + " - Handle = " + HandleText(fd));
  errno = e;
  return fd;
}
// ---- Copier: copy and move ----------------------------------------------------

CopyOutcome Copier::FastFileCopy(const std::string& Source, const std::string& Target,
                                 const AttributeRule& attributes) {
  return CopyOne(Source, Target, attributes, nullptr);
}

CopyOutcome Copier::FastFileCopy(const std::string& Source, const std::string& Target,
                                 const AttributeRule& attributes, const FindRecord& walked) {
  return CopyOne(Source, Target, attributes, &walked);
}

// Both FastFileCopy forms end here; walked is null where the caller has no record from a walk.
CopyOutcome Copier::CopyOne(const std::string& source, const std::string& target, const AttributeRule& attributes,
                            const FindRecord* walked) {
  if (ReFresh) PumpIfDue(std::chrono::milliseconds(100));
  if (source == target) return CopyOutcome::Of(CopyResult::Refused);
  return CopyCore(source, {target}, attributes, CopyKind::Copy, "FastFileCopy", walked);
}

CopyOutcome Copier::FastFileCopy3(const std::string& Source, const std::string& Target1,
                                  const std::string& Target2, const AttributeRule& attributes) {
  if (ReFresh) PumpIfDue(std::chrono::milliseconds(100));
  // All three paths must differ pairwise, compared as they are written. Both targets go to the
  // core in one call.
  if (Source == Target1 || Source == Target2 || Target1 == Target2) return CopyOutcome::Of(CopyResult::Refused);
  return CopyCore(Source, {Target1, Target2}, attributes, CopyKind::Copy, "FastFileCopy3");
}

// Neither pumps events nor compares the paths: MoveFile has done both before it calls this.
CopyOutcome Copier::CopyForMove(const std::string& source, const std::string& target,
                                const AttributeRule& attributes) {
  return CopyCore(source, {target}, attributes, CopyKind::Move, "MoveFile");
}

// Renames where source and target folder are on one file system; otherwise copies and then removes
// the source, which stays until the copy has succeeded.
CopyOutcome Copier::MoveFile(const std::string& Source, const std::string& Target,
                             const AttributeRule& attributes) {
  if (ReFresh) PumpIfDue(std::chrono::milliseconds(100));
  if (Source == Target) return CopyOutcome::Of(CopyResult::Refused);
  // The source goes from its folder as well: it is taken from below a root, not through a link.
  Result<FolderLease> from = roots_.Open(*io_, ExtractFileDir(Source), MissingFolders::Fail);
  if (!from) return CopyOutcome::Failure(CopyStage::Folder, 0, from.status().text);
  const std::string srcName = ExtractFileName(Source);
  struct stat src {};
  if (::fstatat(from->Fd(), srcName.c_str(), &src, AT_SYMLINK_NOFOLLOW) != 0)
    return CopyOutcome::Failure(CopyStage::Source, errno);
  if (S_ISDIR(src.st_mode)) return CopyOutcome::Failure(CopyStage::Source, EISDIR);
  // A move does not make the target's folder: a missing one ends it here, with the source
  // untouched.
  Result<FolderLease> to = roots_.Open(*io_, ExtractFileDir(Target), MissingFolders::Fail);
  if (!to) return CopyOutcome::Failure(CopyStage::Folder, 0, to.status().text);
  const std::string name = ExtractFileName(Target);
  struct stat tgt {};
  // A look that fails, as it does with ENOENT for a new target, does not stop the move.
  if (::fstatat(to->Fd(), name.c_str(), &tgt, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(src, tgt)) {
    // Two names of one file: a rename would do nothing and the source would stay.
    return CopyOutcome::Failure(CopyStage::Target, 0, "Quelle und Ziel sind dieselbe Datei: " + Target);
  }
  struct stat dirSt {};
  // A link to a file is moved as the copy copies it: the file it leads to is copied, and
  // the link goes; renamed, a relative link would lead nowhere from its new folder.
  if (!S_ISLNK(src.st_mode) && ::fstat(to->Fd(), &dirSt) == 0 && dirSt.st_dev == src.st_dev) {
    // Read before the rename, because the source's path no longer exists after it. A negative
    // answer means they could not be read; the file is then moved without setting any.
    const int srcAttrs = GetDosAttributes(Source);
    if (io_->Rename(from->Fd(), srcName, to->Fd(), name) == 0) {
      if (srcAttrs < 0) return CopyOutcome::Done();
      // The file already has its new name here, so a failure is reported as Finish and the rename
      // is not undone.
      const Status s = SetDosAttributes(Target, attributes.Apply(srcAttrs));
      if (!s) return CopyOutcome::Failure(CopyStage::Finish, s.code);
      return CopyOutcome::Done();
    }
    // A bind mount of the same file system answers EXDEV.
    if (errno != EXDEV) return CopyOutcome::Failure(CopyStage::Name, errno);
  }
  // Reached by links, by folders on different devices and by a rename that answered EXDEV.
  CopyOutcome copied = CopyForMove(Source, Target, attributes);
  // A failed, cancelled or kept outcome goes back unchanged, and the source is not removed.
  if (!copied.ok()) return copied;
  // Removed by name within the folder opened at the start. If this fails, source and finished copy
  // both exist, and the stage Remove tells the caller so.
  if (io_->Unlink(from->Fd(), srcName, 0) != 0) return CopyOutcome::Failure(CopyStage::Remove, errno);
  return CopyOutcome::Done();
}

// Hands over a copy that a worker made ahead, or nothing when there is none that fits this request
// and the source as it is now.
std::optional<PreparedCopy> Copier::TakePreparedCopy(const std::string& source,
                                                     const std::vector<std::string>& targets,
                                                     const AttributeRule& attributes, CopyKind kind) {
  // Only a plain copy to one real target, with deferring switched on, can use one; moves and
  // copies to two targets get nothing.
  if (!copyAhead_ || kind != CopyKind::Copy || !Batching.Defer || targets.size() != 1 || IsNullTarget(targets[0]))
    return std::nullopt;
  // The workers copied with this rule, taking the bits where the walk hands its records on.
  if (copyAhead_->Look().attributes != attributes) return std::nullopt;
  // Looked up by the source path alone, which is why the rule was compared first and the file's
  // state is checked next.
  std::optional<PreparedCopy> prepared = copyAhead_->Take(source);
  if (!prepared) return prepared;
  // The source as the worker copied it: the same file with the same content and state.
  struct stat now {};
  const struct stat& b = prepared->before;
  // The change time is compared to the nanosecond because size and modification time can be made
  // to match again: a source rewritten at the same length, with its old modification time set
  // back, still has a new change time, and the prepared copy is dropped.
  if (::stat(source.c_str(), &now) != 0 || !SameFile(now, b) || !SameContentState(now, b) ||
      now.st_ctim.tv_sec != b.st_ctim.tv_sec || now.st_ctim.tv_nsec != b.st_ctim.tv_nsec)
    prepared.reset();
  return prepared;
}

}  // namespace kv
