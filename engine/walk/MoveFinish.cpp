// The rest of a move that a kill cut short: the source whose target is already its copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/walk/Copier.h"
#include "engine/walk/TempCopy.h"
#include "platform/FileIo.h"

namespace kv {

namespace {

// Reads up to n bytes at off, as many as there are; -1 with errno on failure.
ssize_t ReadFully(CopyIo& io, int fd, char* buf, std::size_t n, std::int64_t off) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = io.Pread(fd, buf + got, n - got, off + static_cast<std::int64_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

CopyOutcome Copier::RemoveSourceOfEqualTarget(const std::string& source, const std::string& target) {
  Result<FolderLease> from = roots_.Open(*io_, ExtractFileDir(source), MissingFolders::Fail);
  if (!from) return CopyOutcome::Failure(CopyStage::Folder, 0, from.status().text);
  const std::string srcName = ExtractFileName(source);
  constexpr int kRead = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // A link to a file is moved as the file it leads to (MoveFile): the open follows it,
  // that file is compared, and the link goes.
  const UniqueFd src(::openat(from->Fd(), srcName.c_str(), kRead));
  if (!src) return CopyOutcome::Failure(CopyStage::Source, errno);
  Result<FolderLease> to = roots_.Open(*io_, ExtractFileDir(target), MissingFolders::Fail);
  if (!to) return CopyOutcome::Of(CopyResult::Kept);  // no target folder: nothing was copied
  const UniqueFd tgt(::openat(to->Fd(), ExtractFileName(target).c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!tgt) return CopyOutcome::Of(CopyResult::Kept);
  struct stat before {}, other {};
  if (::fstat(src.Get(), &before) != 0 || ::fstat(tgt.Get(), &other) != 0)
    return CopyOutcome::Failure(CopyStage::Source, errno);
  // Two names of one file are no copy: removing one would be no move.
  if (!S_ISREG(before.st_mode) || !S_ISREG(other.st_mode) || before.st_size != other.st_size ||
      SameFile(before, other))
    return CopyOutcome::Of(CopyResult::Kept);
  constexpr std::size_t kChunk = 1 << 18;
  std::unique_ptr<char[]> a(new char[kChunk]), b(new char[kChunk]);
  for (std::int64_t off = 0; off < before.st_size;) {
    const ssize_t n = ReadFully(*io_, src.Get(), a.get(), kChunk, off);
    const ssize_t m = n < 0 ? -1 : ReadFully(*io_, tgt.Get(), b.get(), kChunk, off);
    if (n < 0 || m < 0) return CopyOutcome::Failure(CopyStage::Bytes, errno);
    if (n != m || n == 0 || std::memcmp(a.get(), b.get(), static_cast<std::size_t>(n)) != 0)
      return CopyOutcome::Of(CopyResult::Kept);
    off += n;
  }
  // The source goes only once its copy is on the disk and the source is still the one
  // compared.
  if (io_->Fsync(tgt.Get()) != 0) return CopyOutcome::Failure(CopyStage::Finish, errno);
  struct stat after {};
  if (::fstat(src.Get(), &after) != 0 || !SameContentState(before, after)) return CopyOutcome::Of(CopyResult::Kept);
  if (io_->Unlink(from->Fd(), srcName, 0) != 0) return CopyOutcome::Failure(CopyStage::Remove, errno);
  return CopyOutcome::Done();
}

}  // namespace kv
