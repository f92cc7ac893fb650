/*
 * Carries POSIX ACLs from one open descriptor to another. An access ACL goes through libacl into a
 * shared handle, which stays empty unless the ACL says more than the mode bits; OwnBits and
 * WriteTo work from that handle. A folder's default ACL travels as the raw bytes of its extended
 * attribute. Reading where no ACL is kept counts as success with an empty result.
 */
#include "platform/FileAcl.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <vector>

namespace kv {

namespace {

constexpr const char* kAccessName = "system.posix_acl_access";
constexpr const char* kDefaultName = "system.posix_acl_default";

// The file system keeps no ACLs, or the file has none of that kind.
bool NoneThere(int err) { return err == ENODATA || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// An entry whose permissions cannot be read grants nothing, so an error narrows the mode.
mode_t BitsOf(acl_entry_t entry) {
  acl_permset_t perms = nullptr;
  if (acl_get_permset(entry, &perms) != 0) return 0;
  mode_t bits = 0;
  if (acl_get_perm(perms, ACL_READ) == 1) bits |= 4;
  if (acl_get_perm(perms, ACL_WRITE) == 1) bits |= 2;
  if (acl_get_perm(perms, ACL_EXECUTE) == 1) bits |= 1;
  return bits;
}

}  // namespace

int AccessAcl::Read(int fd, AccessAcl& out) {
  // Emptied first, so that a failed read leaves no earlier ACL behind.
  out.acl_.reset();
  // Most files have no ACL: one look at its size says so, without libacl building one
  // from the mode.
  if (::fgetxattr(fd, kAccessName, nullptr, 0) < 0) return NoneThere(errno) ? 0 : errno;
  acl_t acl = acl_get_fd(fd);
  if (!acl) return NoneThere(errno) ? 0 : errno;
  std::shared_ptr<void> owned(acl, [](void* a) { (void)acl_free(a); });
  // Three entries that the mode bits say all of: nothing to carry.
  if (acl_equiv_mode(acl, nullptr) == 0) return 0;
  out.acl_ = std::move(owned);
  return 0;
}

// Named entries and the mask are skipped: user::rw-, group::r--, other::--- give 6<<6 | 4<<3 | 0 =
// 0640, whatever the mask. An empty ACL also gives 0, so check Empty first.
mode_t AccessAcl::OwnBits() const {
  if (!acl_) return 0;
  acl_t acl = static_cast<acl_t>(acl_.get());
  mode_t mode = 0;
  acl_entry_t entry = nullptr;
  for (int r = acl_get_entry(acl, ACL_FIRST_ENTRY, &entry); r == 1; r = acl_get_entry(acl, ACL_NEXT_ENTRY, &entry)) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    if (acl_get_tag_type(entry, &tag) != 0) continue;
    if (tag == ACL_USER_OBJ) mode |= BitsOf(entry) << 6;
    if (tag == ACL_GROUP_OBJ) mode |= BitsOf(entry) << 3;
    if (tag == ACL_OTHER) mode |= BitsOf(entry);
  }
  return mode;
}

int AccessAcl::WriteTo(int fd) const {
  if (!acl_) return 0;
  return acl_set_fd(fd, static_cast<acl_t>(acl_.get())) == 0 ? 0 : errno;
}

int ReadDefaultAcl(int folderFd, std::string& raw) {
  raw.clear();
  for (;;) {
    const ssize_t size = ::fgetxattr(folderFd, kDefaultName, nullptr, 0);
    if (size < 0) return NoneThere(errno) ? 0 : errno;
    std::vector<char> buf(static_cast<std::size_t>(size));
    const ssize_t n = ::fgetxattr(folderFd, kDefaultName, buf.data(), buf.size());
    if (n < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (n < 0) return NoneThere(errno) ? 0 : errno;
    // Takes n, not the buffer's size: the attribute may have shrunk between the calls.
    raw.assign(buf.data(), static_cast<std::size_t>(n));
    return 0;
  }
}

int WriteDefaultAcl(int folderFd, const std::string& raw) {
  // Nothing to give: a default ACL the folder already has stays.
  if (raw.empty()) return 0;
  return ::fsetxattr(folderFd, kDefaultName, raw.data(), raw.size(), 0) == 0 ? 0 : errno;
}

bool NotKeptByFileSystem(int err) {
  return err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP || err == EPERM || err == EINVAL;
}

}  // namespace kv
