/*
 * Hands ModuleParts the weak entry, null unless the parts are linked in.
 */
#include "foundation/CryptoParts.h"

#include "platform/PartModule.h"

namespace kv {

Result<CryptoParts*> LoadCryptoParts() {
  return ModuleParts<CryptoParts>(karveno_crypto_parts, kCryptoModuleName, "Der Kryptografieteil", kCryptoPartsEntry);
}

}  // namespace kv
