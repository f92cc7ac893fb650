#pragma once
// Secrets inside ordinary text options of a job file: the login in parentheses of the
// proxy ("host:port(user:password)"), the user and password of an address
// ("https://user:password@host/"), and the parameters of an "xmap" program line (its
// third word is the share's password). The job file keeps them in the password envelope
// (docs/PasswordEnvelope.md), like the password fields; the clear form of older files
// is read as it stands and written sealed by the next save.
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace kv {

class Option;
class OptionModel;

// The program option whose line the parameter option belongs to ("XPAV" -> "XPRV"), or
// nullptr when the option is no program's parameters.
const char* ProgramOfParams(std::string_view params);

// The stored form of a text option's value: the value itself when it holds no secret.
// A value that could not be opened when it was read is stored as it was read, as long
// as the field still shows what the load left in it.
Status SealTextSecrets(const OptionModel& m, const Option& o, std::string& stored);

// Whether SealTextSecrets seals something of the option's value now (a secret in it that
// is not sealed yet and not one kept unread).
bool SealsASecret(const OptionModel& m, const Option& o);

// Sets the option from its stored text. A sealed part that this user's key cannot open
// leaves the field without it (the proxy keeps its host and port) and the stored text
// kept for the next save; the status says so, never with the value.
Status OpenTextSecrets(Option& o, const std::string& stored);

}  // namespace kv
