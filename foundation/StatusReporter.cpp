/*
 * Keeps the state of a status report in globals and moves it through a session: MeldungInit opens
 * it and fills the fields, MeldungStart lets MeldungSendTimer refresh them at its ticks, and
 * MeldungFinal closes it and waits. While DashEnabled is false these calls return early and leave
 * at most a debug line, so the flag must be set before the first of them. The run time comes from
 * a stopwatch slot that is started and read here but not stopped. DashboardQueryText turns the
 * same globals into text at any time.
 */
#include "foundation/StatusReporter.h"

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "foundation/FoundationLists.h"
#include "foundation/Identity.h"
#include "foundation/IniHelpers.h"
#include "foundation/Placeholders.h"
#include "foundation/ProgramFiles.h"
#include "foundation/Stopwatch.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "platform/EventPump.h"
#include "platform/Termination.h"
#include "platform/Text.h"

namespace kv {

// No report leaves the computer, so the address is only shown; the host is ours.
const char* const kDashDefaultServer = "https://dashboard.karveno.local/admin/dashboard.asp";

bool DashEnabled = false;
bool DashSession = false;
bool DashSending = false;
bool DashBusy = false;
std::string DashServer = kDashDefaultServer;
std::int64_t DashTimeout = 0;
DashEvent DashMeldung = DashEvent::None;
std::int64_t DashDauer = 0;
std::string DashModul;
std::string DashTyp;
std::string DashInfo;
std::int64_t DashUserId = 0;
std::string DashUserName;
std::string DashUserTel;
std::string DashUserMail;
std::string DashProxy;

namespace {

// Held in a function-local static so that it exists from its first use; while it is empty,
// FinalPause makes the real pause.
std::function<void(int)>& PauseHook() {
  static std::function<void(int)> pause;
  return pause;
}

// The final report's pause keeps the window alive; a termination signal ends it.
void FinalPause() {
  constexpr int kSteps = 70;
  constexpr int kStepMs = 100;
  if (PauseHook()) {
    PauseHook()(kSteps * kStepMs);
    return;
  }
  // 70 steps of 100 ms make the 7 seconds. Messages are processed between the short steps, so
  // other handlers can run while MeldungFinal has not yet returned.
  for (int i = 0; i < kSteps; ++i) {
    if (SleepUnlessTerminated(kStepMs)) break;
    ProcessMessages();
  }
}

// The reporter's line while it is switched off ("fu" is the foundation's module tag).
bool Disabled(const char* what) {
  if (DashEnabled) return false;
  // The list may not exist when a call comes, so it is checked first; the caller gets true and
  // returns either way.
  if (ListExists(&DebugInfo)) DebugInfo.Add(ProgramBaseName + " . fu . " + what);
  return true;
}

std::string Lowered(const std::string& s) { return AnsiLowerCase(Trim(s)); }

}  // namespace

void MeldungServer(const std::string& server) {
  if (Disabled("Dashboard is disabled - MeldnungServer")) return;
  // The comparison is exact: only the lower-case word or an empty text leads to the INI setting.
  if (!server.empty() && server != "default") DashServer = server;
  else DashServer = LoadProgramSettings(".INI").ReadString("DashBoard", "Server", kDashDefaultServer);
  if (ListExists(&DebugInfo)) DebugInfo.Add("Dashboard Server = " + DashServer);
}

void MeldungInit(std::int64_t timeoutMinutes, DashEvent event, const std::string& module, const std::string& type,
                 const std::string& info) {
  if (Disabled("Dashboard is disabled - MeldungInit")) return;
  DashSession = true;
  // A run start begins the time. A program end only reads it, so the slot goes on running and
  // MeldungFinal can still read a duration.
  if (event == DashEvent::RunStart) StartUhr(kDashStopwatchSlot);
  else if (event == DashEvent::End) DashDauer = StopUhrSek(kDashStopwatchSlot);
  DashTimeout = timeoutMinutes;
  const int number = static_cast<int>(event);
  // An enum value made by a cast can lie outside the named kinds: 7 or -1 becomes None, while 4
  // stays AutoEnd.
  DashMeldung = number < static_cast<int>(DashEvent::None) || number > static_cast<int>(DashEvent::AutoEnd)
                    ? DashEvent::None
                    : event;
  DashModul = Lowered(module);
  DashTyp = Lowered(type);
  DashInfo = info;
  myDbg("MeldungInit " + DashModul + " " + DashTyp + " " + DashInfo);
  // Comes last because the send step takes no arguments: the globals above are the report.
  MeldungSendHttp();
}

void MeldungFinal() {
  if (Disabled("Dashboard is disabled - MeldnungFinal")) return;
  if (!DashSession) return;
  // Cleared before the pause, whose message processing could lead back into this function; a
  // second call then returns at the check above.
  DashSession = false;
  // Ticks that arrive during the pause must not follow the final report with another one.
  MeldungStop();
  // The old kind decides the new one: AutoStart (3) becomes AutoEnd (4), any other kind becomes
  // End (2).
  DashMeldung = DashMeldung == DashEvent::AutoStart ? DashEvent::AutoEnd : DashEvent::End;
  DashDauer = StopUhrSek(kDashStopwatchSlot);
  myDbg("MeldungFinal " + DashModul + " " + DashTyp + " " + DashInfo);
  MeldungSendHttp();
  FinalPause();
}

void MeldungStart() {
  if (Disabled("Dashboard is disabled - MeldungStart")) return;
  DashSending = true;
}

void MeldungStop() {
  if (Disabled("Dashboard is disabled - MeldungStop")) return;
  DashSending = false;
}

void MeldungSendHttp() {
  if (Disabled("Dashboard is disabled - MeldungSendHttp")) return;
  // A report never leaves the computer: nothing is sent and nothing is written.
}

void MeldungSendTimer() {
  if (Disabled("Dashboard - MeldnungSendTimer Exit")) return;
  // DashBusy drops a tick that arrives while an earlier one is still being handled.
  if (!DashSending || DashBusy) return;
  DashBusy = true;
  // The duration is refreshed only while the last event is a run start; with other kinds DashDauer
  // keeps its last value.
  if (DashMeldung == DashEvent::RunStart) DashDauer = StopUhrSek(kDashStopwatchSlot);
  MeldungSendHttp();
  DashBusy = false;
}

void DashboardQueryText(std::string& text) {
  try {
    const std::pair<const char*, std::string> fields[] = {
        {"?PCN=", AnsiLowerCase(getEnvVar("COMPUTERNAME"))},
        {"&IP4=", LocalIPv4Text},
        {"&PROG=", AnsiLowerCase(GetProgShortName())},
        {"&PVERSION=", AnsiLowerCase(ProgFileVersion)},
        {"&TIMEOUT=", std::to_string(DashTimeout)},
        {"&MELDUNG=", std::to_string(static_cast<int>(DashMeldung))},
        {"&DAUER=", std::to_string(DashDauer)},
        {"&MODUL=", DashModul},
        {"&TYP=", DashTyp},
        {"&INFO=", DashInfo},
        {"&USERID=", std::to_string(DashUserId)},
        {"&USERNAME=", DashUserName},
        {"&USERTEL=", DashUserTel},
        {"&USERMAIL=", DashUserMail},
    };
    // Built in a local string and moved out as the last step, so an exception on the way cannot
    // leave the caller with half a text.
    std::string out = DashServer;
    for (const auto& [key, value] : fields) out += key + value + "\r\n";
    // The last field has already ended its own line, so this CR LF produces the blank line.
    out += "\r\n(proxy=" + DashProxy + ")";
    text = std::move(out);
  } catch (const std::exception& e) {
    DebugTrace(std::string("Fehler:") + e.what());
  }
}

void ResetStatusReporter() {
  // The stopwatch slot and the pause hook are not part of this reset and keep their state.
  DashEnabled = DashSession = DashSending = DashBusy = false;
  DashServer = kDashDefaultServer;
  DashTimeout = 0;
  DashMeldung = DashEvent::None;
  DashDauer = 0;
  DashModul.clear();
  DashTyp.clear();
  DashInfo.clear();
  DashUserId = 0;
  DashUserName.clear();
  DashUserTel.clear();
  DashUserMail.clear();
  DashProxy.clear();
}

void SetStatusReporterPauseForTesting(std::function<void(int ms)> pause) { PauseHook() = std::move(pause); }

}  // namespace kv
