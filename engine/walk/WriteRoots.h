#pragma once
// The trees a pass may change (target, archive, archive 2, version, and the walked tree
// of a move or a deleting pass) and the folders of them the copier works in. A folder is
// opened below its root without following any link (platform/BeneathRoot.h), so a
// folder of the target that is a link to somewhere else is never written through; every
// create, rename and delete then names its entry relative to that open folder.
//
// Open folders are kept (a few, the most recent) so that a file costs no lookup when its
// folder is the previous file's. A folder in use is held by a FolderLease and is not
// closed while the lease lives.
#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "engine/walk/FastCopy.h"
#include "platform/BeneathRoot.h"
#include "platform/Result.h"
#include "platform/UniqueFd.h"

namespace kv {

class WriteRoots;

// A held open folder; move-only. Fd() is valid while the lease lives.
class FolderLease {
 public:
  FolderLease() = default;
  FolderLease(const FolderLease&) = delete;
  FolderLease& operator=(const FolderLease&) = delete;
  FolderLease(FolderLease&& o) noexcept : pins_(o.pins_), fd_(o.fd_) { o.pins_ = nullptr; }
  FolderLease& operator=(FolderLease&& o) noexcept {
    if (this != &o) {
      Drop();
      pins_ = o.pins_;
      fd_ = o.fd_;
      o.pins_ = nullptr;
    }
    return *this;
  }
  ~FolderLease() { Drop(); }
  int Fd() const { return fd_; }
  bool Held() const { return pins_ != nullptr; }

 private:
  friend class WriteRoots;
  FolderLease(int* pins, int fd) : pins_(pins), fd_(fd) { ++*pins_; }
  void Drop() {
    if (pins_) --*pins_;
    pins_ = nullptr;
  }
  int* pins_ = nullptr;
  int fd_ = -1;
};

class WriteRoots {
 public:
  // Without roots every folder is opened by its path as given (the copier used on its
  // own); with roots a folder below none of them is refused. No lease may be held.
  void Set(const std::vector<std::string>& roots);
  // One more root; the kept folders stay.
  void Add(const std::string& root);
  bool Confined() const { return !roots_.empty(); }

  // The folder (path, with or without trailing "/") opened below its root; missing
  // folders are made with MissingFolders::Make (counted in made; the maker as for
  // platform/BeneathRoot.h, asked for the root too when the root is made). Below a kept
  // folder only the rest of the way is opened: a chain of new folders, each made below
  // the one before, costs a step per folder, not its depth. The failure's text names the
  // folder.
  Result<FolderLease> Open(CopyIo& io, const std::string& folder, MissingFolders missing, int* made = nullptr,
                           FolderMaker* maker = nullptr);
  // The root of the tree the folder lies in (the folder itself without roots; empty when
  // it lies in none).
  std::string TreeOf(const std::string& folder) const;
  // Removes a root folder itself where it is empty: the folder that was opened as that
  // root, never another that took its name since. errno or 0 (EXDEV: no root).
  int RemoveRoot(CopyIo& io, const std::string& folder);
  // Drops the kept folders that no lease holds (a folder was removed or replaced).
  void Forget();
  // How many folders leases hold at the moment.
  std::size_t HeldFolders() const;

 private:
  struct Root {
    std::string path;
    UniqueFd fd;
  };
  struct Entry {
    std::string folder;
    UniqueFd fd;
    int pins = 0;
  };
  // The root open; made where missing (below: how many folders of the path follow it).
  Result<int> RootFd(Root& root, MissingFolders missing, FolderMaker* maker = nullptr, std::size_t below = 0);
  // The root the folder lies below (the longest), with the part of the path below it.
  Root* RootOf(const std::string& folder, std::string& rel);
  FolderLease Keep(std::string folder, UniqueFd fd);

  std::vector<Root> roots_;
  std::list<Entry> kept_;  // most recent first; stable, so leases keep their counters
};

// "<folder>" with the reason a folder of the run's trees could not be reached: a link
// that is not followed, a path outside the roots, or the system's error.
std::string FolderRefusalText(const Status& s, const std::string& folder);

}  // namespace kv
