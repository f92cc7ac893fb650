#include "engine/walk/TempCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/Trace.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"
#include "platform/Text.h"

namespace kv {

void CopyTrace(const std::string& text) {
  // The old program wrote these lines to the debugger channel, which costs nothing
  // unless a debugger listens; here they go out only when the trace is asked for.
  if (Debug1 || MyDebugger) DebugTraceAlways(text);
}

std::string HandleText(int fd) { return std::to_string(static_cast<std::uint32_t>(fd)); }

bool KernelCopyUnsupported(int e) {
  return e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == ENOTSUP ||
         e == EBADF || e == EPERM || e == ETXTBSY || e == EOVERFLOW;
}

int WriteAll(CopyIo& io, int fd, const char* buf, std::int64_t n, std::int64_t offset) {
  std::int64_t done = 0;
  while (done < n) {
    const ssize_t w = io.Pwrite(fd, buf + done, static_cast<std::size_t>(n - done), offset + done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (w == 0) return ENOSPC;  // a short write stores less than was read
    done += w;
  }
  return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameContentState(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

int TempFile::Create(CopyIo& io, int dir, const std::string& folder, const std::string& target) {
  io_ = &io;
  dir_ = dir;
  fd_.Reset(io.CreateTemp(dir, target, name_));
  if (!fd_) return errno;
  path_ = JoinPath(folder.empty() ? std::string(".") : folder, name_);
  CopyTrace("OpenLongFileName " + path_ + " - Handle = " + HandleText(fd_.Get()));
  return 0;
}

int TempFile::Adopt(CopyIo& io, int dir, const std::string& folder, const std::string& target, UniqueFd data) {
  if (LinkTempFileAt(dir, target, data.Get(), name_) != 0) return errno;
  io_ = &io;
  dir_ = dir;
  fd_ = std::move(data);
  path_ = JoinPath(folder.empty() ? std::string(".") : folder, name_);
  CopyTrace("OpenLongFileName " + path_ + " - Handle = " + HandleText(fd_.Get()));
  return 0;
}

int TempFile::RenameTo(const std::string& target) {
  if (io_->Rename(dir_, name_, dir_, target) != 0) return errno;
  name_.clear();
  return 0;
}

void TempFile::Discard() {
  fd_.Reset();
  if (!name_.empty()) (void)io_->Unlink(dir_, name_, 0);
  name_.clear();
}

CopyLookTime LookTimeOf(std::int64_t mtimeNs) {
  // The exact time; the target's file system keeps what it can of it (FAT two seconds).
  const UnixTimespec m = SplitUnixNanoseconds(mtimeNs);
  return CopyLookTime{true, m.sec, m.nsec};
}

CopyLook LookOfSource(int sourceFd, const struct stat& before, const std::string& source, const FindRecord* walked,
                      const AttributeRule& attributes) {
  return LookOfSource(sourceFd, before, source, walked, attributes, LookTimeOf(FromStat(before).mtimeNs));
}

CopyLook LookOfSource(int sourceFd, const struct stat& before, const std::string& source, const FindRecord* walked,
                      const AttributeRule& attributes, const CopyLookTime& time) {
  CopyLook look;
  look.hasTime = time.hasTime;
  if (look.hasTime) look.times[1] = timespec{static_cast<time_t>(time.sec), static_cast<long>(time.nsec)};
  // The walk's bits and this reading of the open file come of the same state of it.
  const bool asWalked = walked && walked->Mode == static_cast<std::uint32_t>(before.st_mode) &&
                        walked->Size == static_cast<std::int64_t>(before.st_size) &&
                        walked->WriteTimeNs == FromStat(before).mtimeNs && walked->Attributes >= 0;
  int srcAttrs = asWalked ? walked->Attributes : DosAttributesOfOpenFile(sourceFd, ExtractFileName(source), FromStat(before));
  if (srcAttrs < 0) srcAttrs = faArchive;
  look.attrs = attributes.Apply(srcAttrs);
  const mode_t umask = CurrentUmask();
  look.newMode = (before.st_mode & 0777) & ~umask;
  look.ownMode = look.newMode;
  if (AccessAcl::Read(sourceFd, look.acl) != 0) {
    // An ACL that cannot be read may allow the group less than the mode shows: the copy
    // is the owner's alone.
    look.newMode = look.ownMode = look.newMode & S_IRWXU;
  } else if (!look.acl.Empty()) {
    look.ownMode = ((before.st_mode & (S_IRWXU | S_IRWXO)) | (look.acl.OwnBits() & S_IRWXG)) & ~umask;
  }
  return look;
}

AccessAcl AclOfEntry(int dir, const std::string& name) {
  AccessAcl acl;
  const UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // Unreadable: the mode bits are all that is known of it.
  if (fd) (void)AccessAcl::Read(fd.Get(), acl);
  return acl;
}

bool Dressed::Refused(NotKept what, int err) {
  if (!NotKeptByFileSystem(err)) {
    error = err;
    return false;
  }
  notKept = notKept | what;
  if (notKeptError == 0) notKeptError = err;
  return true;
}

Dressed DressTemp(CopyIo& io, int fd, const std::string& tempPath, const CopyLook& look, const ReplacedLook* old) {
  Dressed d;
  mode_t mode = look.newMode;
  mode_t own = look.ownMode;
  const AccessAcl* acl = &look.acl;
  if (old) {
    // The replaced file keeps its owner and permissions where this process may give them.
    mode = old->st.st_mode & 0777;
    acl = &old->acl;
    own = acl->Empty() ? mode : (mode & (S_IRWXU | S_IRWXO)) | (acl->OwnBits() & S_IRWXG);
    if ((old->st.st_uid != ::geteuid() || old->st.st_gid != ::getegid()) &&
        io.Fchown(fd, old->st.st_uid, old->st.st_gid) != 0) {
      // Not the owner's to give: the file stays this process's, with the old permissions.
      // The administrator's change of owner refused is the file system's.
      const int e = errno;
      if ((e != EPERM || ::geteuid() == 0) && NotKeptByFileSystem(e)) (void)d.Refused(NotKept::Owner, e);
    }
  }
  // With an ACL the file is first given no more than the ACL's own entries allow; the
  // ACL then shows its mask in the mode's group bits, which the mode narrows as for a
  // file without one. A file system that keeps no ACL leaves the first mode.
  if (io.Fchmod(fd, own) != 0 && !d.Refused(NotKept::Mode, errno)) return d;
  if (!acl->Empty()) {
    if (io.SetAcl(fd, *acl) != 0) {
      if (!d.Refused(NotKept::Acl, errno)) return d;
    } else if (io.Fchmod(fd, mode) != 0 && !d.Refused(NotKept::Mode, errno)) {
      return d;
    }
  }
  if (look.hasTime && io.Futimens(fd, look.times) != 0 && !d.Refused(NotKept::Time, errno)) return d;
  // After the time: clearing the archive bit records the file's state as it now is.
  // A new file with the plain attributes (archive only, writable) carries nothing to set.
  // The stored bits are kept where the file system can keep them; one that cannot still
  // holds the copy.
  if (look.attrs != faArchive || (mode & S_IWUSR) == 0) (void)SetDosAttributes(tempPath, look.attrs);
  return d;
}

}  // namespace kv
