#include "platform/JobFolders.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>
#include <mutex>
#include <utility>

#include "platform/FileIo.h"
#include "platform/MountTable.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

// The host of a network path and what follows it (from the separator after the host
// on); false for other paths and when no separator follows the host.
bool SplitNetworkPath(std::string_view path, std::string_view& host, std::string_view& after) {
  std::string_view rest;
  if (AnsiStartsText("smb://", path)) {
    rest = path.substr(6);
  } else if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
    rest = path.substr(2);
    // The long form: //?/UNC/host/...
    if (rest.size() >= 6 && rest[0] == '?' && IsSep(rest[1]) && AnsiStartsText("UNC", rest.substr(2)) &&
        IsSep(rest[5])) {
      rest = rest.substr(6);
    }
  } else {
    return false;
  }
  std::size_t end = 0;
  while (end < rest.size() && !IsSep(rest[end])) ++end;
  if (end == rest.size()) return false;
  host = rest.substr(0, end);
  if (std::size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  after = rest.substr(end);
  return true;
}

// "X:" alone or followed by a separator.
bool IsDriveText(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0])) &&
         (text.size() == 2 || IsSep(text[2]));
}

std::string WithSlashes(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// The rest of a path below a prefix of whole folders ("" for the prefix itself); false
// when the path does not lie below it. Both use "/" and have no trailing "/".
bool Below(const std::string& path, const std::string& prefix, std::string& rest) {
  if (prefix.empty()) {
    rest = path;
    return true;
  }
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  if (path.size() > prefix.size() && path[prefix.size()] != '/') return false;
  rest = path.substr(prefix.size());
  return true;
}

std::string CollapseSlashes(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out.push_back(c);
  return out;
}

std::string TrimSlashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

struct ShareKey {
  std::string host, share;  // lower case
  bool operator<(const ShareKey& o) const { return std::tie(host, share) < std::tie(o.host, o.share); }
};

ShareKey KeyOf(std::string_view host, std::string_view share) {
  return {AnsiLowerCase(std::string(host)), AnsiLowerCase(std::string(share))};
}

struct Registry {
  std::mutex mutex;
  std::map<ShareKey, std::string> logins;
  std::function<std::string()> driveLinks;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

// A mount of a share: where it is mounted and which folder of the share it shows
// ("" for the share itself, else "/dir" of a mount of //host/share/dir).
struct ShareMount {
  std::string mountPoint;
  std::string shows;
};

// The mount that holds the folder rest of the share: the login's mount when the mount
// table still lists it, else the mount of the deepest folder of the share that holds
// rest (of two mounts of one folder the first the table lists).
ShareMount FindShareMount(std::string_view host, std::string_view share, const std::string& rest) {
  std::string login;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.logins.find(KeyOf(host, share));
    if (it != r.logins.end()) login = TrimSlashes(it->second);
  }
  ShareMount best;
  bool found = false, bestIsLogin = false;
  for (const MountRecord& m : ParseMountTable(MountTableText())) {
    std::string_view mHost, mAfter;
    if (!SplitNetworkPath(m.source, mHost, mAfter)) continue;
    std::string mRest;
    const std::string mShare = NetworkPathShare(m.source, &mRest);
    if (!AnsiSameText(std::string(mHost), std::string(host)) || !AnsiSameText(mShare, std::string(share))) continue;
    // What of the share the mount shows: the folder of its source, then its root.
    std::string shows = TrimSlashes(CollapseSlashes(WithSlashes(mRest)));
    if (m.root != "/") shows += TrimSlashes(m.root);
    std::string below;
    if (!Below(rest, shows, below)) continue;
    const std::string mountPoint = TrimSlashes(m.mountPoint);
    const bool isLogin = !login.empty() && mountPoint == login;
    if (found && bestIsLogin && !isLogin) continue;
    if (found && isLogin == bestIsLogin && shows.size() <= best.shows.size()) continue;
    best = {mountPoint, shows};
    found = true;
    bestIsLogin = isLogin;
  }
  return best;
}

std::string DriveLinkFolder() {
  std::function<std::string()> source;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    source = r.driveLinks;
  }
  return source ? source() : std::string();
}

}  // namespace

bool IsNetworkPath(std::string_view path) {
  return (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) || AnsiStartsText("smb://", path);
}

std::string NetworkPathHost(std::string_view path) {
  std::string_view host, after;
  return SplitNetworkPath(path, host, after) ? std::string(host) : std::string();
}

std::string NetworkPathShare(std::string_view path, std::string* rest) {
  std::string_view host, after;
  if (rest) rest->clear();
  if (!SplitNetworkPath(path, host, after) || host.empty()) return {};
  while (!after.empty() && IsSep(after.front())) after.remove_prefix(1);
  std::size_t end = 0;
  while (end < after.size() && !IsSep(after[end])) ++end;
  if (rest && end > 0) *rest = std::string(after.substr(end));
  return std::string(after.substr(0, end));
}

LocalFolder ResolveJobFolder(std::string_view text) {
  LocalFolder out;
  out.path = std::string(text);
  if (text.find('\\') != std::string_view::npos) out.separator = '\\';
  if (IsNetworkPath(text)) {
    std::string rest;
    const std::string host = NetworkPathHost(text);
    const std::string share = NetworkPathShare(text, &rest);
    if (host.empty() || share.empty()) return out;
    const std::string below = CollapseSlashes(WithSlashes(rest));
    const ShareMount mount = FindShareMount(host, share, TrimSlashes(below));
    if (mount.mountPoint.empty()) return out;
    out.place = mount.mountPoint;
    out.path = out.place + below.substr(mount.shows.size());
    // The user's text of the share, and of the folder the mount shows in the same style.
    out.named = std::string(text.substr(0, text.size() - rest.size()));
    std::string shows = mount.shows;
    if (out.separator == '\\') std::replace(shows.begin(), shows.end(), '/', '\\');
    out.named += shows;
    return out;
  }
  if (!IsDriveText(text)) return out;
  const std::string links = DriveLinkFolder();
  if (links.empty()) return out;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  const std::string link = links + "/" + std::string(1, letter);
  char buf[PATH_MAX];
  if (!::realpath(link.c_str(), buf)) return out;  // no such drive (or its folder is gone)
  out.place = buf;
  out.path = CollapseSlashes(out.place + WithSlashes(text.substr(2)));
  out.named = std::string(text.substr(0, 2));
  return out;
}

UserFolder ResolveUserFolder(std::string_view text, std::string_view base) {
  UserFolder out;
  if (NamesShareOrDrive(text)) {
    out.local = ResolveJobFolder(text);
    if (out.local.Resolved()) return out;
    if (IsDriveText(text)) out.error = FolderError::DriveNotLinked;
    else if (NetworkPathShare(text).empty()) out.error = FolderError::NoShare;
    else out.error = FolderError::ShareNotMounted;
    return out;
  }
  out.local.path = std::string(text);
  if (text.empty()) return out;
  if (text.front() == '/') {
    out.local.path = CollapseSlashes(out.local.path);
    return out;
  }
  std::string from(base);
  if (from.empty()) {
    char cwd[PATH_MAX];
    from = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
  }
  out.local.path = ExpandFileName(JoinPath(from, text));
  if (text.back() == '/' && out.local.path.back() != '/') out.local.path.push_back('/');
  return out;
}

std::string LocalPathOf(std::string_view text) { return ResolveUserFolder(text).path(); }

bool IsAbsoluteFolderText(std::string_view text) {
  return (!text.empty() && text.front() == '/') || NamesShareOrDrive(text);
}

bool NamesShareOrDrive(std::string_view text) { return IsNetworkPath(text) || IsDriveText(text); }

void NoteShareMount(std::string_view host, std::string_view share, const std::string& mountPoint) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.logins[KeyOf(host, share)] = mountPoint;
}

void ForgetShareMount(std::string_view host, std::string_view share) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.logins.erase(KeyOf(host, share));
}

void SetDriveLinkFolderSource(std::function<std::string()> source) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.driveLinks = std::move(source);
}

}  // namespace kv
