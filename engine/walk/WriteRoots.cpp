#include "engine/walk/WriteRoots.h"

#include <fcntl.h>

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

// The part of folder below root; false when folder is not root or below it.
bool Below(const std::string& folder, const std::string& root, std::string& rel) {
  if (folder == root) {
    rel.clear();
    return true;
  }
  const std::size_t n = root == "/" ? 0 : root.size();
  if (folder.size() <= n + 1 || folder.compare(0, n, root) != 0 || folder[n] != '/') return false;
  rel = folder.substr(n + 1);
  return true;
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

Result<int> WriteRoots::RootFd(Root& root, MissingFolders missing) {
  if (root.fd) return root.fd.Get();
  // The root itself is the user's choice: a link there is followed, as it always was.
  UniqueFd fd(::open(root.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd && errno == ENOENT && missing == MissingFolders::Make) {
    if (!ForceDirsW(root.path)) return Status::FromErrno(errno ? errno : ENOENT, root.path);
    fd.Reset(::open(root.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (!fd) return Status::FromErrno(errno, root.path);
  root.fd = std::move(fd);
  return root.fd.Get();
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
                                     const std::vector<mode_t>* madeModes) {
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
  Root* best = nullptr;
  std::string rel;
  for (Root& r : roots_) {
    std::string part;
    if (Below(folder, r.path, part) && (!best || r.path.size() > best->path.size())) {
      best = &r;
      rel = std::move(part);
    }
  }
  if (!best) return Status::Error(EXDEV, FolderRefusalText(Status{EXDEV, {}}, folder));
  Result<int> root = RootFd(*best, missing);
  if (!root) return root.status();
  Result<UniqueFd> fd = io.OpenFolder(*root, rel, missing, made, madeModes);
  if (!fd) return Status::Error(fd.status().code, FolderRefusalText(fd.status(), folder));
  return Keep(folder, std::move(*fd));
}

}  // namespace kv
