// Source and target comparison: the verdict of ChkOptions and its parts.
//
// File times are compared as packed local DOS date-times. The values are taken
// unsigned and widened, so dates after 2043 keep their order (the old signed compare
// put them before 1980); a missing file counts -1, before every real time.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <new>

#include "engine/CopyPass.h"
#include "engine/MemoText.h"
#include "engine/Engine.h"
#include "engine/OptionFields.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"

namespace kv {

namespace {

// Decides for one source file what the pass does with it, from the target's state and the job's
// options. ChkOptions hands an empty Verdict to ClassOf, which looks the target up once through
// getZielInfo, drops files by size and age, compares packed times, and leaves the attribute tests
// and the text search to the end. The tests take their option values from Compared(), which gives
// the pass's stored values or, without them, reads the options anew. In the checks, std::bad_alloc
// is passed on, while other standard exceptions are logged and answered with the result reached so
// far or a pass.
constexpr int kAttrBits[] = {0x01, 0x02, 0x04, 0x20};

std::int64_t Abs(std::int64_t v) { return v < 0 ? -v : v; }

}  // namespace

std::int64_t Engine::PackedFileAge(const FindRecord& r) {
  std::uint32_t packed = 0;
  if (!FileTimeToPacked(r.LastWriteTime, packed)) return -1;
  return static_cast<std::int64_t>(packed);
}

// stat follows a link, so the age is that of the file it points to. The record built here carries
// the write time alone and serves only the conversion.
std::int64_t Engine::PackedFileAge(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return PackedFileAge(FindRecord{0, 0, 0, FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec), 0, {}, 0, 0});
}

bool Engine::getZielInfo(const std::string& path, FindRecord& out) {
  bool entry = false;
  return getZielInfo(path, out, entry);
}

// Two answers come back: entry says that something stands under the name, the return value that
// its record could be read. An entry that exists but cannot be read gives entry true and false as
// the result, and ClassOf treats the two cases differently.
bool Engine::getZielInfo(const std::string& path, FindRecord& out, bool& entry) {
  out = FindRecord{};
  // The walk may have read the target's folder ahead, while the pass had not yet
  // written to it.
  bool known = false;
  const bool found = FileScan1.LookUpTarget(path, out, entry, known);
  // Once the read-ahead knows the folder, its answer is final, a "not there" included; the disk is
  // asked only when it does not know.
  if (known) return found;
  // Read as the walk's read-ahead reads its target folders: one look for the common
  // case, a link followed with a second.
  TargetListing::Entry e;
  entry = ReadTargetEntry(AT_FDCWD, path.c_str(), path, ExtractFileName(path), FileScan1.Plan.TargetStored, e);
  if (!entry || !e.found) return false;
  out = std::move(e.record);
  return true;
}

std::string Engine::AttribToStr(int attributes) {
  static const char kLetters[] = {'R', 'H', 'Y', 'L', 'S', 'A', 'N', '?'};
  // Eight letters with a space after each fill the 16 characters exactly. There is no terminating
  // zero, so the string must be built with its length. 0x21 gives "R _ _ _ _ A _ _ ".
  char s[16];
  for (int i = 0; i < 8; ++i) {
    s[2 * i] = (attributes & (1 << i)) ? kLetters[i] : '_';
    s[2 * i + 1] = ' ';
  }
  return std::string(s, sizeof s);
}

namespace {

// Options that map one to one onto a field. Those joined from two options, taken from a list item
// or kept in arrays are set by ResolveCompareValues instead.
constexpr OptionField<CompareValues> kCompareFields[] = {
    {"OptNullByteCopy", &CompareValues::nullByteCopy},
    {"OptAlter", &CompareValues::older},
    {"OptNeuer", &CompareValues::newer},
    {"OptNurNeu", &CompareValues::onlyNewer},
    {"diffSekunden", &CompareValues::toleranceSeconds},
    {"OptDSTignore", &CompareValues::ignoreDst},
    {"OptUngleichDatum", &CompareValues::unequalDate},
    {"OptUngleichGroesse", &CompareValues::unequalSize},
    {"optAuchGroesse", &CompareValues::alsoSize},
    {"OptUpdate", &CompareValues::update},
    {"OptArchivBit", &CompareValues::archiveBit},
    {"OptArchivBit2", &CompareValues::archiveBit2},
    {"OptTextFind", &CompareValues::textFind},
    {"OptTextFindInhalt", &CompareValues::findText},
    {"OptTextFindWord", &CompareValues::findWord},
};

}  // namespace

std::span<const OptionField<CompareValues>> CompareOptionFields() { return kCompareFields; }

CompareValues Engine::ResolveCompareValues() {
  CompareValues v;
  ReadOptionFields(*this, CompareOptionFields(), v);
  v.versionCheck = Checked("OptVersAbgleich") && Checked("OptVersion");
  // The list counts its items from 0 and the day number from 1, hence the minus one. The day is
  // that of the run's start, so a run past midnight keeps its rule.
  v.fullBackupDay = O("OptArchivBitWTVoll").ItemChecked(IsoDayOfWeek(RunStartStamp) - 1);
  static const char* const kSource[] = {"OptAQR", "OptAQH", "OptAQY", "OptAQA"};
  static const char* const kOverwrite[] = {"OptAUR", "OptAUH", "OptAUY", "OptAUA"};
  // Both name lists stand in the order of kAttrBits (0x01, 0x02, 0x04, 0x20); the checks below
  // pair them by index, so the three must change together.
  for (int i = 0; i < 4; ++i) {
    v.sourceAttr[i] = O(kSource[i]).State();
    v.overwriteAttr[i] = Checked(kOverwrite[i]);
  }
  return v;
}

// Without stored pass values each call overwrites liveCompare_, so a reference from an earlier
// call then shows the newly read values.
const CompareValues& Engine::Compared() {
  if (passCompare_) return *passCompare_;
  liveCompare_ = ResolveCompareValues();
  return liveCompare_;
}

bool Engine::ChkOptionsAge(const FindRecord& file, std::uint32_t reference) {
  try {
    const CompareValues& v = Compared();
    const bool older = v.older;
    const bool newer = v.newer;
    if (!older && !newer) return true;
    const std::int64_t age = PackedFileAge(file);
    const std::int64_t ref = static_cast<std::int64_t>(reference);
    bool ok = true;
    // Both bounds are strict: a file exactly at the reference fails either test. A time without
    // packed form is -1, below every reference, so it passes as older and fails as newer.
    if (older && !(age < ref)) ok = false;
    if (newer && !(age > ref)) ok = false;
    return ok;
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    ErrorEntry("ChkOptionsAge", e.what());
    return true;
  }
}

bool Engine::ChkOptionsAge(const std::string& path, std::uint32_t reference) {
  FindRecord r;
  if (!getZielInfo(path, r)) r.LastWriteTime = 0;  // no packed form: -1
  return ChkOptionsAge(r, reference);
}

bool Engine::ChkOptionsAtr(const FindRecord& file, const std::string& path, int required) {
  bool archiveStage = true;
  bool attrStage = true;
  const int attrs = file.Attributes;
  try {
    const CompareValues& v = Compared();
    if (v.archiveBit != CheckState::Unchecked) {
      // On the full backup day the archive bit is not asked for. archiveBit2 counts only while
      // archiveBit is unchecked, and it knows no such day.
      if (!v.fullBackupDay) archiveStage = (attrs & faArchive) != 0;
    } else if (v.archiveBit2) {
      archiveStage = (attrs & faArchive) != 0;
    }
    for (int i = 0; i < 4; ++i) {
      // Grayed means the attribute does not matter; in the other two states the file's bit must
      // equal the bit in required. With required 0x20, a file with 0x21 fails on 0x01 unless that
      // option is grayed.
      if (v.sourceAttr[i] == CheckState::Grayed) continue;
      if ((attrs & kAttrBits[i]) != (required & kAttrBits[i])) attrStage = false;
    }
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " .ChkOptionsAtr:" + std::to_string(attrs) + " Datei:" +
                                 path + " Zeit:" + DateTimeToStr(RunStartStamp) + " Tag:" +
                                 std::to_string(IsoDayOfWeek(RunStartStamp) - 1) + " " + e.what());
  }
  return archiveStage && attrStage;
}

bool Engine::ChkOptionsAtr(const std::string& path, int required) {
  FindRecord r;
  getZielInfo(path, r);
  return ChkOptionsAtr(r, path, required);
}

bool Engine::ChkOverwriteAtr(const FindRecord* target) {
  try {
    if (!target) return true;
    const CompareValues& v = Compared();
    // Each of the four attributes the target carries needs its own permission. A target with 0x21
    // is refused when only the 0x20 one is allowed.
    for (int i = 0; i < 4; ++i)
      if (!v.overwriteAttr[i] && (target->Attributes & kAttrBits[i])) return false;
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    ErrorEntry("ChkOverwriteAtr", e.what());
  }
  return true;
}

bool Engine::ChkOverwriteAtr(const std::string& target) {
  FindRecord r;
  // A target that is missing or cannot be read has no attributes to protect it, so overwriting is
  // allowed.
  if (!getZielInfo(target, r)) return true;
  return ChkOverwriteAtr(&r);
}

namespace {

// The target's date, size and attributes in the run display: "?" for an entry that could
// not be read, "." for none.
void ShowTarget(RunDisplay& d, const FindRecord& target, bool found, bool exists) {
  if (exists && found) {
    d.ZielDatum.SetDate(target.LastWriteTime);
    d.ZielSize = FindDataSizeKB(target);
    d.ZielAttrib.SetAttributes(target.Attributes);
    return;
  }
  const char* mark = exists ? "?" : ".";
  d.ZielDatum = mark;
  d.ZielSize = 0;
  d.ZielAttrib = mark;
}

}  // namespace

Verdict Engine::ChkOptions(const FindRecord& D, const std::string& S, const std::string& T, const std::string& V) {
  Verdict out;
  out.kind = ClassOf(D, S, T, V, out);
  return out;
}

FileClass Engine::ClassOf(const FindRecord& D, const std::string& S, const std::string& T, const std::string& V,
                          Verdict& seen) {
  FileClass verdict = FileClass::Skip;
  FindRecord& target = seen.target;
  try {
    // The target is read once; every later test of it uses this record.
    bool exists = false;
    const bool found = getZielInfo(T, target, exists);
    seen.targetThere = exists;
    // When targets are to be deleted only their existence counts; this comes before the option
    // filters, so none of them can hold a deletion back.
    if (PassMode == kv::PassMode::DeleteTargets) return exists ? FileClass::Delete : FileClass::Skip;
    // Set before the filters because the handler at the end returns it: an exception from here on
    // leaves the file New or in the class found by then, not skipped.
    verdict = FileClass::New;
    const CompareValues& v = Compared();
    if (!v.nullByteCopy && D.Size == 0) return FileClass::Skip;
    if (!ChkOptionsAge(D, AgeReference)) return FileClass::Skip;
    ShowTarget(Display, target, found, exists);
    const std::int64_t r = PackedFileAge(D);
    // Equal times are the usual case and need no second conversion.
    std::int64_t s = !found ? -1 : target.LastWriteTime == D.LastWriteTime ? r : PackedFileAge(target);
    // Without onlyNewer the dates only name the class, and the filters further down still decide.
    // An existing target that could not be read has s at -1, so a source with a valid time is
    // Newer.
    if (!v.onlyNewer) {
      if (exists) {
        verdict = FileClass::Equal;
        if (r > s) verdict = FileClass::Newer;
        else if (r < s) verdict = FileClass::Older;
      }
    } else if (exists) {
      const long long tolerance = v.toleranceSeconds;
      const bool dst = v.ignoreDst;
      if ((dst || tolerance > 0) && r >= 0 && s >= 0) {
        const std::int64_t diff = Abs(r - s);
        // Packed values are bit fields, not seconds: an hour is 2048, so 10:00 against 11:00 gives
        // 2048 here and 3600 in secs. The limit only picks candidates for the exact conversion.
        if (diff > 0 && diff < 4000) {
          const std::int64_t secs = Abs(FileDateSecondsDiff(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(s)));
          // Setting s to r makes the times equal for all tests below. Packed times step by two
          // seconds, so an hour's shift is accepted from 3598 to 3602.
          if (dst && secs >= 3598 && secs <= 3602) s = r;
          if (tolerance > 0 && secs <= tolerance) s = r;
        }
      }
      const bool sizesDiffer = D.Size != target.Size;
      if (v.unequalDate) {
        if (r > s) verdict = FileClass::Newer;
        else if (r < s) verdict = FileClass::Older;
      }
      if (v.unequalSize && sizesDiffer) verdict = r > s ? FileClass::Newer : r < s ? FileClass::Older : FileClass::Equal;
      // Still New means that neither unequalDate nor unequalSize has decided, so the plain rule
      // applies: a newer source is taken, an older one skipped, and equal times count only when
      // alsoSize finds different sizes.
      if (verdict == FileClass::New) {
        const bool alsoSize = v.alsoSize;
        if (r > s) {
          verdict = FileClass::Newer;
          if (tolerance > 0 && Abs(r - s) <= tolerance && !(alsoSize && sizesDiffer)) verdict = FileClass::Skip;
        } else if (r < s) {
          verdict = FileClass::Skip;
        } else {
          verdict = alsoSize && sizesDiffer ? FileClass::Equal : FileClass::Skip;
        }
      }
      if (verdict == FileClass::Skip && v.versionCheck) {
        struct stat vs {};
        // lstat does not follow links, so even a dangling link under the version's name counts as
        // a version copy.
        if (::lstat(V.c_str(), &vs) != 0) verdict = FileClass::VersionOnly;
      }
      // A folder under the file's name can never be replaced: a skip would stay one on
      // every run.
      if (verdict == FileClass::Skip && S_ISDIR(target.Mode)) return FileClass::TargetIsFolder;
      seen.targetCurrent = verdict == FileClass::Skip;
      return verdict;
    }
    const CheckState update = v.update;
    // Checked takes only files whose target exists, Grayed only those whose target is missing, and
    // Unchecked both.
    if (update == CheckState::Checked && !exists) return FileClass::Skip;
    if (update == CheckState::Grayed && exists) return FileClass::Skip;
    if (!ChkOptionsAtr(D, S, SourceAttrMask)) return FileClass::Skip;
    if (!ChkOverwriteAtr(found ? &target : nullptr)) return FileClass::Skip;
    const CheckState textFind = v.textFind;
    if (textFind != CheckState::Unchecked) {
      const std::string& text = v.findText;
      const Result<bool> holds = FileContainsText(text, S, v.findWord);
      if (!holds) {
        // Unreadable: the verdict stands as it was before the text filter.
        ErrorEntry("ChkOptions", holds.status().text);
        return verdict;
      }
      const bool has = *holds;
      MemoAdd(Log().dxMemoFile, "\"" + text + "\" in " + S + (has ? " gefunden." : " nicht gefunden."));
      // Grayed turns the search round: it drops files that hold the text, while Checked drops
      // those that do not.
      if (has && textFind == CheckState::Grayed) return FileClass::Skip;
      if (!has && textFind == CheckState::Checked) return FileClass::Skip;
    }
    return verdict;
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    ErrorEntry("ChkOptions", e.what());
    return verdict;
  }
}

}  // namespace kv
