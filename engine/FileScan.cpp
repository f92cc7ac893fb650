#include "engine/FileScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "engine/MaskMatch.h"
#include "foundation/Trace.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"
#include "platform/Status.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"

namespace kv {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

FileTime FromStatx(const struct statx_timestamp& ts) { return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec); }

FindRecord RecordFromStatx(const std::string& path, const std::string& name, const struct statx& sx) {
  FindRecord r;
  r.Name = name;
  r.Mode = sx.stx_mode;
  r.Size = static_cast<std::int64_t>(sx.stx_size);
  r.WriteTimeNs = static_cast<std::int64_t>(sx.stx_mtime.tv_sec) * 1000000000LL + sx.stx_mtime.tv_nsec;
  r.LastWriteTime = FromStatx(sx.stx_mtime);
  r.LastAccessTime = FromStatx(sx.stx_atime);
  r.CreationTime = (sx.stx_mask & STATX_BTIME) ? FromStatx(sx.stx_btime) : r.LastWriteTime;
  StatLite lite;
  lite.mode = sx.stx_mode;
  lite.mtimeNs = r.WriteTimeNs;
  lite.size = r.Size;
  r.Attributes = DosAttributesFromStat(path, name, lite);
  return r;
}

bool IsSpecialType(unsigned char t) {
  return t == DT_FIFO || t == DT_SOCK || t == DT_CHR || t == DT_BLK;
}

}  // namespace

TFileScan::TFileScan() : io_(&SystemCopyIo()) {
  SetAttributes(63);
  SetMinDate(0);
  SetMaxDate(2147483647.0);
  SetIncludeMasks("*.*");
}

void TFileScan::SetIncludeMasks(std::string_view text) { include_ = ParseMasks(text); }

void TFileScan::SetExcludeMasks(std::string_view text) {
  if (Trim(text).empty()) {
    exclude_.clear();
  } else {
    exclude_ = ParseMasks(text);
  }
}

void TFileScan::SetMinDate(TDateTime date) { minDate_ = DateBoundToFileTime(date); }
void TFileScan::SetMaxDate(TDateTime date) { maxDate_ = DateBoundToFileTime(date); }

bool TFileScan::IsIncluded(std::string_view name) const {
  if (name.empty()) return true;
  if (include_.empty()) return false;
  return MatchesAnyMask(name, include_);
}

bool TFileScan::IsExcluded(std::string_view name) const {
  if (Trim(name).empty() || exclude_.empty()) return false;
  return MatchesAnyMask(name, exclude_);
}

bool TFileScan::PassesFilter(const FindRecord& data) const {
  if (SizeFilter && (data.Size < MinSize || data.Size > MaxSize)) return false;
  if (data.LastWriteTime < minDate_ || data.LastWriteTime > maxDate_) return false;
  if (data.Attributes & excluded_) return false;
  return MatchesMasks(data.Name);
}

void TFileScan::Notice(const std::string& line) const {
  if (OnNotice) {
    OnNotice(line);
  } else {
    DebugTrace(line);
  }
}

bool TFileScan::Scan(const std::string& folder) {
  std::string f = folder;
  if (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f.empty()) return false;
  // The start folder may itself be a link; only links met during the walk are not followed.
  if (!UniqueFd(::open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))) return false;
  return ScanFolder(f, true);
}

void TFileScan::ReportBack(const std::string& sub, const std::string& self) {
  // A folder that was just reported as the one returned to is not reported again
  // as a finished subfolder.
  if (sub != lastBackSelf_) {
    lastBackSub_ = sub;
    if (OnChDirBack) OnChDirBack(sub);
  }
  lastBackSelf_ = self;
  if (OnChDirBack) OnChDirBack(self);
}

bool TFileScan::ScanFolder(std::string folder, bool start) {
  lastError_.clear();
  lastErrorCode_ = 0;
  const std::string self = ExcludeTrailingPathDelimiter(folder);
  if (folder.empty() || folder.back() != '/') folder.push_back('/');

  bool cancel = false;
  bool skipDir = false;
  if (OnChDir) {
    try {
      OnChDir(folder, cancel, skipDir);
    } catch (const std::bad_alloc&) {
      throw;  // out of memory ends the run (Engine::StartRunPhase)
    } catch (const std::exception& e) {
      lastError_ = e.what();
    } catch (...) {
      lastError_ = "Unbekannter Fehler";
    }
    if (cancel) return false;
  }

  std::vector<std::string> subs;
  {
    // Opened without the trailing "/", which would make O_NOFOLLOW follow a link.
    UniqueFd fd(::open(self.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (start ? 0 : O_NOFOLLOW)));
    DirPtr dir(fd ? ::fdopendir(fd.Get()) : nullptr);
    // The folder stream owns the descriptor from now on.
    if (dir) (void)fd.Release();
    if (!dir) {
      const int e = errno;
      fd.Reset();
      Notice("Ordner nicht lesbar: " + folder + " " + SysErrorText(e));
    } else {
      const int dfd = ::dirfd(dir.get());
      std::string path;
      for (;;) {
        errno = 0;
        const dirent* ent = ::readdir(dir.get());
        if (!ent) {
          if (errno != 0) Notice("Ordner nicht vollständig lesbar: " + folder + " " + SysErrorText(errno));
          break;
        }
        const std::string name(ent->d_name);
        if (name == "." || name == "..") continue;
        unsigned char type = ent->d_type;
        path.assign(folder).append(name);
        if (type == DT_DIR) {
          if (RecurseDirs) subs.push_back(path);
          continue;
        }
        if (IsSpecialType(type)) {
          Notice("Sonderdatei übersprungen: " + path);
          continue;
        }
        if (SkipTempFiles && IsTempFileName(name)) {
          Notice("Temporäre Datei übersprungen: " + path);
          continue;
        }
        // Files of a hidden folder need no stat; a link or an unknown type may be a folder.
        if (skipDir && type == DT_REG) continue;
        if (skipDir && type == DT_LNK) continue;

        struct statx sx {};
        const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
        int flags = AT_NO_AUTOMOUNT | (type == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW);
        if (::statx(dfd, name.c_str(), flags, mask, &sx) != 0) {
          Notice((type == DT_LNK ? "Verknüpfung ohne Ziel übersprungen: " : "Datei nicht lesbar: ") +
                 path + " " + SysErrorText(errno));
          continue;
        }
        if (S_ISLNK(sx.stx_mode)) {  // unknown type that turned out to be a link
          type = DT_LNK;
          if (skipDir) continue;
          if (::statx(dfd, name.c_str(), AT_NO_AUTOMOUNT, mask, &sx) != 0) {
            Notice("Verknüpfung ohne Ziel übersprungen: " + path + " " + SysErrorText(errno));
            continue;
          }
        }
        if (S_ISDIR(sx.stx_mode)) {
          if (type == DT_LNK) {
            Notice("Verknüpfter Ordner nicht durchsucht: " + path);
          } else if (RecurseDirs) {
            subs.push_back(path);
          }
          continue;
        }
        if (!S_ISREG(sx.stx_mode)) {
          Notice("Sonderdatei übersprungen: " + path);
          continue;
        }
        if (skipDir) continue;

        const FindRecord rec = RecordFromStatx(path, name, sx);
        if (PassesFilter(rec)) {
          if (OnDoitFile) OnDoitFile(folder, rec, cancel);
        } else if (OnSkipFile) {
          OnSkipFile(folder, rec, cancel);
        }
        if (cancel) break;
      }
    }
  }
  if (cancel) return false;

  bool result = true;
  for (const std::string& sub : subs) {
    if (OnChkDir) {
      bool skip = false;
      OnChkDir(sub, skip);
      if (skip) continue;  // not entered, counts as done
    }
    result = ScanFolder(sub, false);
    ReportBack(sub, self);
    if (!result) break;
  }
  return result;
}

std::string TFileScan::SysErrorText(int code) {
  return "Systemfehler: " + std::to_string(code) + " " + SystemErrorText(code);
}

}  // namespace kv
