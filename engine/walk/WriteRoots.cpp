#include "engine/walk/WriteRoots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/FileHelpers.h"
#include "platform/FileIo.h"

namespace kv {

namespace {

constexpr std::size_t kKeptFolders = 6;

std::string Normal(std::string_view path) {
  std::string p = ExcludeTrailingPathDelimiter(path);
  return p.empty() && !path.empty() ? std::string("/") : p;
}

bool AtOrBelow(const std::string& folder, const std::string& root) {
  if (folder == root) return true;
  const std::size_t n = root == "/" ? 0 : root.size();
  return folder.size() > n + 1 && folder.compare(0, n, root) == 0 && folder[n] == '/';
}

// The part of folder below root; false when folder is not root or below it.
bool Below(const std::string& folder, const std::string& root, std::string& rel) {
  if (!AtOrBelow(folder, root)) return false;
  const std::size_t n = root == "/" ? 0 : root.size();
  rel = folder == root ? std::string() : folder.substr(n + 1);
  return true;
}

// The number of folder names in a relative path.
std::size_t StepCount(const std::string& rel) {
  if (rel.empty()) return 0;
  std::size_t n = 1;
  for (char c : rel) n += c == '/' ? 1 : 0;
  return n;
}

}  // namespace

std::string FolderRefusalText(const Status& s, const std::string& folder) {
  if (const Status tooLong = CheckPathLength(folder); !tooLong) return tooLong.text;
  if (s.code == ELOOP) return "Verknüpfung im Pfad wird nicht verfolgt: " + folder;
  if (s.code == EXDEV) return "Pfad außerhalb der Ordner des Laufs: " + folder;
  return Status::FromErrno(s.code, folder).text;
}

void WriteRoots::Set(const std::vector<std::string>& roots) {
  kept_.clear();
  roots_.clear();
  for (const std::string& r : roots) Add(r);
}

void WriteRoots::Add(const std::string& root) {
  if (root.empty()) return;
  const std::string n = Normal(root);
  for (const Root& have : roots_)
    if (have.path == n) return;
  roots_.push_back(Root{n, UniqueFd()});
}

void WriteRoots::Forget() {
  kept_.remove_if([](const Entry& e) { return e.pins == 0; });
}

std::size_t WriteRoots::HeldFolders() const {
  std::size_t n = 0;
  for (const Entry& e : kept_) n += e.pins > 0 ? 1 : 0;
  return n;
}

Result<int> WriteRoots::RootFd(Root& root, MissingFolders missing, FolderMaker* maker, std::size_t below) {
  if (root.fd) return root.fd.Get();
  // The root itself is the user's choice: a link there is followed, as it always was.
  UniqueFd fd(::open(root.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd && errno == ENOENT && missing == MissingFolders::Make) {
    // The folders above it mirror nothing; the root is made as a folder of its tree.
    const std::string parent = ExtractFileDir(root.path);
    if (!parent.empty() && !ForceDirsW(parent)) return Status::FromErrno(errno ? errno : ENOENT, parent);
    const bool made = ::mkdir(root.path.c_str(), maker ? maker->ModeOf(below) & 07777 : 0777) == 0;
    if (!made && errno != EEXIST) return Status::FromErrno(errno, root.path);
    fd.Reset(::open(root.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd && made && maker) maker->Made(below, fd.Get());
  }
  if (!fd) return Status::FromErrno(errno, root.path);
  root.fd = std::move(fd);
  return root.fd.Get();
}

WriteRoots::Root* WriteRoots::RootOf(const std::string& folder, std::string& rel) {
  Root* best = nullptr;
  for (Root& r : roots_) {
    std::string part;
    if (Below(folder, r.path, part) && (!best || r.path.size() > best->path.size())) {
      best = &r;
      rel = std::move(part);
    }
  }
  return best;
}

std::string WriteRoots::TreeOf(const std::string& folderPath) const {
  const std::string folder = Normal(folderPath);
  if (roots_.empty()) return folder;
  const Root* best = nullptr;
  for (const Root& r : roots_)
    if (AtOrBelow(folder, r.path) && (!best || r.path.size() > best->path.size())) best = &r;
  return best ? best->path : std::string();
}

int WriteRoots::RemoveRoot(CopyIo& io, const std::string& folderPath) {
  const std::string folder = Normal(folderPath);
  for (Root& r : roots_) {
    if (r.path != folder) continue;
    const std::string name = ExtractFileName(folder);
    if (name.empty()) return EXDEV;
    Result<int> fd = RootFd(r, MissingFolders::Fail);
    if (!fd) return fd.status().code;
    // Its name in the folder above, which is no folder of the run: only to remove the
    // root's own entry there, and only while that entry is the root that was opened.
    const UniqueFd parent(::open(ExtractFileDir(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) return errno;
    struct stat there {}, opened {};
    if (::fstatat(parent.Get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (::fstat(*fd, &opened) != 0) return errno;
    if (!S_ISDIR(there.st_mode) || there.st_dev != opened.st_dev || there.st_ino != opened.st_ino) return EXDEV;
    if (io.Unlink(parent.Get(), name, AT_REMOVEDIR) != 0) return errno;
    r.fd.Reset();  // made anew should a later write need it
    kept_.remove_if([&](const Entry& e) { return e.pins == 0 && AtOrBelow(e.folder, r.path); });
    return 0;
  }
  return EXDEV;
}

FolderLease WriteRoots::Keep(std::string folder, UniqueFd fd) {
  kept_.push_front(Entry{std::move(folder), std::move(fd), 0});
  FolderLease lease(&kept_.front().pins, kept_.front().fd.Get());
  // The oldest folders no lease holds make room.
  std::size_t n = kept_.size();
  for (auto it = std::prev(kept_.end()); n > kKeptFolders && it != kept_.begin();) {
    auto here = it--;
    if (here->pins == 0) {
      kept_.erase(here);
      --n;
    }
  }
  return lease;
}

Result<FolderLease> WriteRoots::Open(CopyIo& io, const std::string& folderPath, MissingFolders missing, int* made,
                                     FolderMaker* maker) {
  if (const Status s = CheckPathLength(folderPath); !s) return s;
  const std::string folder = Normal(folderPath.empty() ? std::string_view(".") : std::string_view(folderPath));
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->folder != folder) continue;
    if (it != kept_.begin()) kept_.splice(kept_.begin(), kept_, it);
    return FolderLease(&kept_.front().pins, kept_.front().fd.Get());
  }
  if (roots_.empty()) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd && errno == ENOENT && missing == MissingFolders::Make) {
      if (ForceDirsW(folder) && made) ++*made;
      fd.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!fd) return Status::FromErrno(errno, folder);
    return Keep(folder, std::move(fd));
  }
  std::string rel;
  Root* best = RootOf(folder, rel);
  if (!best) return Status::Error(EXDEV, FolderRefusalText(Status{EXDEV, {}}, folder));
  // The nearest kept folder on the way, at or below the root: the rest of the way below
  // it. It was opened below the root without a link as well. Should it be gone, the way
  // is taken from the root.
  const Entry* near = nullptr;
  for (const Entry& e : kept_) {
    if (near && e.folder.size() <= near->folder.size()) continue;
    if (e.folder != folder && AtOrBelow(folder, e.folder) && AtOrBelow(e.folder, best->path)) near = &e;
  }
  if (near) {
    std::string part;
    (void)Below(folder, near->folder, part);
    Result<UniqueFd> fd = io.OpenFolder(near->fd.Get(), part, missing, made, maker);
    if (fd) return Keep(folder, std::move(*fd));
  }
  Result<int> root = RootFd(*best, missing, maker, StepCount(rel));
  if (!root) return root.status();
  Result<UniqueFd> fd = io.OpenFolder(*root, rel, missing, made, maker);
  if (!fd) return Status::Error(fd.status().code, FolderRefusalText(fd.status(), folder));
  return Keep(folder, std::move(*fd));
}

}  // namespace kv
