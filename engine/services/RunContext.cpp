/*
 * Gives the task families their narrow access to the run. Most calls pass straight through to the
 * shared RunState, which is held by reference and so must outlive the context. Text expansion goes
 * through the replaceable expander if one is set, otherwise through the job variables, and option
 * lookups are remembered here by the address of their name.
 */
#include "engine/services/RunContext.h"

#include <cstdint>

#include "engine/FileCounts.h"
#include "foundation/ExpandedText.h"
#include "foundation/TextUtils.h"
#include "jobs/options/JobVariables.h"
#include "jobs/state/ErrorLimits.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/state/RunState.h"

namespace kv {

RunContext::RunContext(RunState& state, RunServices services)
    : app_(state), services_(WithNullDefaults(services)) {}

JobSession& RunContext::Session() { return app_.Session; }
LogBook& RunContext::Log() { return app_.Log; }
RunFlags& RunContext::Flags() { return app_; }
ErrorCounters& RunContext::Errors() { return app_; }
DialogHooks& RunContext::Dialogs() { return app_.Dialogs(); }
bool RunContext::HaltRequested() const { return app_.HaltRequested(); }
bool RunContext::HaltMarkSet() const { return app_.A_Halt.Tag == 1; }
void RunContext::SetHaltMark() { app_.A_Halt.Tag = 1; }
void RunContext::ClearHaltMark() { app_.A_Halt.Tag = 0; }
bool RunContext::SingleJobRun() const { return app_.A_Selected.Tag == 1; }
WindowHost& RunContext::Host() { return app_.Host(); }
WindowCommands& RunContext::Commands() { return app_.Commands(); }
const std::string& RunContext::UpdateUrl() const { return app_.UpdateUrl; }
const std::string& RunContext::UpdatePublicKey() const { return app_.UpdatePublicKey; }
const std::string& RunContext::CaFile() const { return app_.CaFile; }

void RunContext::TallyFile(FileClass c, Currency size) {
  // A class without a counter row is left out of the counts.
  if (const FileCountRow* row = FileCountRowOf(c)) Tally(Files, *row, size);
}

void RunContext::ShowCopyBar(std::int64_t position, std::int64_t max) {
  Display.CopyBarMax = max;
  Display.CopyBarPos = position;
}

void RunContext::SetExpander(VarExpander expander) { expander_ = std::move(expander); }

std::string RunContext::ExpandAt(std::string_view text, TDateTime base) {
  if (expander_) return expander_(app_, text, base).Open();
  // Text that cannot hold a variable is returned as it is, without the expansion. A set expander
  // is asked before this test, so it sees every text.
  if (!MayHoldJobVariables(text)) return std::string(text);
  return getkarvenovar(text, base, app_.Session).text;
}

ExpandedText RunContext::ExpandPieces(std::string_view text) {
  if (expander_) return expander_(app_, text, Session().RunStartTime);
  return getkarvenovarPieces(text, Session().RunStartTime, app_.Session).text;
}

std::string RunContext::Expand(std::string_view text) { return ExpandAt(text, Session().RunStartTime); }

void RunContext::ShowRunStatus(const std::string& suffix) {
  // The suffix is stored first because the refresh takes no text and can only show what the state
  // holds.
  app_.RunStatusSuffix = suffix;
  app_.Host().RefreshRunDisplay();
}

bool RunContext::ReportError(const std::string& message) { return FehlerOK(app_, message); }

void RunContext::ResetErrorCounters() { ClearErrorCounters(app_); }

// The kv:: is needed: inside the class the bare name finds the member, which takes no argument.
LimitsReached RunContext::ReachedErrorLimits() { return app_.Reached(kv::CurrentErrorLimits(app_)); }

ErrorLimits RunContext::CurrentErrorLimits() const { return kv::CurrentErrorLimits(app_); }

void RunContext::BreakJobOnlyOnDataErrorLimits() { kv::BreakJobOnlyOnDataErrorLimits(app_); }

void RunContext::DebugLine(const std::string& text) { DebugMemoLine(app_, text); }

void RunContext::Notice(const std::string& text) {
  if (app_.Notice) app_.Notice(text);
}

bool RunContext::StopSwitchGiven() const { return app_.Optionen.Contains("/stop"); }

void RunContext::CloseWindowAfterRun() {
  app_.A_Start.Tag = -1;
  app_.Host().CloseMainWindow();
}

void RunContext::EndOfRun(const RunSummary& summary) {
  // These marks are only ever set here, so a later run without errors does not take back an
  // earlier one's.
  if (summary.halted) app_.AnyRunHalted = true;
  if (summary.errors > 0 || summary.refused > 0 || summary.mailFailed) app_.AnyRunWithErrors = true;
  if (app_.RunEnded) app_.RunEnded(summary);
}

Option& RunContext::O(const char* name) {
  // The slot comes from the address: 0x1008 shifted by 3 is 513, and modulo 256 that is slot 1.
  // Address 0x1808 gives 769 and lands there too; the two then displace each other, and the map
  // still finds both.
  CachedOption& cached = optionCache_[(reinterpret_cast<std::uintptr_t>(name) >> 3) % optionCache_.size()];
  if (cached.name == name) return *cached.option;
  auto it = options_.find(name);
  // The pointer is kept for the life of the context and not looked up again, so the session's
  // options must stay where they are.
  Option* o = it != options_.end() ? it->second : options_.emplace(name, &Session().Opt(name)).first->second;
  cached = {name, o};
  return *o;
}

}  // namespace kv
