#include "engine/services/RunContext.h"

#include <cstdint>

#include "foundation/SealedValues.h"
#include "jobs/options/JobVariables.h"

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

Option& RunContext::O(const char* name) {
  CachedOption& cached = optionCache_[(reinterpret_cast<std::uintptr_t>(name) >> 3) % optionCache_.size()];
  if (cached.name == name) return *cached.option;
  auto it = options_.find(name);
  Option* o = it != options_.end() ? it->second : options_.emplace(name, &Session().Opt(name)).first->second;
  cached = {name, o};
  return *o;
}

}  // namespace kv
