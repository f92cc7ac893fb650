/*
 * Writes a protocol list in the encoding its file already has, at once or staged in a batch, and
 * provides the check and the lock that go around a save. Both ways of saving get their bytes from
 * one function, which reads the existing file at the moment of the call. Neither of them probes or
 * locks by itself, so a caller that needs this does it beforehand.
 */
#include "tasks/protocol/ProtocolFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

FileCoding ExistingFileCoding(const std::string& path) {
  if (!FileExists(path)) return FileCoding::None;  // a FIFO or device is never opened
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return FileCoding::None;
  // compare stops at the end of the bytes, so a file shorter than the mark is simply unequal.
  if (bytes.compare(0, kBom.size(), kBom) == 0) return FileCoding::Utf8Bom;
  const bool high = std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  // Pure ASCII has no high byte and counts as Ansi. A lone E4 byte is not valid UTF-8 and gives
  // Ansi too, while the pair C3 A4 gives Utf8.
  return high && IsValidUtf8(bytes) ? FileCoding::Utf8 : FileCoding::Ansi;
}

namespace {

// The bytes a save of the list to path writes (the file's own encoding, else ANSI).
std::string ProtocolFileBytes(const StringList& list, const std::string& path) {
  const std::string text = list.Text();
  switch (ExistingFileCoding(path)) {
    case FileCoding::Utf8Bom: return std::string(kBom) + text;
    case FileCoding::Utf8: return text;
    case FileCoding::None:
    case FileCoding::Ansi: break;
  }
  return EncodeTextFile(text);
}

}  // namespace

Status SaveProtocolFile(const StringList& list, const std::string& path) {
  return WriteFileAtomic(path, ProtocolFileBytes(list, path), Durability::FileFlushed);
}

Status StageProtocolFile(FileBatch& batch, const StringList& list, const std::string& path) {
  return batch.Stage(path, ProtocolFileBytes(list, path));
}

Status ProbeProtocolFile(const std::string& path) {
  std::string dir = ExtractFileDir(path);
  if (dir.empty()) dir = ".";
  if (PathExists(path)) {
    if (DirectoryExists(path)) return Status::FromErrno(EISDIR, path);
    // Only a regular file is read and replaced (reading a FIFO would block the run).
    if (!FileExists(path)) return Status::FromErrno(EINVAL, path);
    if (::access(path.c_str(), W_OK) != 0) return Status::FromErrno(errno, path);
  }
  std::string tmpl = JoinPath(dir, ".kvprobe-XXXXXX");
  std::vector<char> name(tmpl.begin(), tmpl.end());
  // mkostemp writes the final name into this buffer, so it must be writable and end with a null;
  // unlink later needs that name.
  name.push_back('\0');
  UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) return Status::FromErrno(errno, dir);
  ssize_t n = 0;
  do {
    n = ::write(fd.Get(), "\n", 1);
  } while (n < 0 && errno == EINTR);
  // A write that returns 0 sets no errno, so it is reported as a full disk. The code is taken here
  // because closing and unlinking may change errno.
  const int e = n == 1 ? 0 : (n < 0 ? errno : ENOSPC);
  fd.Reset();
  ::unlink(name.data());
  if (e != 0) return Status::FromErrno(e, dir);
  return Status::Ok();
}

FolderLock::FolderLock(const std::string& folder) {
  fd_.Reset(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_) return;
  // A save is short; another process holding the folder longer than this has hung.
  for (int i = 0; i < 50; ++i) {
    // The call does not block; 50 tries with 100 ms between them bound the wait to about five
    // seconds.
    if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    // Only a lock held elsewhere or a signal is worth another try; after any other error held_
    // stays false.
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

FolderLock::~FolderLock() {
  if (held_) ::flock(fd_.Get(), LOCK_UN);
}

}  // namespace kv
