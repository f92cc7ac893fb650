/*
 * Turns one folder listing entry into a verdict and, for a file, a record. ReadWalkEntry does the
 * stat calls and stores their results in the WalkEntry. JudgeWalkEntry then decides from those
 * stored results alone, without a system call on the entry, so reading and judging may happen on
 * different threads. RecordOf comes last, for entries judged File. Both steps must get the same
 * skipDir and rules, since the first leaves out the stats that the second does not look at.
 */
#include "engine/walk/WalkEntry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/walk/CopyOutcome.h"
#include "engine/walk/FastCopy.h"
#include "engine/walk/FileScan.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

bool IsSpecialType(unsigned char t) { return t == DT_FIFO || t == DT_SOCK || t == DT_CHR || t == DT_BLK; }

FileTime FromStatx(const struct statx_timestamp& ts) { return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec); }

// The entries whose verdict needs no stat at all.
bool NeedsNoStat(const WalkEntry& e, bool skipDir, const WalkRules& rules) {
  // Each case here has a matching early return in JudgeWalkEntry, ahead of its first look at
  // e.first. A case added only here would be judged on an unread EntryStat, whose mode 0 counts as
  // a special file.
  if (e.type == DT_DIR || IsSpecialType(e.type)) return true;
  if (rules.skipTempFiles && IsTempFileName(e.name)) return true;
  return skipDir && (e.type == DT_REG || e.type == DT_LNK);
}

}  // namespace

void StatEntryAt(int dfd, const char* name, int flags, EntryStat& out) {
  struct statx sx {};
  if (::statx(dfd, name, flags | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    // The other fields keep their earlier values, so callers test err first.
    out.err = errno;
    return;
  }
  out.err = 0;
  out.mode = sx.stx_mode;
  out.size = static_cast<std::int64_t>(sx.stx_size);
  // 5 s and 20 ns become 5000000020.
  out.writeNs = static_cast<std::int64_t>(sx.stx_mtime.tv_sec) * 1000000000LL + sx.stx_mtime.tv_nsec;
  out.write = FromStatx(sx.stx_mtime);
  out.access = FromStatx(sx.stx_atime);
  // The mask tells whether the file system supplied a birth time; without that bit stx_btime means
  // nothing.
  out.creation = (sx.stx_mask & STATX_BTIME) ? FromStatx(sx.stx_btime) : out.write;
}

int WalkAttributes(const std::string& path, const std::string& name, const EntryStat& st, StoredAttributes stored) {
  StatLite lite;
  lite.mode = st.mode;
  lite.mtimeNs = st.writeNs;
  lite.size = st.size;
  return stored == StoredAttributes::Read ? DosAttributesFromStat(path, name, lite)
                                          : DosAttributesWithoutStored(name, lite);
}

void ReadWalkEntry(int dfd, const std::string& folder, WalkEntry& e, bool skipDir, const WalkRules& rules) {
  if (NeedsNoStat(e, skipDir, rules)) return;
  e.statted = true;
  // A listed link is followed at once, so `first` describes its target. Any other type, DT_UNKNOWN
  // included, is read unfollowed, which lets a link show itself below.
  StatEntryAt(dfd, e.name.c_str(), e.type == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW, e.first);
  if (e.first.err != 0) return;
  if (S_ISLNK(e.first.mode)) {  // unknown type that turned out to be a link
    if (skipDir) return;
    e.linkStatted = true;
    StatEntryAt(dfd, e.name.c_str(), 0, e.link);
    if (e.link.err != 0) return;
  }
  const EntryStat& st = e.linkStatted ? e.link : e.first;
  // Other entries keep -1, on which RecordOf reads the bits itself.
  if (S_ISREG(st.mode) && !skipDir) e.attributes = WalkAttributes(folder + e.name, e.name, st, rules.stored);
}

EntryVerdict JudgeWalkEntry(const WalkEntry& e, const std::string& path, bool skipDir, const WalkRules& rules,
                            std::string* notice, PassedOver* why, int* err) {
  // Fills whichever outputs the caller asked for; the verdict is always Notice, which the Temp
  // case discards for its own.
  auto say = [&](const char* text, int code, PassedOver reason) {
    if (notice) {
      *notice = text + path;
      if (code != 0) *notice += " " + SysFailureText(code);
    }
    if (why) *why = reason;
    if (err) *err = code;
    return EntryVerdict::Notice;
  };
  unsigned char type = e.type;
  if (type == DT_DIR) return EntryVerdict::Folder;
  if (IsSpecialType(type)) return say("Sonderdatei übersprungen: ", 0, PassedOver::Special);
  if (rules.skipTempFiles && IsTempFileName(e.name)) {
    (void)say("Temporäre Datei übersprungen: ", 0, PassedOver::Special);
    return EntryVerdict::Temp;
  }
  // Files of a hidden folder need no stat; a link or an unknown type may be a folder.
  if (skipDir && (type == DT_REG || type == DT_LNK)) return EntryVerdict::Ignore;
  // A link leads nowhere where its target is missing or it runs in a circle; any other
  // error (no access, an I/O error) leaves unknown what it leads to.
  auto linkFailed = [&](int code) {
    return code == ENOENT || code == ENOTDIR || code == ELOOP
               ? say("Verknüpfung ohne Ziel übersprungen: ", code, PassedOver::LinkNoTarget)
               : say("Datei nicht lesbar: ", code, PassedOver::Unreadable);
  };
  if (e.first.err != 0)
    return type == DT_LNK ? linkFailed(e.first.err) : say("Datei nicht lesbar: ", e.first.err, PassedOver::Unreadable);
  const EntryStat* st = &e.first;
  if (S_ISLNK(e.first.mode)) {
    // From here an unknown entry is treated like a listed link, so one leading to a folder is
    // reported and not entered.
    type = DT_LNK;
    if (skipDir) return EntryVerdict::Ignore;
    if (e.link.err != 0) return linkFailed(e.link.err);
    st = &e.link;
  }
  if (S_ISDIR(st->mode)) {
    if (type == DT_LNK) return say("Verknüpfter Ordner nicht durchsucht: ", 0, PassedOver::FolderLink);
    return EntryVerdict::Folder;
  }
  if (!S_ISREG(st->mode)) return say("Sonderdatei übersprungen: ", 0, PassedOver::Special);
  if (skipDir) return EntryVerdict::Ignore;
  return EntryVerdict::File;
}

FindRecord RecordOf(const WalkEntry& e, const std::string& path, const WalkRules& rules) {
  // The same choice as in ReadWalkEntry: for a link, size, mode and times are the target's, while
  // the name stays the link's.
  const EntryStat& st = e.linkStatted ? e.link : e.first;
  FindRecord r;
  r.Attributes = e.attributes >= 0 ? e.attributes : WalkAttributes(path, e.name, st, rules.stored);
  r.Name = e.name;
  r.Mode = st.mode;
  r.Size = st.size;
  r.WriteTimeNs = st.writeNs;
  r.LastWriteTime = st.write;
  r.LastAccessTime = st.access;
  r.CreationTime = st.creation;
  return r;
}

}  // namespace kv
