#pragma once
// The look of folders a copy makes where they mirror folders of its source: a folder made
// gets the permission bits of the source folder it stands for (less the umask, with read,
// write and search for the owner, who fills it), its access ACL where it has one (made
// first with no more than the ACL's own entries allow, so that a file system that keeps
// no ACL never shows the mask as the group's bits) and its default ACL.
//
// Which source folder a made folder stands for is read from the end of the two paths: as
// long as the names agree, the folder at the same depth from the end; the root of the
// made folder's tree stands for the source folder at its depth whatever its name (a
// version folder "ver/ssh" for a source root ".ssh"). Every other folder made gets 0777
// less the umask.
//
// Asked only for a folder that is made (platform/BeneathRoot.h's FolderMaker), and only
// as far up as a made folder lies: a folder made below folders that are there costs one
// look at its own source folder.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/walk/CopyOutcome.h"
#include "engine/walk/FastCopy.h"
#include "platform/BeneathRoot.h"
#include "platform/FileAcl.h"
#include "platform/UniqueFd.h"

namespace kv {

// The source folders that folders made one after the other mirror, as a copy goes down a
// tree: each opened by its name below the one opened before where it is that folder's
// subfolder, so a chain of N levels costs N opens of one name, not N of a whole path.
class SourceFolders {
 public:
  // The folder opened for reading (the descriptor stays the cache's until the next call
  // or Clear), or -1 with errno.
  int Open(const std::string& path);
  // No folder kept open (the pass's copies are final).
  void Clear();

 private:
  std::string path_;
  UniqueFd fd_;
};

class MirroredFolders final : public FolderMaker {
 public:
  // folder: the folder opened or made; like: the source folder it mirrors; tree: the
  // root of folder's tree (empty: none); sources: where the source folders are opened
  // (nullptr: each by its path).
  MirroredFolders(CopyIo& io, std::string_view folder, std::string_view like, std::string_view tree,
                  SourceFolders* sources = nullptr);

  mode_t ModeOf(std::size_t below) override;
  void Made(std::size_t below, int fd) override;

  // What the made folders' file systems did not keep, with the first error.
  NotKept notKept() const { return notKept_; }
  int notKeptError() const { return notKeptError_; }

 private:
  // The source folder of a level (below), empty where none stands for it.
  std::string_view SourceOf(std::size_t below);
  struct SourceLook {
    bool known = false;
    std::size_t below = 0;
    mode_t mode = 0;  // its bits, with all of them for the owner
    AccessAcl acl;
    std::string defaultAcl;
  };
  void Refused(NotKept what, int err);

  CopyIo& io_;
  SourceFolders* sources_;
  std::string folder_, like_, tree_;
  // The source folders found so far from the end, as lengths of like_, and where the
  // two paths stand at the next level up.
  std::vector<std::size_t> likeEnds_;
  std::size_t folderAt_ = 0, likeAt_ = 0;
  bool ended_ = false;
  SourceLook look_;
  NotKept notKept_ = NotKept::None;
  int notKeptError_ = 0;
};

// A folder made by other means (the job's target root) given the look of the source
// folder it mirrors, while it is still empty. What its file system did not keep.
NotKept DressLikeSource(const std::string& made, const std::string& source);

}  // namespace kv
