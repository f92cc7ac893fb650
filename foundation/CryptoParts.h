#pragma once
// The cryptography the program needs: random bytes, AES-256-GCM for protected
// passwords, the check of a signed update, SHA-256 fingerprints and the library's
// version. They and libcrypto are the module "karveno-crypto.so", which the program
// loads only when a password is protected or read, an update checked or a mailing
// fingerprinted; this header is all the program includes of it
// (foundation/crypto/CryptoPartsEntry.cpp makes it).
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace kv {

inline constexpr std::size_t kAesGcmKeyBytes = 32;
inline constexpr std::size_t kAesGcmNonceBytes = 12;
inline constexpr std::size_t kAesGcmTagBytes = 16;

// What the check of a detached signature found.
enum class SignatureCheck { Valid, Invalid, KeyUnreadable, KeyUnfit, LibraryFailed };

class CryptoParts {
 public:
  virtual ~CryptoParts() = default;
  // n bytes of the library's random generator; false when it has none to give.
  [[nodiscard]] virtual bool RandomBytes(unsigned char* out, std::size_t n) = 0;
  // AES-256-GCM with a 12-byte nonce and the associated data: out receives the cipher
  // text (plain.size() bytes) followed by the 16-byte tag.
  [[nodiscard]] virtual bool SealAesGcm(std::string_view key, std::string_view nonce, std::string_view aad,
                                        std::string_view plain, unsigned char* out) = 0;
  // The reverse: sealed is the cipher text and its tag; out receives sealed.size() - 16
  // bytes. False when the key does not fit or the bytes were changed.
  [[nodiscard]] virtual bool OpenAesGcm(std::string_view key, std::string_view nonce, std::string_view aad,
                                        std::string_view sealed, unsigned char* out) = 0;
  // A detached signature of data under a public key, given as PEM text or as base64 of
  // its DER form: Ed25519 signs the data itself, the other kinds its SHA-256.
  virtual SignatureCheck VerifySignature(std::string_view publicKey, std::string_view data,
                                         std::string_view signature) = 0;
  // The 32 bytes of SHA-256.
  virtual std::string Sha256(std::string_view bytes) = 0;
  virtual std::string LibraryVersion() = 0;
};

// The module's parts, loaded on the first call and kept for the process's life; the
// error line "Der Kryptografieteil <Pfad> konnte nicht geladen werden: <Grund>" when the
// module cannot be loaded.
Result<CryptoParts*> LoadCryptoParts();

inline constexpr const char* kCryptoModuleName = "karveno-crypto.so";
inline constexpr const char* kCryptoPartsEntry = "karveno_crypto_parts";

}  // namespace kv

// The entry itself, where the parts are linked into the program that calls them (the
// tests link them; the program has them only in the module, and finds it null).
extern "C" kv::CryptoParts* karveno_crypto_parts() __attribute__((weak));
