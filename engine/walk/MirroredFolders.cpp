#include "engine/walk/MirroredFolders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/FileIo.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

// The last folder's bits of a mode and an ACL: the ACL's own entries for the group's.
mode_t FirstMode(mode_t mode, const AccessAcl& acl) {
  return acl.Empty() ? mode : (mode & ~S_IRWXG) | (acl.OwnBits() & S_IRWXG);
}

}  // namespace

int SourceFolders::Open(const std::string& path) {
  const std::size_t n = path_.size();
  if (fd_ && path == path_) return fd_.Get();
  int fd = -1;
  if (fd_ && path.size() > n + 1 && path.compare(0, n, path_) == 0 && path[n] == '/' &&
      path.find('/', n + 1) == std::string::npos) {
    fd = ::openat(fd_.Get(), path.c_str() + n + 1, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  const int err = errno;
  fd_.Reset(fd);
  path_ = fd >= 0 ? path : std::string();
  errno = err;
  return fd;
}

void SourceFolders::Clear() {
  fd_.Reset();
  path_.clear();
}

MirroredFolders::MirroredFolders(CopyIo& io, std::string_view folder, std::string_view like, std::string_view tree,
                                 SourceFolders* sources)
    : io_(io),
      sources_(sources),
      folder_(ExcludeTrailingPathDelimiter(folder)),
      like_(ExcludeTrailingPathDelimiter(like)),
      tree_(ExcludeTrailingPathDelimiter(tree)),
      folderAt_(folder_.size()),
      likeAt_(like_.size()) {}

std::string_view MirroredFolders::SourceOf(std::size_t below) {
  // One level up at a time, and only as far as asked.
  while (likeEnds_.size() <= below && !ended_) {
    const std::string_view f(folder_.data(), folderAt_);
    const std::string_view l(like_.data(), likeAt_);
    const std::size_t fs = f.rfind('/');
    const std::size_t ls = l.rfind('/');
    if (f == "/" || l == "/" || fs == std::string_view::npos || ls == std::string_view::npos) {
      ended_ = true;
      break;
    }
    const bool root = !tree_.empty() && f == tree_;
    if (!root && f.substr(fs + 1) != l.substr(ls + 1)) {
      ended_ = true;
      break;
    }
    likeEnds_.push_back(likeAt_);
    if (root) {
      ended_ = true;  // nothing above the root mirrors anything
      break;
    }
    folderAt_ = fs == 0 ? 1 : fs;
    likeAt_ = ls == 0 ? 1 : ls;
  }
  if (below >= likeEnds_.size()) return {};
  return std::string_view(like_.data(), likeEnds_[below]);
}

mode_t MirroredFolders::ModeOf(std::size_t below) {
  look_ = SourceLook{};
  const std::string_view source = SourceOf(below);
  if (source.empty()) return 0777;
  const std::string path(source);
  UniqueFd own;
  if (!sources_) own.Reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int fd = sources_ ? sources_->Open(path) : own.Get();
  struct stat st {};
  // A folder its owner may not read is still looked at for its bits.
  if ((fd >= 0 ? ::fstat(fd, &st) : ::stat(path.c_str(), &st)) != 0 || !S_ISDIR(st.st_mode)) return 0777;
  look_.known = true;
  look_.below = below;
  look_.mode = (st.st_mode & 0777) | S_IRWXU;
  if (fd >= 0) {
    // An ACL that cannot be read may allow the group less than the mode shows.
    if (AccessAcl::Read(fd, look_.acl) != 0) look_.mode &= S_IRWXU;
    if (ReadDefaultAcl(fd, look_.defaultAcl) != 0) look_.defaultAcl.clear();
  }
  return FirstMode(look_.mode, look_.acl);
}

void MirroredFolders::Made(std::size_t below, int fd) {
  if (!look_.known || look_.below != below) return;
  if (!look_.acl.Empty()) {
    // The ACL shows its mask in the mode's group bits; the umask narrows them as it
    // narrows those of a folder without one.
    if (io_.SetAcl(fd, look_.acl) != 0) {
      Refused(NotKept::Acl, errno);
    } else if (io_.Fchmod(fd, look_.mode & ~CurrentUmask()) != 0) {
      Refused(NotKept::Mode, errno);
    }
  }
  if (!look_.defaultAcl.empty() && io_.SetDefaultAcl(fd, look_.defaultAcl) != 0) Refused(NotKept::Acl, errno);
}

void MirroredFolders::Refused(NotKept what, int err) {
  // Not set, for whatever reason: the folder keeps the narrower look it was made with.
  notKept_ = notKept_ | what;
  if (notKeptError_ == 0) notKeptError_ = err;
}

NotKept DressLikeSource(const std::string& made, const std::string& source) {
  const UniqueFd fd(::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0) return NotKept::None;
  // The folder is the root of its tree: it mirrors the source root whatever its name.
  MirroredFolders mirror(SystemCopyIo(), made, source, made);
  // The source's bits less what the new folder lacks (the umask); still empty, so a
  // folder that keeps its first bits shows nothing of the source yet.
  const mode_t want = (st.st_mode & 0777) & mirror.ModeOf(0);
  if (want != (st.st_mode & 0777) && SystemCopyIo().Fchmod(fd.Get(), want) != 0) return NotKept::Mode;
  mirror.Made(0, fd.Get());
  return mirror.notKept();
}

}  // namespace kv
