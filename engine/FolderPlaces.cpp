#include "engine/FolderPlaces.h"

#include <algorithm>

#include "platform/JobFolders.h"

namespace kv {

std::string FolderPlaces::Local(const std::string& text) {
  const LocalFolder f = ResolveUserFolder(text).local;
  if (!f.Resolved()) return f.path;
  std::string folder = f.place;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The root folder stands for nothing in particular: every path lies below it.
  if (folder == "/") return f.path;
  const auto same = [&](const Place& p) { return p.folder == folder; };
  const auto it = std::find_if(places_.begin(), places_.end(), same);
  if (it == places_.end()) places_.push_back({folder, f.named, f.separator});
  else *it = {folder, f.named, f.separator};  // as the job names it now
  return f.path;
}

std::string FolderPlaces::Shown(const std::string& path) const {
  const Place* best = nullptr;
  for (const Place& p : places_) {
    const bool below = path.compare(0, p.folder.size(), p.folder) == 0 &&
                       (path.size() == p.folder.size() || path[p.folder.size()] == '/');
    if (below && (!best || p.folder.size() > best->folder.size())) best = &p;
  }
  if (!best) return path;
  std::string rest = path.substr(best->folder.size());
  // A share or drive written with backslashes is shown with them.
  if (best->separator == '\\') std::replace(rest.begin(), rest.end(), '/', '\\');
  return best->named + rest;
}

}  // namespace kv
