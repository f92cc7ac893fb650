#include "foundation/CryptoParts.h"

#include "platform/PartModule.h"

namespace kv {

Result<CryptoParts*> LoadCryptoParts() {
  // The parts are made once and live as long as the process, as the module does.
  static const Result<CryptoParts*> parts = []() -> Result<CryptoParts*> {
    CryptoPartsEntry entry = karveno_crypto_parts;
    if (!entry) {
      static PartModule module(kCryptoModuleName, "Der Kryptografieteil", PartSymbols::Own);
      Result<void*> found = module.Entry(kCryptoPartsEntry);
      if (!found) return found.status();
      entry = reinterpret_cast<CryptoPartsEntry>(*found);
    }
    CryptoParts* made = entry();
    if (!made) return Status::Error(-1, "Der Kryptografieteil ist unvollständig.");
    return made;
  }();
  return parts;
}

}  // namespace kv
