/*
 * Rewrites path texts without looking at the disk. PathWithoutDrive cuts off what PathDrivePrefix
 * finds and, like NormalizePath, squeezes repeated slashes through CollapseSlashes. Backslashes
 * count as separators when a prefix or leading separators are recognised, but only "/" is
 * collapsed.
 */
#include "foundation/PathParts.h"

#include <cctype>

#include "foundation/Identity.h"
#include "platform/ProcessIdentity.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

std::string CollapseSlashes(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out.push_back(c);
  return out;
}

}  // namespace

std::string PathDrivePrefix(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return path.substr(0, 2);
  // Exactly two leading separators start a network prefix; "///x" has none.
  if (path.size() > 2 && IsSep(path[0]) && IsSep(path[1]) && !IsSep(path[2])) {
    std::size_t j = 2;
    while (j < path.size() && !IsSep(path[j])) ++j;
    // Host and share must both be there: "//srv" and "//srv//x" give no prefix, "//srv/share/dir"
    // gives "//srv/share".
    if (j >= path.size()) return {};
    std::size_t e = j + 1;
    while (e < path.size() && !IsSep(path[e])) ++e;
    if (e == j + 1) return {};
    return path.substr(0, e);
  }
  return {};
}

std::string PathWithoutDrive(const std::string& path) {
  std::string folder = path + "/";
  folder.erase(folder.rfind('/') + 1);
  const std::string drive = PathDrivePrefix(path);
  if (!drive.empty()) {
    const std::size_t at = AnsiLowerCase(folder).find(AnsiLowerCase(drive));
    if (at != std::string::npos) folder.erase(at, drive.size());
  }
  // Without its drive "C:data" is left as "data/", so the root slash is put in front: "/data/".
  if (!folder.empty() && folder[0] != '/') folder.insert(0, "/");
  return CollapseSlashes(folder);
}

std::string ComputerPath(const std::string& path) {
  std::string p = path;
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) p.erase(1, 1);
  std::size_t lead = 0;
  while (lead < p.size() && IsSep(p[lead])) ++lead;
  const std::string name = ComputerNameText.empty() ? ComputerName() : ComputerNameText;
  return name + "/" + p.substr(lead);
}

std::string NormalizePath(const std::string& path) {
  // An empty root stays empty: it must never turn into the file-system root.
  if (path.empty()) return {};
  // Too short to hold a doubled slash worth removing: "C:" becomes "C:/", "//" stays.
  if (path.size() <= 2) return path.back() == '/' ? path : path + "/";
  // A share's address keeps its "//" as a share written "//host" does.
  const std::size_t keep = AnsiStartsText("smb://", path) ? 6 : 2;
  std::string out = path.substr(0, keep) + CollapseSlashes(path.substr(keep));
  // The kept two characters can hide a double slash: "a//b" is split into "a/" and "/b", which
  // join as "a//b" again; this makes it "a/b".
  if (out.size() >= 3 && out[1] == '/' && out[2] == '/' && out[0] != '/') out.erase(2, 1);
  if (out.back() != '/') out.push_back('/');
  return out;
}

}  // namespace kv
