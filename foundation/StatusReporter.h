#pragma once
// The status reporter for a central dashboard: which computer and program instance
// runs, what it does, what happened last and how long the current run has taken.
// A report never leaves the computer: the send step makes no request. What the
// reporter produces is its state, lines in DebugInfo and, on demand, the query text a
// report would carry. GUI thread only (the timer hands its ticks over to it).
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

// Event kinds of a report (DashMeldung); the numbers are those a report carries.
enum class DashEvent {
  None = 0,
  RunStart = 1,   // a run starts
  End = 2,        // program end, session end
  AutoStart = 3,  // the automatic mode starts or resumes after a run
  AutoEnd = 4,    // the automatic mode ends
};

// The stopwatch slot that measures the current run.
constexpr int kDashStopwatchSlot = 12;

// The dashboard page used when neither the caller nor the program INI names one.
extern const char* const kDashDefaultServer;

extern bool DashEnabled;   // the reporter works (the program INI's "KVN" "dashboard" = "1")
extern bool DashSession;   // a report session is open (MeldungInit .. MeldungFinal)
extern bool DashSending;   // ticks may refresh and send (MeldungStart .. MeldungStop)
extern bool DashBusy;      // a tick is being handled
extern std::string DashServer;
extern std::int64_t DashTimeout;  // monitoring time-out in minutes
extern DashEvent DashMeldung;     // the event of the last report
extern std::int64_t DashDauer;    // whole seconds of the current run
extern std::string DashModul;     // trimmed, lower case
extern std::string DashTyp;       // trimmed, lower case
extern std::string DashInfo;      // the callers pass the command line
extern std::int64_t DashUserId;   // the user fields: nothing sets them
extern std::string DashUserName;
extern std::string DashUserTel;
extern std::string DashUserMail;
extern std::string DashProxy;     // stored, never set by a caller

// Chooses the dashboard address ("default" or empty: the program INI's setting).
void MeldungServer(const std::string& server);
// Opens a report session (again, when one is open) and sends its first report. An
// event kind outside None to AutoEnd is stored as None.
void MeldungInit(std::int64_t timeoutMinutes, DashEvent event, const std::string& module, const std::string& type,
                 const std::string& info);
// Closes an open session with its final kind (4 after the automatic mode, else 2),
// sends the last report and pauses 7 seconds; nothing on a closed session.
void MeldungFinal();
// Lets timer ticks refresh the duration and send, or stops them.
void MeldungStart();
void MeldungStop();
// The send step: no request is made.
void MeldungSendHttp();
// Tick handler of the status reporter's timer xDashBoard.
void MeldungSendTimer();
// The query text of a report with the current state: the server followed by one
// "key=value" line per field (CR LF each), a blank line and "(proxy=...)". Works
// whether the reporter is enabled or not; on an error the text is left unchanged.
void DashboardQueryText(std::string& text);

// Back to the initial state (tests, a new start-up).
void ResetStatusReporter();
// Tests replace the 7-second pause of MeldungFinal (called with the milliseconds).
void SetStatusReporterPauseForTesting(std::function<void(int ms)> pause);

}  // namespace kv
