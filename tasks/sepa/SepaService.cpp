#include "tasks/sepa/SepaService.h"

#include "engine/services/RunContext.h"
#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {
namespace {

std::string ProgramLineText(const std::string& first, const std::string& second, const std::string& message) {
  return FileStampText(Now()) + " : ( " + first + " " + second + " ) " + message;
}

void Info(RunContext& run, const std::string& first, const std::string& second, const std::string& message) {
  if (run.SummeLog()) MemoAdd(run.Log().dxMemoAll, "| " + ProgramLineText(first, second, message));
}

}  // namespace

int SepaService::ConvertPayments(RunContext& run, const std::string& program, const std::string& params) {
  const std::string file = Trim(params);
  if (file.empty() || !FileExists(file)) {
    // The error limits apply; the runner counts the failure.
    (void)run.ReportError(ProgramLineText(program, file, " nicht gefunden"));
    return -888;
  }
  const std::string xml = ChangeFileExt(file, ".xml");
  Info(run, program, file, " gefunden");
  Info(run, program, xml, " wird erstellt");

  SepaRunSetup setup = CurrentSepaRunSetup();
  if (!libraryPath_.empty()) setup.LibraryPath = libraryPath_;
  // Nothing else makes the library's data and user folders; its init refuses missing ones.
  (void)ForceDirsW(setup.Folders.Data);
  (void)ForceDirsW(setup.Folders.User);
  const int init = SepaXMLInit(setup.LibraryPath, setup.Folders);
  Info(run, program, "Init", init != 0 ? SepaXMLInitText(init) : std::string(" erfogreich"));

  const std::string protocol = ChangeFileExt(file, "") + "-" + FileStampText(Now()) + ".log";
  // A termination signal or the halt ends a long conversion at once (the window's halt
  // mark is seen once messages are processed; the signal's mark at any time).
  conversion_.StopRequested = [&run] { return run.HaltRequested(); };
  const Status converted = conversion_.SepaZahlung(setup, file, xml, protocol, LibraryLog::On);
  const int code = converted.code;
  if (code == kSepaHalted)
    Info(run, program, xml, " nicht erstellt, von Benutzer angehalten");
  else if (code != 0)
    Info(run, program, xml, " Fehler " + std::to_string(code) + " " + converted.text);
  else
    Info(run, program, xml, " wurde erstellt");
  SepaFree(library_);
  return code;
}

}  // namespace kv
