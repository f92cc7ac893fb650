#pragma once
// Passwords never reach a protocol file. The parts of a run mask passwords when they
// expand a text for the log; this is the last guard before the protocol leaves the
// program: every clear password of the current options is replaced by a mask.
#include <string>
#include <vector>

#include "engine/services/RunContext.h"
#include "platform/StringList.h"

namespace kv {

// Shorter passwords are not masked: masking every "1" or "ab" of a protocol would make
// it unreadable, and such a password is no protection anyway.
inline constexpr std::size_t kMinMaskedSecretLength = 4;

// The clear passwords of the run's options: every password option and the password in
// the parentheses of the proxy option ("host:port(user:password)"); longest first, so
// that a password holding another is masked whole.
std::vector<std::string> RunSecrets(RunContext& run);

// Every occurrence of a secret of at least kMinMaskedSecretLength bytes in the lines
// replaced by "********". Returns the number of replacements.
int MaskSecrets(StringList& lines, const std::vector<std::string>& secrets);

}  // namespace kv
