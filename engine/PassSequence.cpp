// The pass sequence of the copy modes and the folder checks that guard the passes.
#include <exception>
#include <new>

#include "engine/walk/FastCopy.h"
#include "engine/walk/MirroredFolders.h"
#include "engine/MemoText.h"
#include "engine/Engine.h"
#include "foundation/DateUtils.h"
#include "foundation/DriveInfo.h"
#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/auto/ReleaseWindow.h"
#include "platform/DrivePresence.h"
#include "platform/EventPump.h"
#include "platform/JobFolders.h"
#include "platform/Text.h"

namespace kv {

namespace {

// A target root the check made mirrors the source root as a folder the copy makes does
// (engine/walk/MirroredFolders.h); what its file system does not keep, the copies into
// it say.
void TakeSourceRootBits(const std::string& target, const std::string& source) {
  (void)DressLikeSource(target, source);
}

// What a check says of a folder that is not there: one on a share that is not mounted,
// or on a drive letter without its link, is not connected (its local path still names
// the share or drive), whatever the check looks for.
std::string MissingOr(const std::string& local, const std::string& missing) {
  return NamesShareOrDrive(local) ? std::string("Freigabe oder Laufwerk ist nicht verbunden") : missing;
}

}  // namespace

void Engine::Report(const std::string& message, bool showCaption) {
  if (showCaption) {
    Session().SetProgressCaption(message);
    ProcessMessages();
  }
  FehlerOK(app_, message);
  app_.Count(ErrorKind::File);
}

void Engine::JobRun() {
  int step = 0;
  try {
    DebugTrace("JobRun Start");
    auto trace = [&](int n) {
      step = n;
      if (Debug2) DebugTrace("JobRun 1." + std::to_string(n));
    };
    trace(1);
    DirOnlyList.Clear();
    DirTreeList.Clear();
    if (Checked("OptDirInclude") || Checked("OptDirExclude")) {
      const CheckList& list = Session().DirExcludeList;
      for (const CheckListItem& item : list.Items) {
        const std::string folder = IncludeBackslashW(item.text);
        if (item.state == CheckState::Checked) DirTreeList.Add(folder);
        else if (item.state == CheckState::Grayed) DirOnlyList.Add(folder);
      }
    }
    trace(2);
    OpLetter = Checked("OptMove") ? "M" : "C";
    trace(3);
    if (!ChkFreigabeZeit(app_)) return;
    trace(4);
    if (ChkDiskFree() && LoginsOk && !Checked("OptExtern")) {
      trace(5);
      if (Checked("OptSync")) {
        copiedBack_.clear();
        if (ZCheck()) Run(kv::PassMode::CopyBack);
        if (QZCheck()) Run(kv::PassMode::Copy);
        copiedBack_ = {};
      } else if (Checked("OptAbgleich")) {
        if (QZCheck()) {
          // What the delete passes skip, the target's files that the source holds, the
          // copy pass meets in the source: the line counts those files once, there.
          const long long skipped = Files.SkipCount;
          Run(kv::PassMode::MirrorDelete);
          if (Checked("OptVersAbgleich")) Run(kv::PassMode::MirrorVersions);
          Files.SkipMetAgainCount += Files.SkipCount - skipped;
          Run(kv::PassMode::Copy);
        }
      } else if (Checked("OptZielAll")) {
        if (QZCheck()) Run(kv::PassMode::CopyGroup);
      } else if (Checked("OptDelete")) {
        if (ZCheck()) Run(kv::PassMode::DeleteSource);
      } else if (Checked("OptDelete2")) {
        // No folder check here; the pass driver refuses overlapping roots itself.
        Run(kv::PassMode::DeleteTargets);
      } else if (QZCheck()) {
        Run(kv::PassMode::Copy);
      }
    }
    trace(9);
    if (SummeLog()) MemoAdd(Log().dxMemoAll, "|.");
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    std::string n = std::to_string(step);
    while (n.size() < 3) n.insert(0, " ");
    MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " .JobRun:" + n + " " + e.what());
  }
}

bool Engine::TreeDriveExists(const char* option, const char* folderOption, const char* missingText) {
  if (!Checked(option)) return true;
  // A share or drive letter by its name, any other folder by the place it stands for.
  const std::string text = Trim(Expand(Text(folderOption)));
  const std::string local = LocalFolder(text);
  const std::string drive = DrivePart(NamesShareOrDrive(text) ? text : local);
  if (DriveExists(drive)) return true;
  Report(MissingOr(LocalFolder(drive), missingText) + kCRLF + "  " + drive);
  return false;
}

bool Engine::FolderThere(const std::string& text) {
  const std::string local = LocalFolder(text);
  return !NamesShareOrDrive(local) && DirExistsW(local);
}

bool Engine::ZCheck() {
  bool ok = true;
  try {
    const std::string target = Trim(Expand(Text("ZielPfad")));
    if (!FolderThere(target)) {
      ok = false;
      Report(MissingOr(LocalFolder(target), "Zielordner wurde nicht gefunden") + kCRLF + "  " + target);
    }
    if (!TreeDriveExists("OptArchiv", "ArchivPfad", "Archivordner wurde nicht gefunden")) ok = false;
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    ErrorEntry("ZCheck", e.what());
  }
  return ok;
}

bool Engine::QZCheck() {
  bool ok = true;
  try {
    const std::string source = Trim(Expand(Text("SuchPfad")));
    const std::string target = Trim(Expand(Text("ZielPfad")));
    const bool renames = FileProgramRenames();
    if (!renames && source == target) {
      ok = false;
      Report("Quell- und Zielordner sind identisch" + kCRLF + "  " + source + kCRLF + "  " + target, false);
    }
    const std::string sDrive = DrivePart(source);
    auto labelChecks = [&](const char* labelOpt, const char* serialOpt, const std::string& drive,
                           const std::string& tail, const char* labelText, const char* serialText) {
      const std::string label = Trim(Text(labelOpt));
      if (!label.empty()) {
        const std::string actual = GetVolumeLabel(drive);
        if (label != actual) {
          ok = false;
          Report(labelText + label + " <> " + drive + "-Label:" + actual + kCRLF + "  " + tail);
        }
      }
      const std::string serial = Trim(Text(serialOpt));
      if (!serial.empty()) {
        const std::string actual = GetVolumeSerial(drive);
        if (serial != actual) {
          ok = false;
          Report(serialText + serial + " <> " + drive + "-Seriennummer:" + actual + kCRLF + "  " + tail);
        }
      }
    };
    labelChecks("Opt_QLW_Label", "Opt_QLW_Serial", sDrive, source, "Quell-LW-Label:", "Quell-LW-Seriennummer:");
    if (!FolderThere(source)) {
      ok = false;
      Report(MissingOr(LocalFolder(source), "Quellordner wurde nicht gefunden") + kCRLF + "  " + source);
    }
    NulTarget = AnsiUpperCase(target) == "NUL" || IsNullTarget(target);
    // Every check is still made, but a job that cannot run (a check above failed)
    // creates no target folder, and a target missing only for that is no second error.
    const bool mayCreate = ok;
    if (!NulTarget) {
      const std::string tDrive = DrivePart(target);
      labelChecks("Opt_ZLW_Label", "Opt_ZLW_Serial", tDrive, tDrive, "Ziel-LW-Label:", "Ziel-LW-Seriennummer:");
      // A share or drive is reached through its mount point or folder, where a missing
      // target folder is made; one that is not there is never created under its own
      // name, which would be a folder of the local root.
      const std::string localTarget = LocalFolder(target);
      const bool local = !localTarget.empty() && localTarget[0] == '/' && !NamesShareOrDrive(localTarget);
      // Why the folder could not be made, for the user to act on (no right, a file in
      // the way, a full or read-only disk).
      std::string why;
      auto make = [&] {
        if (const Status made = ForceDirsOnDrive(localTarget); !made) {
          why = kCRLF + made.text;
          return false;
        }
        TakeSourceRootBits(localTarget, LocalFolder(source));
        return true;
      };
      // The drive as the file system has it: a relative target's is that of the folder
      // it stands for, a stick that is not plugged in has none.
      const std::string drive = local ? DrivePart(localTarget) : tDrive;
      if (DriveExists(drive)) {
        if (!FolderThere(target) && local && mayCreate) (void)make();  // the check below reports it
        if (!FolderThere(target) && mayCreate) {
          ok = false;
          Report("Ziel-Ordner: suchen/anlegen" + kCRLF + "  " + target + why);
        }
      } else if (!FolderThere(target)) {
        // A drive that is not there is reported, never replaced by a folder of the
        // disk that holds its empty place.
        ok = false;
        if (Debug2) {
          DebugTrace("Ziel-Laufwerk: Kein Zugriff oder nicht gefunden" + kCRLF + "  " + drive);
          DebugTrace("? Drive Exist " + drive);
          DebugTrace("? Path Exist " + target);
        }
        Report(MissingOr(localTarget, "Ziel-Ordner: Kein Zugriff oder nicht gefunden") + kCRLF + "  " + target);
      }
    }
    if (!TreeDriveExists("OptArchiv", "ArchivPfad", "Archivordner wurde nicht gefunden")) ok = false;
    if (!TreeDriveExists("OptVersion", "VersionPfad", "Versionsordner wurde nicht gefunden")) ok = false;
    // The second archive folder is made by the mirror's delete pass: on a drive that is
    // not there it would be made on the disk that holds the drive's empty place.
    if (Checked("OptArchiv2")) {
      if (const std::string drive = MissingDriveOf(LocalFolder(Trim(Expand(Text("ArchivPfad2"))))); !drive.empty()) {
        ok = false;
        Report("Archivordner wurde nicht gefunden" + kCRLF + "  " + drive);
      }
    }
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    ErrorEntry("QZCheck", e.what());
  }
  return ok;
}

}  // namespace kv
