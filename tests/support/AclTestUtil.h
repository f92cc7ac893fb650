#pragma once
// ACLs of test files through libacl: set from their short text, read back as text with
// numeric ids, and the look of a file (its mode and ACLs) for comparisons.
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>

#include <string>

namespace kv::test {

// Sets the access (or default) ACL of a path from its text ("u::rw,u:12345:r,g::-,m::r,o::-");
// false when the file system keeps none.
inline bool SetAclText(const std::string& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
  acl_t a = acl_from_text(text);
  if (!a) return false;
  const bool ok = acl_set_file(path.c_str(), type, a) == 0;
  acl_free(a);
  return ok;
}

// The access ACL where it says more than the mode bits, or the default ACL, as
// "user::rw-,user:12345:r--,group::---,mask::r--,other::---"; "" for none.
inline std::string AclText(const std::string& path, acl_type_t type = ACL_TYPE_ACCESS) {
  acl_t a = acl_get_file(path.c_str(), type);
  if (!a) return {};
  std::string out;
  if (type == ACL_TYPE_DEFAULT ? acl_entries(a) > 0 : acl_equiv_mode(a, nullptr) != 0) {
    if (char* t = acl_to_any_text(a, nullptr, ',', TEXT_NUMERIC_IDS)) {
      out = t;
      acl_free(t);
    }
  }
  acl_free(a);
  return out;
}

// Whether new files in the folder keep ACLs.
inline bool KeepsAcls(const std::string& folder) {
  const std::string probe = folder + "/.acl-probe";
  if (::mkdir(probe.c_str(), 0700) != 0) return false;
  const bool kept = SetAclText(probe, "u::rwx,u:12345:r,g::-,m::r,o::-");
  ::rmdir(probe.c_str());
  return kept;
}

// A file's or folder's mode bits and ACLs, as one text for a comparison.
inline std::string LookOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "missing";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  std::string look = mode;
  if (const std::string a = AclText(path); !a.empty()) look += " " + a;
  if (S_ISDIR(st.st_mode))
    if (const std::string d = AclText(path, ACL_TYPE_DEFAULT); !d.empty()) look += " default " + d;
  return look;
}

}  // namespace kv::test
