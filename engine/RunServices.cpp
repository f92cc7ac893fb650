/*
 * Default behaviour for the services that need more than an empty body. Program and SEPA requests
 * are answered with a failure value and, when SummeLog() allows it, a line in the summary; the
 * system information is really filled in. The shared default instance stands at the end.
 */
#include "engine/RunServices.h"

#include "engine/MemoText.h"
#include "engine/Runner.h"
#include "foundation/DateUtils.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "platform/Text.h"

namespace kv {

bool RunServices::Extern(Engine& engine, const std::string& program, const std::string& params,
                         std::int64_t waitSeconds, bool endAfterWait, bool wait) {
  (void)waitSeconds;
  (void)endAfterWait;
  (void)wait;
  // A name of blanks only counts as empty and as success, so an unused program line does not fail
  // the job.
  if (Trim(program).empty()) return true;
  // Nothing here can run a program: say so instead of reporting a success.
  if (engine.SummeLog())
    MemoAdd(engine.Log().dxMemoAll, "| " + FileStampText(Now()) + " : ( " + program + " " + params +
                                        " ) Externe Programme sind nicht verfügbar");
  return false;
}

int RunServices::ExternXSepa(Engine& engine, const std::string& program, const std::string& params) {
  if (engine.SummeLog())
    MemoAdd(engine.Log().dxMemoAll, "| " + FileStampText(Now()) + " : ( " + program + " " + params +
                                        " ) SEPA-Umwandlung ist nicht verfügbar");
  return 1;
}

void RunServices::SystemInfo(Engine& engine, StringList& memo) {
  (void)engine;
  ShowInfoAll(memo);
}

void RunServices::SystemCommand(Engine& engine, int command) {
  static const char* const kNames[] = {"", "Benutzer abmelden", "Windows neu starten", "Windows runterfahren"};
  // The range check guards the array index; 0 and values above 3 show "?". Unlike the program
  // calls, this line is written without asking SummeLog().
  const char* name = command >= 1 && command <= 3 ? kNames[command] : "?";
  DebugTrace(std::string("Systembefehl nicht ausgeführt: ") + name);
  MemoAdd(engine.Log().dxMemoAll, std::string("|   Systembefehl nicht ausgeführt : ") + name);
}

RunServices& DefaultRunServices() {
  // Built on the first call and shared by every caller; the class holds no data, so runs leave
  // nothing behind in it.
  static RunServices services;
  return services;
}

}  // namespace kv
