#include "engine/services/RunContext.h"

#include <cstdint>

#include "foundation/SealedValues.h"
#include "foundation/TextUtils.h"
#include "jobs/options/JobVariables.h"
#include "jobs/state/ErrorLimits.h"
#include "jobs/state/ErrorReport.h"

namespace kv {

RunContext::RunContext(RunState& state, RunServices services)
    : app_(state), services_(WithNullDefaults(services)) {}

void RunContext::SetExpander(VarExpander expander) { expander_ = std::move(expander); }

std::string RunContext::ExpandAt(std::string_view text, TDateTime base) {
  if (expander_) return expander_(app_, text, base, nullptr);
  if (!MayHoldJobVariables(text)) return std::string(text);
  return getkarvenovar(text, base, app_.Session).text;
}

std::string RunContext::ExpandSealed(std::string_view text, SealedValues& seals) {
  if (expander_) return expander_(app_, seals.Neutralize(text), Session().RunStartTime, &seals);
  return getkarvenovarSealed(text, Session().RunStartTime, app_.Session, seals).text;
}

std::string RunContext::Expand(std::string_view text) { return ExpandAt(text, Session().RunStartTime); }

void RunContext::ShowRunStatus(const std::string& suffix) {
  app_.RunStatusSuffix = suffix;
  app_.Host().RefreshRunDisplay();
}

bool RunContext::ReportError(const std::string& message) { return FehlerOK(app_, message); }

void RunContext::ResetErrorCounters() { ClearErrorCounters(app_); }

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
  if (summary.halted) app_.AnyRunHalted = true;
  if (summary.errors > 0 || summary.refused > 0 || summary.mailFailed) app_.AnyRunWithErrors = true;
  if (app_.RunEnded) app_.RunEnded(summary);
}

Option& RunContext::O(const char* name) {
  CachedOption& cached = optionCache_[(reinterpret_cast<std::uintptr_t>(name) >> 3) % optionCache_.size()];
  if (cached.name == name) return *cached.option;
  auto it = options_.find(name);
  Option* o = it != options_.end() ? it->second : options_.emplace(name, &Session().Opt(name)).first->second;
  cached = {name, o};
  return *o;
}

}  // namespace kv
