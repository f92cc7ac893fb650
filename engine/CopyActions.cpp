// The actions of the copy pass for one file: the program before the file, the archive
// copy of the target about to be replaced, the version copy, the copy or move, the
// archive-bit reset, the free-space figure and the program after the file.
//
// Every write goes through the copier, which writes a new file beside the target and
// renames it over the target only when it is complete; a failure anywhere leaves the
// old target as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/CopyPass.h"
#include "engine/MemoText.h"
#include "engine/walk/Counterpart.h"
#include "foundation/DriveInfo.h"
#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "foundation/Waits.h"
#include "jobs/state/ErrorReport.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

namespace {

// The file could be replaced by a new one: nothing there, or a non-folder entry in a
// folder this process may change.
bool Replaceable(const std::string& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return true;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  std::string dir = ExtractFileDir(file);
  if (dir.empty()) dir = ".";
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

void Engine::DelOverwrite(const std::string& file) {
  if (!FileStep().testReplaceable || IsNullTarget(file)) return;
  // The old target is not deleted ahead of the copy: the copier writes a new file and
  // renames it over the old one once it is complete, which replaces it as a deletion
  // would, without a moment in which neither exists. What is tested here is whether
  // it could be replaced, with one retry after a second.
  if (Replaceable(file)) return;
  FehlerOK(app_, "(OptDelOver) #1 Löschen " + file);
  FehlerOK(app_, "(OptDelOver) #2 Löschen " + file + " noch vorhanden, 1 Sekunde warten...");
  WaitMSecUnless(1000, [this] { return StopTest(false); });
  if (Replaceable(file)) return;
  FehlerOK(app_, "(OptDelOver) #3 Löschen " + file);
  FehlerOK(app_, "(OptDelOver) #4 Löschen " + file + " nicht erfolgreich");
}

bool Engine::ArchivBitHandler(const std::string& file) {
  const FileStepSettings& s = FileStep();
  bool clear;
  if (s.archiveBit != CheckState::Unchecked)
    clear = s.fullBackupDay || s.archiveBit == CheckState::Checked;
  else
    clear = s.archiveBit2;
  if (!clear) return true;
  // The message names the file, not the reason: the user's log line stays as it was.
  if (const Result<int> attrs = GetFileAttrW(file); attrs && SetFileAttrW(file, *attrs & 0x1F).ok()) return true;
  app_.Count(ErrorKind::File);
  FehlerOK(app_, "Archiv-Attribut zurücksetzen " + file);
  return false;
}

void Engine::ImportFileData(const std::string& source) {
  if (!FileStep().fileDataImport) return;
  Services().Data->ImportFile(*this, source);
}

bool Engine::SharedFileStep(LineRoute route, const std::string& program, const std::string& params,
                            const std::string& source, bool& ok) {
  switch (route) {
    case LineRoute::HtmlPart:
    case LineRoute::DataPart:
      Services().Web->RunHtmlPart(*this, 0);
      return true;
    case LineRoute::FileData:
      ImportFileData(source);
      return true;
    case LineRoute::Sepa:
      ok = Services().Sepa->ConvertPayments(*this, Trim(program), params) == 0;
      return true;
    case LineRoute::Rename:
    case LineRoute::Program:
      break;
  }
  return false;
}

LineRoute Engine::FileLineRoute(ProgramPoint point, const std::string& program, const std::string& params) {
  return Services().Programs->RouteOf({point, program, Expand(program), params});
}

bool Engine::FileProgramRenames() {
  const FileStepSettings& s = FileStep();
  const auto renames = [this](bool enabled, ProgramPoint point, const FileProgramText& line) {
    return enabled && FileLineRoute(point, line.program, Expand(line.params)) == LineRoute::Rename;
  };
  return renames(s.programBeforeFile, ProgramPoint::BeforeFile, s.beforeFile) ||
         renames(s.programAfterFile, ProgramPoint::AfterFile, s.afterFile);
}

void Engine::PerFileBefore(std::string& target, const std::string& source, bool& ok) {
  const FileStepSettings& s = FileStep();
  if (!s.programBeforeFile) return;
  const std::string program = s.beforeFile.program;
  const std::string params = Expand(s.beforeFile.params);
  const LineRoute route = FileLineRoute(ProgramPoint::BeforeFile, program, params);
  if (SharedFileStep(route, program, params, source, ok)) return;
  if (route == LineRoute::Program) {
    FileProgram(true);
  } else if (!s.testRun) {
    MemoAdd(Log().dxMemoExt, " xRen alt : " + target);
    target = IncludeBackslashW(ExtractFileDir(target)) + params;
    MemoAdd(Log().dxMemoExt, " xRen neu : " + target);
  }
}

void Engine::ProgramAfterFile(std::string& target, const std::string& source, bool& ok) {
  const FileProgramText& line = FileStep().afterFile;
  const std::string program = line.program;
  const std::string params = Expand(line.params);
  const LineRoute route = FileLineRoute(ProgramPoint::AfterFile, program, params);
  if (SharedFileStep(route, program, params, source, ok)) return;
  if (route == LineRoute::Program) {
    FileProgram(false);
    return;
  }
  const std::string renamed = IncludeBackslashW(ExtractFileDir(target)) + params;
  ok = MoveFileOrDir(target, renamed).ok();  // the line below says "Fehler", as it always has
  MemoAdd(Log().dxMemoExt, " xRen alt : " + target);
  MemoAdd(Log().dxMemoExt, " xRen neu : " + renamed + (ok ? " OK" : " Fehler"));
  if (!ok) {
    FehlerOK(app_, " xRen alt : " + target + kCR + " xRen neu : " + renamed);
    app_.Count(ErrorKind::ExternFile);
  }
}

bool Engine::CopyAside(const std::string& from, const std::string& dest, int& copies, const char* copyText,
                       const char* folderText) {
  // The archive or version folder mirrors the folder of the file it keeps a copy of.
  if (!Write(copier::MakeFolder{ExtractFileDir(dest), nullptr, ExtractFileDir(from)}, {{folderText, dest}}).ok())
    return false;
  if (!Write(copier::Copy{from, dest}, {{copyText, dest}}).ok()) return false;
  ++copies;
  return true;
}

bool Engine::CopyAction(WalkedFile& file, FileClass verdict, const std::string& targetFile,
                        const std::string& archive1, const std::string& version) {
  bool ok = true;
  const std::string& source = file.path;
  std::string target = targetFile;
  const FileStepSettings& s = FileStep();
  if (s.testRun) {
    PerFileBefore(target, source, ok);
    return ok;
  }

  if (verdict != FileClass::VersionOnly) {
    PerFileBefore(target, source, ok);
    // The old target is copied away before it is replaced.
    if (s.archive && FilePresent(target))
      ok = CopyAside(target, archive1, file.archiveCopies, "Kopieren ", "Archivpfad ");
  } else {
    // Only the version copy is missing.
    if (s.version && FilePresent(source))
      ok = CopyAside(source, version, file.versionCopies, "Version. ", "Versionspfad ");
    return ok;
  }
  // A failed archive copy: the target stays as it is and nothing runs after the file.
  if (!ok) return ok;

  if (s.move)
    ok = MoveAction(source, target, version, file.versionCopies);
  else
    ok = CopyWithVersion(source, file.record, NulTarget ? std::string("NUL") : target, version, file.versionCopies);
  if (!s.userLimit && s.showFreeSpace) {
    const std::int64_t available = GetAvailableSize(Display.AktZiel);
    Blocks.BlockSoll = static_cast<Currency>(static_cast<long double>(available) * kCurrencyScale / 1024);
  }
  if (ok && s.programAfterFile) ProgramAfterFile(target, source, ok);
  return ok;
}

bool Engine::MoveAction(const std::string& source, const std::string& target, const std::string& version,
                        int& versionCopies) {
  bool ok = true;
  auto move = [&] { ok = Write(copier::Move{source, target}, {{"Verschieben ", source, target}}).ok(); };
  if (!FileStep().version) {
    move();
    return ok;
  }
  if (!FilePresent(source)) {
    FehlerOK(app_, "Verschieben " + ShownPath(source) + " nicht gefunden!");
    return false;
  }
  if (Write(copier::MakeFolder{ExtractFileDir(version), nullptr, ExtractFileDir(source)}, {{"Versionspfad ", version}})
          .ok() &&
      Write(copier::Copy{source, version}, {{"Version. ", source, version}}).ok())
    ++versionCopies;
  DelOverwrite(target);
  move();
  return ok;
}

bool Engine::CopyWithVersion(const std::string& source, const FindRecord& record, const std::string& dest,
                             const std::string& version, int& versionCopies) {
  if (Debug2) {
    DebugTrace("FileScan1.FastFileCopy " + source);
    DebugTrace("FileScan1.FastFileCopy " + dest);
  }
  if (!FileStep().version) return PlainCopy(source, record, dest);
  if (!FilePresent(source)) {
    FehlerOK(app_, "Kopieren " + ShownPath(source) + " nicht gefunden!");
    return false;
  }
  if (!Write(copier::MakeFolder{ExtractFileDir(version), nullptr, ExtractFileDir(source)}, {{"Versionspfad ", version}})
           .ok())
    return PlainCopy(source, record, dest);
  DelOverwrite(dest);
  // The version copy becomes final before the target (in its batch too): a run killed
  // between the two leaves the old target, which the next run finds to copy again with
  // its version copy, never a current target without one.
  const bool ok =
      Write(copier::CopyTwice{source, version, dest}, {{"Kopieren ", source, dest}, {"Version. ", source, version}}).ok();
  if (!ok) return false;
  ++versionCopies;
  return ArchivBitHandler(source);
}

bool Engine::PlainCopy(const std::string& source, const FindRecord& record, const std::string& dest) {
  DelOverwrite(dest);
  // The walk's record of the file is handed on where it holds the stored attribute bits.
  const FindRecord* walked = FileScan1.Plan.SourceStored == StoredAttributes::Read ? &record : nullptr;
  const bool ok = Write(copier::Copy{source, dest, walked}, {{"Kopieren ", source, dest}}).ok();
  return ok && ArchivBitHandler(source);
}

}  // namespace kv
