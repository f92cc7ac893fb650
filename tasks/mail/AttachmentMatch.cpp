#include "tasks/mail/AttachmentMatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/FileHelpers.h"
#include "platform/FileIo.h"
#include "platform/UniqueDir.h"
#include "platform/UniqueFd.h"

namespace kv {

AttachmentMatch MatchAttachment(const std::string& pathWithMask) {
  AttachmentMatch match{pathWithMask, false, {}};
  const std::string dir = ExtractPathW(pathWithMask);
  const std::string mask = ExtractFileName(pathWithMask);
  if (mask.empty()) return match;  // a folder is no attachment
  UniqueFd dirFd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd) return match;
  // The listing reads its own descriptor; every look at an entry goes through dirFd, so
  // all names are taken in the one folder that was opened.
  UniqueFd listFd(::dup(dirFd.Get()));
  if (!listFd) return match;
  const UniqueDir list(::fdopendir(listFd.Get()));
  if (!list) return match;
  (void)listFd.Release();  // the DIR owns it now and closes it
  while (const dirent* e = ::readdir(list.get())) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !FileMaskMatches(mask, name)) continue;
    struct stat st {};
    if (::fstatat(dirFd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      match.skippedLinks.push_back(dir + name);
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;  // folders, devices and pipes are no attachments
    match.path = dir + name;
    match.found = true;
    break;
  }
  return match;
}

}  // namespace kv
