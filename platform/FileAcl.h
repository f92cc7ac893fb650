#pragma once
// POSIX ACLs of open files and folders (libacl): what a copy reads of its source and gives
// its new file or folder, so that the copy is open to the same people as the source.
//
// With an access ACL beyond the mode bits (named users or groups and a mask) the mode's
// group bits show the mask, not what the owning group may do: a copy that took them as
// its mode without the ACL would be open to the whole group. OwnBits gives what the
// ACL's own entries allow instead.
#include <sys/types.h>

#include <memory>
#include <string>

namespace kv {

class AccessAcl {
 public:
  AccessAcl() = default;
  // The access ACL of an open file or folder when it says more than the mode bits; left
  // empty when it says nothing more or the file system keeps none. errno or 0.
  [[nodiscard]] static int Read(int fd, AccessAcl& out);
  bool Empty() const { return !acl_; }
  // The permission bits of the owner's, the owning group's and the others' own entries
  // (never the mask).
  mode_t OwnBits() const;
  // Gives the ACL to an open file or folder (which changes its mode bits to the ACL's);
  // errno or 0.
  [[nodiscard]] int WriteTo(int fd) const;

 private:
  std::shared_ptr<void> acl_;  // the libacl object, freed with its last copy
};

// The default ACL of an open folder (what new entries in it inherit) as the kernel stores
// it: libacl reads and writes one only by path, and the folders here are open and reached
// by no trusted path. Empty when it has none or the file system keeps none. errno or 0.
[[nodiscard]] int ReadDefaultAcl(int folderFd, std::string& raw);
[[nodiscard]] int WriteDefaultAcl(int folderFd, const std::string& raw);

// Whether an error of setting a mode, an owner, a time or an ACL on a file this process
// made means that the file system does not keep it (ENOSYS, EOPNOTSUPP; EPERM, which the
// owner of a file never gets where it is kept; EINVAL for an ACL it cannot store).
bool NotKeptByFileSystem(int err);

}  // namespace kv
