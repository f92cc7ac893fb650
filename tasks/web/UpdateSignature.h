#pragma once
// The detached signature of an update package: SHA-256 signed with the maker's RSA or
// EC key (or an Ed25519 signature), checked against the public key of the CFG file.
#include <string>

#include "platform/Status.h"

namespace kv {

// Ok when signature is a valid signature of the file's bytes by publicKey (base64 of
// the DER SubjectPublicKeyInfo, or PEM text). Every other case is an error with a
// German text, also an empty key or signature.
Status VerifyDetachedSignature(const std::string& filePath, const std::string& signature,
                               const std::string& publicKey);

}  // namespace kv
