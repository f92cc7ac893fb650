#include "tasks/web/UpdateSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

std::unique_ptr<EVP_PKEY, PkeyFree> ReadPublicKey(const std::string& text) {
  std::string key = Trim(text);
  if (key.rfind("-----BEGIN", 0) == 0) {
    // PEM in one INI line keeps its line breaks as "\n".
    std::string pem;
    for (std::size_t i = 0; i < key.size(); ++i) {
      if (key[i] == '\\' && i + 1 < key.size() && key[i + 1] == 'n') {
        pem.push_back('\n');
        ++i;
      } else {
        pem.push_back(key[i]);
      }
    }
    pem.push_back('\n');
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    return std::unique_ptr<EVP_PKEY, PkeyFree>(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  }
  std::string der(key.size(), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
  if (n <= 0) return nullptr;
  int len = n;
  for (auto it = key.rbegin(); it != key.rend() && *it == '='; ++it) --len;
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  return std::unique_ptr<EVP_PKEY, PkeyFree>(d2i_PUBKEY(nullptr, &p, len));
}

}  // namespace

Status VerifyDetachedSignature(const std::string& filePath, const std::string& signature,
                               const std::string& publicKey) {
  if (Trim(publicKey).empty())
    return Status::Error(-1, "Kein öffentlicher Schlüssel für Aktualisierungen eingetragen (UpdatePublicKey)");
  if (signature.empty()) return Status::Error(-1, "Die Signatur der neuen Version fehlt");
  auto key = ReadPublicKey(publicKey);
  if (!key) return Status::Error(-1, "Der öffentliche Schlüssel für Aktualisierungen ist unlesbar");
  std::string data;
  if (Status st = ReadFileBytes(filePath, data); !st.ok()) return st;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx) return Status::Error(-1, "OpenSSL nicht verfügbar");
  // Ed25519 hashes by itself; the other kinds sign the SHA-256 of the file.
  const bool pure = EVP_PKEY_get_id(key.get()) == EVP_PKEY_ED25519;
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, pure ? nullptr : EVP_sha256(), nullptr, key.get()) != 1)
    return Status::Error(-1, "Die Signatur kann mit diesem Schlüssel nicht geprüft werden");
  const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                  reinterpret_cast<const unsigned char*>(data.data()), data.size());
  if (ok != 1) return Status::Error(-1, "Die Signatur der neuen Version ist ungültig");
  return Status::Ok();
}

}  // namespace kv
