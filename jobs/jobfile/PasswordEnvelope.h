#pragma once
// Protected password values in job and mail-settings files.
//
// A protected value is "KVPW1:" followed by base64 of nonce (12 bytes), ciphertext and
// tag (16 bytes) of AES-256-GCM under a random per-user key. The key lives in a file
// readable only by its owner, created on first use (docs/PasswordEnvelope.md). A value
// without the prefix is a plain password from an older file.
//
// No routine here writes a password, plain or protected, into a trace, log or error text.
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace kv {

inline constexpr std::string_view kPasswordEnvelopePrefix = "KVPW1:";

bool IsProtectedPassword(std::string_view value);

// The protected form of a password; the empty password stays empty.
Status ProtectPassword(std::string_view plain, std::string& out);

// The password of a stored value: a protected value is decrypted (an error when the key
// does not fit or the value was changed); any other value is the plain password.
Status UnprotectPassword(std::string_view stored, std::string& plain);

// The key file: $KARVENO_KEY_FILE when set, else <UserDataHome>/karveno/password.key.
std::string PasswordKeyFile();
// Tests point the key file elsewhere; an empty path restores the default.
void SetPasswordKeyFileForTesting(std::string path);

}  // namespace kv
