#include "foundation/FileHelpers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/DosAttributes.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"
#include "platform/Status.h"
#include "platform/Text.h"
#include "platform/UniqueDir.h"

namespace kv {

bool NulTarget = false;

namespace {

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::size_t Utf8SeqLen(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

// Wildcard match with backtracking over the last "*"; "?" takes one character. With
// `wild`, only the mask's characters it marks act as wildcards.
bool WildMatch(const std::string& m, const std::string& n, const std::vector<bool>* wild = nullptr) {
  const auto is = [&](std::size_t i, char c) { return m[i] == c && (!wild || (*wild)[i]); };
  std::size_t mi = 0, ni = 0, starM = std::string::npos, starN = 0;
  while (ni < n.size()) {
    if (mi < m.size() && is(mi, '*')) {
      starM = mi++;
      starN = ni;
    } else if (mi < m.size() && is(mi, '?')) {
      ++mi;
      ni += Utf8SeqLen(static_cast<unsigned char>(n[ni]));
    } else if (mi < m.size() && m[mi] == n[ni]) {
      ++mi;
      ++ni;
    } else if (starM != std::string::npos) {
      mi = starM + 1;
      starN += Utf8SeqLen(static_cast<unsigned char>(n[starN]));
      ni = starN;
    } else {
      return false;
    }
  }
  if (ni > n.size()) return false;
  while (mi < m.size() && is(mi, '*')) ++mi;
  return mi == m.size();
}

// Calls fn(name, isFolder) for every entry of the folder except "." and ".."; stops
// when fn answers false. False when the folder cannot be listed.
template <typename Fn>
bool ForEachEntry(const std::string& folder, Fn&& fn) {
  const std::string dir = folder.empty() ? "." : folder;
  const UniqueDir d(::opendir(dir.c_str()));
  if (!d) return false;
  while (dirent* e = ::readdir(d.get())) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st {};
      isFolder = ::stat(JoinPath(dir, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (!fn(name, isFolder)) break;
  }
  return true;
}

}  // namespace

bool FileMaskMatches(const std::string& mask, const std::string& name) {
  if (mask == "*" || mask == "*.*") return true;
  return WildMatch(AnsiLowerCase(mask), AnsiLowerCase(name));
}

bool FileMaskMatchesAt(const std::string& mask, const std::vector<bool>& wild, const std::string& name) {
  if (wild.size() != mask.size()) return false;
  if ((mask == "*" || mask == "*.*") && std::all_of(wild.begin(), wild.end(), [](bool w) { return w; })) return true;
  return WildMatch(AnsiLowerCase(mask), AnsiLowerCase(name), &wild);
}

bool FileExistsW(const std::string& pathOrMask) {
  if (pathOrMask.empty() || ExcludeBackslashW(pathOrMask) == "/") return false;
  const std::string name = ExtractFileName(pathOrMask);
  if (HasWildcard(name)) {
    bool found = false;
    ForEachEntry(ExtractPathW(pathOrMask), [&](const std::string& n, bool) {
      found = FileMaskMatches(name, n);
      return !found;
    });
    return found;
  }
  struct stat st {};
  return ::lstat(pathOrMask.c_str(), &st) == 0;
}

bool DirExistsW(const std::string& folder) {
  if (folder.empty()) return false;
  const UniqueDir d(::opendir(folder.c_str()));
  if (!d) return false;
  return true;
}

std::string IncludeBackslashW(const std::string& path) { return IncludeTrailingPathDelimiter(path); }

std::string ExcludeBackslashW(const std::string& path) {
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

int LastPathDelimiterW(const std::string& path) {
  const std::size_t p = path.rfind('/');
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

std::string ExtractPathW(const std::string& path) {
  return path.substr(0, static_cast<std::size_t>(LastPathDelimiterW(path)));
}

Status CreateDirW(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) return Status::Ok();
  return Status::FromErrno(errno, folder);
}

bool ForceDirsW(const std::string& folder) { return MakeFolders(folder).ok(); }

Status MakeFolders(const std::string& folder) {
  if (folder.empty()) return Status::FromErrno(ENOENT, folder);
  if (Status s = CheckPathLength(folder); !s) return s;
  if (DirExistsW(folder)) return Status::Ok();
  // Walk up to the first folder that exists, then create the chain downwards; the chain
  // is kept as end positions in one path, so a deep one costs no copies of it.
  const std::string p = ExcludeBackslashW(folder);
  std::vector<std::size_t> missing;
  std::size_t end = p.size();
  while (end > 0) {
    const std::string part = p.substr(0, end);
    if (part == "/" || DirExistsW(part)) break;
    missing.push_back(end);
    const std::size_t slash = p.rfind('/', end - 1);
    if (slash == std::string::npos) break;
    end = slash == 0 ? 1 : slash;  // "/" itself ends the walk
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const std::string part = p.substr(0, *it);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return Status::FromErrno(errno, part);
  }
  if (DirExistsW(folder)) return Status::Ok();
  return Status::FromErrno(ENOTDIR, folder);
}

Status ForceFileDir(const std::string& fileName) {
  const std::string dir = ExtractPathW(fileName);
  return dir.empty() ? Status::Ok() : MakeFolders(dir);
}

std::int64_t FileSizeOf(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::int64_t>(st.st_size);
}

Result<int> GetFileAttrW(const std::string& path) {
  Status err;
  const int a = GetDosAttributes(path, &err);
  if (a < 0) return err;
  return a;
}

Status SetFileAttrW(const std::string& path, int attrs) {
  if (attrs < 0) return Status::FromErrno(EINVAL, path);
  return SetDosAttributes(path, attrs);
}

Result<TDateTime> FileDateTime(const std::string& fileName) {
  FileTimesInfo t;
  if (Status s = GetFileTimes(fileName, t); !s) return s;
  return t.write;
}

Status SetFileDateTime(const std::string& fileName, TDateTime dt) { return SetFileWriteTime(fileName, dt); }

std::string FindFirstPath(const std::string& pathWithMask) {
  const std::string dir = ExtractPathW(pathWithMask);
  const std::string mask = ExtractFileName(pathWithMask);
  if (mask.empty()) return pathWithMask;
  std::string found;
  ForEachEntry(dir, [&](const std::string& n, bool) {
    if (FileMaskMatches(mask, n)) found = n;
    return found.empty();
  });
  return found.empty() ? pathWithMask : dir + found;
}

bool HasFileMatching(const std::string& folder, const std::string& mask) {
  bool found = false;
  ForEachEntry(folder, [&](const std::string& n, bool isFolder) {
    found = !isFolder && FileMaskMatches(mask, n);
    return !found;
  });
  return found;
}

int ListFilesWhere(const std::string& folder, const std::function<bool(const std::string& name)>& matches,
                   StringList& list) {
  list.Clear();
  const std::string prefix = folder.empty() ? std::string() : IncludeBackslashW(folder);
  ForEachEntry(folder, [&](const std::string& n, bool isFolder) {
    if (!isFolder && matches(n)) list.Add(prefix + n);
    return true;
  });
  return list.Count();
}

int ListFiles(const std::string& folder, const std::string& mask, StringList& list) {
  return ListFilesWhere(folder, [&](const std::string& n) { return FileMaskMatches(mask, n); }, list);
}

}  // namespace kv
