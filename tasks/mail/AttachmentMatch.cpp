#include "tasks/mail/AttachmentMatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "foundation/FileHelpers.h"
#include "foundation/VisibleValue.h"
#include "platform/BeneathRoot.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/UniqueDir.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The root the folder lies in and the folder relative to it ("" for the root itself).
struct RootedFolder {
  std::string root, relative;
};

RootedFolder RootOf(const std::string& folder, const std::vector<std::string>& roots) {
  const std::string dir = WithoutTrailingSlashes(folder);
  RootedFolder best;
  for (const std::string& r : roots) {
    const std::string root = WithoutTrailingSlashes(r);
    if (root.empty() || root[0] != '/' || root.size() <= best.root.size()) continue;
    if (dir == root) {
      best = {root, ""};
    } else if (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 &&
               (root == "/" || dir[root.size()] == '/')) {
      best = {root, dir.substr(root == "/" ? 1 : root.size() + 1)};
    }
  }
  if (!best.root.empty()) return best;
  if (dir.empty()) return {".", ""};
  if (dir[0] == '/') return {"/", dir.substr(1)};
  return {".", dir};
}

// The first folder on the way from root that is a symbolic link, for the protocol line.
std::string LinkOnTheWay(const RootedFolder& f) {
  std::string path = f.root == "/" ? "" : f.root;
  for (std::size_t pos = 0; pos < f.relative.size();) {
    std::size_t end = f.relative.find('/', pos);
    if (end == std::string::npos) end = f.relative.size();
    path += "/" + f.relative.substr(pos, end - pos);
    pos = end + 1;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return path;
  }
  return {};
}

}  // namespace

AttachmentMatch MatchAttachment(const std::string& pathWithMask, const std::vector<std::string>& roots) {
  AttachmentMatch match{pathWithMask, pathWithMask, false, {}, {}};
  const LocalFolder local = ResolveJobFolder(pathWithMask);
  const std::string dir = ExtractPathW(local.path);
  const std::string mask = ExtractFileName(local.path);
  if (mask.empty()) return match;  // a folder is no attachment
  // The folder as the slot names it, for the lines.
  const std::string named =
      local.Resolved() ? pathWithMask.substr(0, pathWithMask.find_last_of(local.separator == '\\' ? "\\/" : "/") + 1)
                       : dir;
  if (NamesShareOrDrive(local.path)) {
    match.folderRefused = VisibleValue(named) + " : Freigabe oder Laufwerk ist nicht verbunden";
    return match;
  }
  std::vector<std::string> places;
  for (const std::string& r : roots) places.push_back(LocalPathOf(r));
  if (local.Resolved()) places.push_back(local.place);
  const RootedFolder rooted = RootOf(dir, places);
  // The root is opened as the user set it; every folder below it without a link.
  const UniqueFd rootFd(::open(rooted.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!rootFd) return match;
  Result<UniqueFd> folder = OpenFolderBeneath(rootFd.Get(), rooted.relative, MissingFolders::Fail);
  if (!folder) {
    const int err = folder.status().code;
    if (err == ELOOP) {
      const std::string link = LinkOnTheWay(rooted);
      match.folderRefused = VisibleValue(link.empty() ? dir : link) +
                            " ist eine symbolische Verknüpfung; der Ordner der Maske wird nicht geöffnet";
    } else if (err == EXDEV) {
      match.folderRefused = VisibleValue(dir) + " führt aus seinem Ordner heraus (\"..\"); der Ordner der Maske wird nicht geöffnet";
    }
    return match;
  }
  UniqueFd dirFd = std::move(*folder);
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
      match.skippedLinks.push_back(named + name);
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;  // folders, devices and pipes are no attachments
    match.path = dir + name;
    match.shown = named + name;
    match.found = true;
    break;
  }
  return match;
}

}  // namespace kv
