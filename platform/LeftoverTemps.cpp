/*
 * Scans the folder of a target file for temporary names belonging to it and collects those whose
 * recorded owner is gone. Removal follows once the scan has ended. Lookups and unlinks go through
 * one folder descriptor, so they stay in the scanned folder even if its path is renamed meanwhile.
 */
#include "platform/LeftoverTemps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/FileIo.h"
#include "platform/FolderEntries.h"
#include "platform/TempOwner.h"
#include "platform/UniqueFd.h"

namespace kv {

void RemoveLeftoverTempFiles(const std::string& path) {
  std::string dir = ExtractFileDir(path);
  if (dir.empty()) dir = ".";
  const UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return;  // the writer reports what is wrong with the folder
  const std::string name = ExtractFileName(path);
  FolderEntries entries(folder.Get());
  std::string_view entry;
  unsigned char type = DT_UNKNOWN;
  std::vector<std::string> gone;
  while (entries.Next(entry, type)) {
    if (!IsTempFileNameFor(entry, name)) continue;
    const std::optional<TempOwner> owner = TempFileNameOwner(entry);
    if (owner && JudgeTempOwner(*owner) == TempOwnerState::Gone) gone.emplace_back(entry);
  }
  for (const std::string& g : gone) {
    // The entry itself is judged, not what it points to, so a symbolic link or folder with a
    // matching name stays.
    struct stat st {};
    if (::fstatat(folder.Get(), g.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      (void)::unlinkat(folder.Get(), g.c_str(), 0);  // a leftover that cannot go stays
  }
}

}  // namespace kv
