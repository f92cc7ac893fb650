#pragma once
// What a task family may use of a run: the option values, the expansion of job texts,
// the log book, the run flags and error counters, the dialogs, the halt test, the other
// families' services, and the few figures of the run a family reads or counts. The
// engine is one (Engine derives from it); a family sees nothing else of the engine.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Counters.h"
#include "engine/RunDisplay.h"
#include "engine/services/RunServices.h"
#include "engine/walk/FileClass.h"
#include "foundation/ExpandedText.h"
#include "jobs/options/JobSession.h"
#include "jobs/state/DialogHooks.h"
#include "jobs/state/ErrorCounters.h"
#include "jobs/state/LogBook.h"
#include "jobs/state/RunFlags.h"
#include "jobs/state/RunSummary.h"
#include "jobs/state/WindowCommands.h"
#include "jobs/state/WindowHost.h"
#include "platform/DateTime.h"

namespace kv {

// The program's shared state stays behind the steps below: a family reaches none of it
// but through them (the engine, which derives from the context, includes it).
struct RunState;

// Placeholder expansion of job texts at a time base, every value a piece of its own
// (getkarvenovarPieces).
using VarExpander = std::function<ExpandedText(RunState& state, std::string_view text, TDateTime base)>;

class RunContext {
 public:
  explicit RunContext(RunState& state, RunServices services = {});
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // What the run shares with the program (the window's own state stays the window's),
  // in the narrow steps below.
  JobSession& Session();
  LogBook& Log();
  RunFlags& Flags();
  ErrorCounters& Errors();
  DialogHooks& Dialogs();
  // The halt mark or a termination signal.
  bool HaltRequested() const;
  // The halt mark alone (A_Halt.Tag), setting it and clearing it.
  bool HaltMarkSet() const;
  void SetHaltMark();
  void ClearHaltMark();
  // A single-job run (A_Selected.Tag).
  bool SingleJobRun() const;
  // The window and its commands (each a stand-in without a window).
  WindowHost& Host();
  WindowCommands& Commands();
  // The run status display shows the text after the job's status.
  void ShowRunStatus(const std::string& suffix);
  // FehlerOK: one error of the run reported (the caller counts it); false to stop.
  [[nodiscard]] bool ReportError(const std::string& message);
  // ClearErrorCounters (not ErrorCountAll).
  void ResetErrorCounters();
  // Which error limits the counters have reached.
  [[nodiscard]] LimitsReached ReachedErrorLimits();
  // The limits that check takes (the running job's, read once at its start).
  [[nodiscard]] ErrorLimits CurrentErrorLimits() const;
  // BreakJobOnlyOnDataErrorLimits: a reached limit ends the job's data steps only.
  void BreakJobOnlyOnDataErrorLimits();
  // DebugMemoLine: a line of the debug memo when its dashboard options ask for one.
  void DebugLine(const std::string& text);
  // A line for standard error at once (nothing without a host that shows it).
  void Notice(const std::string& text);
  // "/stop" given: the program ends once the run is over.
  bool StopSwitchGiven() const;
  // The start state "close after the run", and the window closed.
  void CloseWindowAfterRun();
  // What a run came to: the exit status learns a halt or an error, and the host gets
  // the summary (the line of a command-line run).
  using RunSummary = kv::RunSummary;
  void EndOfRun(const RunSummary& summary);
  // The program's update address and signing key, and a further CA bundle for HTTPS
  // (empty: the system's store only).
  const std::string& UpdateUrl() const;
  const std::string& UpdatePublicKey() const;
  const std::string& CaFile() const;

  // Every family's pointer may be called: missing ones are their null defaults.
  const RunServices& Services() const { return services_; }
  void SetServices(RunServices services) { services_ = WithNullDefaults(services); }
  // Replaces the expansion (the job variables); empty: the foundation's placeholders.
  void SetExpander(VarExpander expander);
  // getkarvenovar at RunStartTime, or at the given time base.
  std::string Expand(std::string_view text);
  std::string ExpandAt(std::string_view text, TDateTime base);
  // Expand with every value a piece of its own (for a text that a shell, a server or a
  // built-in reads: each decides for a value where it stands).
  ExpandedText ExpandPieces(std::string_view text);

  // Options by name, the control looked up once. The name's address is the key, so the
  // name is a literal or an entry of a table that lives as long as the program; a name
  // put together at run time takes the string form, looked up each time.
  Option& O(const char* name);
  Option& O(std::string_view name) { return Session().Opt(name); }
  // An option the job's model may lack (nullptr then).
  Option* Find(std::string_view name) { return Session().Find(name); }
  bool Checked(const char* name) { return O(name).Checked(); }
  bool CheckedOrGrayed(const char* name) { return O(name).State() != CheckState::Unchecked; }
  bool Grayed(const char* name) { return O(name).State() == CheckState::Grayed; }
  std::string Text(const char* name) { return O(name).Text(); }
  long long Value(const char* name) { return O(name).Value(); }
  bool SummeLog() { return CheckedOrGrayed("SummeLog"); }

  // ---- what the families read and count of the run -------------------------------
  // The moment the run phase started (not per repetition).
  TDateTime RunStartStamp = 0;
  // The protocol folder as the pass driver expanded it (empty before the first pass).
  std::string LogFolder;
  // The file counters of the running job, and one file more of a class in them without
  // a protocol line (a family's own file, a download: its caller writes its lines).
  const FileCounters& Counted() const { return Files; }
  void TallyFile(FileClass c, Currency size);
  // The run display as it stands, and its copy bar moved (a download's percent).
  const RunDisplay& Shown() const { return Display; }
  void ShowCopyBar(std::int64_t position, std::int64_t max);
  // A new log book (pass mode -1): the protocol clears its job-description lists.
  std::function<void()> OnNewLogBook;

 protected:
  ~RunContext() = default;
  // The engine counts and shows in these itself; the families through the calls above.
  FileCounters Files;
  RunDisplay Display;
  // Whether SetExpander replaced the expansion (whose results may then change with
  // anything, not only with the job variables).
  bool ExpanderSet() const { return static_cast<bool>(expander_); }

  RunState& app_;

 private:
  RunServices services_;
  VarExpander expander_;
  std::unordered_map<const char*, Option*> options_;
  // The last option asked for in each slot (by the name's address): a run asks for the
  // same few names many times at every file, and the map's lookup cost it a division.
  struct CachedOption {
    const char* name = nullptr;
    Option* option = nullptr;
  };
  std::array<CachedOption, 256> optionCache_{};
};

}  // namespace kv
