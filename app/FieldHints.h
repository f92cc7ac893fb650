#pragma once
// The hints of fields whose catalogue entry has only its switch, or nothing: what the
// field takes, in a short German sentence (the switch stays in front where there is one).
#include <string>

namespace kv {

// The hint text for the option, or empty when the catalogue's own hint is all there is.
std::string FieldHint(const std::string& name);

}  // namespace kv
