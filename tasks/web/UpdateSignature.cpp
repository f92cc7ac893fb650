/*
 * Checks a file's bytes against a detached signature and a public key given as configuration text.
 * A missing key or signature is refused first, then the crypto library is loaded and the whole
 * file read into memory. KeyText restores the key's line breaks just before the check, and only
 * the Valid result gives Ok.
 */
#include "tasks/web/UpdateSignature.h"

#include "foundation/CryptoParts.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {
namespace {

// The key as the library reads it: PEM in one INI line keeps its line breaks as "\n";
// any other text is base64 of the key's DER form.
std::string KeyText(const std::string& text) {
  std::string key = Trim(text);
  if (key.rfind("-----BEGIN", 0) != 0) return key;
  std::string pem;
  for (std::size_t i = 0; i < key.size(); ++i) {
    // The four characters A\nB become A, a real line break and B; a backslash at the very end is
    // copied as it is.
    if (key[i] == '\\' && i + 1 < key.size() && key[i + 1] == 'n') {
      pem.push_back('\n');
      ++i;
    } else {
      pem.push_back(key[i]);
    }
  }
  pem.push_back('\n');
  return pem;
}

}  // namespace

Status VerifyDetachedSignature(const std::string& filePath, const std::string& signature,
                               const std::string& publicKey) {
  if (Trim(publicKey).empty())
    return Status::Error(-1, "Kein öffentlicher Schlüssel für Aktualisierungen eingetragen (UpdatePublicKey)");
  if (signature.empty()) return Status::Error(-1, "Die Signatur der neuen Version fehlt");
  Result<CryptoParts*> crypto = LoadCryptoParts();
  if (!crypto) return crypto.status();
  std::string data;
  if (Status st = ReadFileBytes(filePath, data); !st.ok()) return st;
  // Invalid leaves the switch for the error below it, so a result without a return of its own ends
  // as a refusal.
  switch ((*crypto)->VerifySignature(KeyText(publicKey), data, signature)) {
    case SignatureCheck::Valid:
      return Status::Ok();
    case SignatureCheck::KeyUnreadable:
      return Status::Error(-1, "Der öffentliche Schlüssel für Aktualisierungen ist unlesbar");
    case SignatureCheck::LibraryFailed:
      return Status::Error(-1, "OpenSSL nicht verfügbar");
    case SignatureCheck::KeyUnfit:
      return Status::Error(-1, "Die Signatur kann mit diesem Schlüssel nicht geprüft werden");
    case SignatureCheck::Invalid:
      break;
  }
  return Status::Error(-1, "Die Signatur der neuen Version ist ungültig");
}

}  // namespace kv
