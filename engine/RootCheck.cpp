/*
 * Decides whether two folder paths overlap by bringing both to one canonical form and then
 * comparing them twice, first as text and then by device and inode. CanonicalRoot resolves what
 * the system can and appends the rest; the helpers split and join paths and climb from a folder to
 * the root. The text test also works for folders that do not exist yet, while the identity test
 * finds one folder reached under two names.
 */
#include "engine/RootCheck.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kv {

namespace {

std::vector<std::string> Parts(const std::string& p) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < p.size()) {
    const std::size_t j = p.find('/', i);
    const std::string part = p.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (!part.empty()) out.push_back(part);
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return out;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// The folders from the path up to the root that exist, with their identities.
struct Identity {
  dev_t dev;
  ino_t ino;
};

// The root itself is looked at too, since the loop ends only after the stat with no parts left.
// Missing folders are skipped, so a path not yet created still yields its existing parents.
std::vector<Identity> ExistingChain(const std::string& canonical) {
  std::vector<Identity> out;
  std::vector<std::string> parts = Parts(canonical);
  for (;;) {
    struct stat st {};
    if (::stat(Join(parts).c_str(), &st) == 0) out.push_back({st.st_dev, st.st_ino});
    if (parts.empty()) break;
    parts.pop_back();
  }
  return out;
}

bool Exists(const std::string& p, Identity& id) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

// Expects canonical paths. The "/" after the prefix keeps "/a/bc" from counting as inside "/a/b";
// the root needs its own case because it already ends in "/".
bool Below(const std::string& inner, const std::string& outer) {
  if (outer == "/") return true;
  return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                            inner[outer.size()] == '/');
}

// inner is outer or lies inside it, by text or by identity of a folder on its way up.
bool Inside(const std::string& inner, const std::string& outer) {
  if (Below(inner, outer)) return true;
  Identity o{};
  if (!Exists(outer, o)) return false;
  for (const Identity& id : ExistingChain(inner))
    if (id.dev == o.dev && id.ino == o.ino) return true;
  return false;
}

}  // namespace

std::string CanonicalRoot(const std::string& path) {
  if (path.empty()) return {};
  std::string abs = path;
  if (abs[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return {};
    abs = std::string(cwd) + "/" + abs;
  }
  std::vector<std::string> parts = Parts(abs);
  // The longest leading part that exists is resolved by the system.
  std::vector<std::string> rest;
  // Takes parts off the end until realpath succeeds. For "/a/new/../b" with only "/a" present,
  // rest holds "b", "..", "new"; read backwards it gives "/a/b".
  while (true) {
    char buf[PATH_MAX];
    if (::realpath(Join(parts).c_str(), buf)) {
      std::vector<std::string> base = Parts(buf);
      for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
        if (*it == ".") continue;
        if (*it == "..") {
          if (!base.empty()) base.pop_back();
          continue;
        }
        base.push_back(*it);
      }
      return Join(base);
    }
    if (parts.empty()) return {};
    rest.push_back(parts.back());
    parts.pop_back();
  }
}

bool RootsOverlap(const std::string& a, const std::string& b) {
  const std::string ca = CanonicalRoot(a);
  const std::string cb = CanonicalRoot(b);
  if (ca.empty() || cb.empty()) return false;
  return Inside(ca, cb) || Inside(cb, ca);
}

bool SameRoot(const std::string& a, const std::string& b) {
  const std::string ca = CanonicalRoot(a);
  const std::string cb = CanonicalRoot(b);
  if (ca.empty() || cb.empty()) return false;
  // Equal text settles it even when neither folder exists; otherwise both must exist to have
  // identities to compare.
  if (ca == cb) return true;
  Identity ia{}, ib{};
  return Exists(ca, ia) && Exists(cb, ib) && ia.dev == ib.dev && ia.ino == ib.ino;
}

}  // namespace kv
