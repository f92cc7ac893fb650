/*
 * Turns a command number from 1 to 3 into the matching system request; an accepted one leaves only
 * a trace line, a refused one a line with the reason in the summary memo.
 */
#include "tasks/programs/ProgramSystemStep.h"

#include "engine/services/RunContext.h"
#include "engine/MemoText.h"
#include "foundation/SystemExit.h"
#include "foundation/Trace.h"

namespace kv {

void ProgramSystemStep::SystemCommand(RunContext& run, int command) {
  static const char* const kNames[] = {"", "Benutzer abmelden", "Windows neu starten", "Windows runterfahren"};
  // Any other number is dropped silently, which also keeps the index into kNames in range.
  if (command < 1 || command > 3) return;
  const Status accepted = command == 1 ? WinLogoff() : command == 2 ? WinReboot() : WinShutdown();
  if (accepted) {
    DebugTrace(std::string("Systembefehl : ") + kNames[command]);
    return;
  }
  MemoAdd(run.Log().dxMemoAll,
          std::string("|   Systembefehl fehlgeschlagen : ") + kNames[command] + " " + accepted.text);
}

}  // namespace kv
