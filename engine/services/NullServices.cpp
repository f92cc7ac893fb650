#include "engine/services/RunContext.h"
#include "engine/MemoText.h"
#include "engine/services/RunServices.h"
#include "foundation/DateUtils.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "platform/Text.h"

namespace kv {

bool ProgramRunner::RunProgram(RunContext& run, const ProgramLine& line) {
  // A blank program counts as success and leaves no summary line.
  if (Trim(line.Program).empty()) return true;
  // Nothing here can run a program: say so instead of reporting a success.
  if (run.SummeLog())
    MemoAdd(run.Log().dxMemoAll, "| " + FileStampText(Now()) + " : ( " + line.Program + " " + line.Params +
                                        " ) Externe Programme sind nicht verfügbar");
  return false;
}

int SepaConverter::ConvertPayments(RunContext& run, const std::string& program, const std::string& params) {
  if (run.SummeLog())
    MemoAdd(run.Log().dxMemoAll, "| " + FileStampText(Now()) + " : ( " + program + " " + params +
                                        " ) SEPA-Umwandlung ist nicht verfügbar");
  return 1;
}

void SystemStep::SystemInfo(RunContext& run, StringList& memo) {
  (void)run;
  ShowInfoAll(memo);
}

void SystemStep::SystemCommand(RunContext& run, int command) {
  static const char* const kNames[] = {"", "Benutzer abmelden", "Windows neu starten", "Windows runterfahren"};
  // The range check keeps the index inside kNames: 2 gives the restart text, while 0 or 4 gives
  // "?".
  const char* name = command >= 1 && command <= 3 ? kNames[command] : "?";
  DebugTrace(std::string("Systembefehl nicht ausgeführt: ") + name);
  MemoAdd(run.Log().dxMemoAll, std::string("|   Systembefehl nicht ausgeführt : ") + name);
}

// The defaults are static, so the pointers handed out outlast this call; all callers share the
// same objects, which hold no fields. Pointers already set stay untouched.
RunServices WithNullDefaults(RunServices services) {
  static ProtocolSink protocol;
  static ProgramRunner programs;
  static SepaConverter sepa;
  static DataStep data;
  static MailStep mail;
  static WebStep web;
  static SystemStep system;
  static SyncListSink syncList;
  if (!services.Protocol) services.Protocol = &protocol;
  if (!services.Programs) services.Programs = &programs;
  if (!services.Sepa) services.Sepa = &sepa;
  if (!services.Data) services.Data = &data;
  if (!services.Mail) services.Mail = &mail;
  if (!services.Web) services.Web = &web;
  if (!services.System) services.System = &system;
  if (!services.SyncList) services.SyncList = &syncList;
  return services;
}

}  // namespace kv
