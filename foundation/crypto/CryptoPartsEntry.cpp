// The entry of the crypto module: every call into libcrypto of the program.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <memory>

#include "foundation/CryptoParts.h"

namespace kv {
namespace {

// The deleters hand OpenSSL objects to unique_ptr, so the early returns below free them.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

const unsigned char* U(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
// OpenSSL takes these lengths as int, so inputs must stay below 2 GB.
int Len(std::string_view s) { return static_cast<int>(s.size()); }

Pkey ReadPublicKey(std::string_view key) {
  if (key.rfind("-----BEGIN", 0) == 0) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(key.data(), Len(key)));
    if (!bio) return nullptr;
    return Pkey(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  }
  std::string der(key.size(), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()), U(key), Len(key));
  if (n <= 0) return nullptr;
  int len = n;
  // EVP_DecodeBlock counts the padding as decoded bytes. A 44-byte Ed25519 key is 60 characters
  // with one "=": the call reports 45 and the loop brings that back to 44.
  for (auto it = key.rbegin(); it != key.rend() && *it == '='; ++it) --len;
  // d2i_PUBKEY moves the pointer it is given, so it gets one of its own.
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  return Pkey(d2i_PUBKEY(nullptr, &p, len));
}

class LinkedCryptoParts : public CryptoParts {
 public:
  bool RandomBytes(unsigned char* out, std::size_t n) override { return RAND_bytes(out, static_cast<int>(n)) == 1; }

  bool SealAesGcm(std::string_view key, std::string_view nonce, std::string_view aad, std::string_view plain,
                  unsigned char* out) override {
    // OpenSSL reads the key from a bare pointer, so a short one would be read past its end.
    if (key.size() != kAesGcmKeyBytes || nonce.size() != kAesGcmNonceBytes) return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The order is fixed: nonce length before the nonce, aad before the text, tag after the final
    // step. out needs plain.size() + kAesGcmTagBytes bytes; for 5 bytes of text the tag starts at
    // out + 5. A nonce must not be used twice with the same key. After a failure out may be partly
    // written.
    return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, Len(nonce), nullptr) == 1 &&
           EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, U(key), U(nonce)) == 1 &&
           EVP_EncryptUpdate(ctx.get(), nullptr, &len, U(aad), Len(aad)) == 1 &&
           EVP_EncryptUpdate(ctx.get(), out, &len, U(plain), Len(plain)) == 1 &&
           EVP_EncryptFinal_ex(ctx.get(), out + len, &len) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kAesGcmTagBytes, out + plain.size()) == 1;
  }

  bool OpenAesGcm(std::string_view key, std::string_view nonce, std::string_view aad, std::string_view sealed,
                  unsigned char* out) override {
    // The size test must come before the subtraction below, which would wrap for a shorter input;
    // exactly one tag's length means an empty text.
    if (key.size() != kAesGcmKeyBytes || nonce.size() != kAesGcmNonceBytes || sealed.size() < kAesGcmTagBytes)
      return false;
    const std::size_t n = sealed.size() - kAesGcmTagBytes;
    // The tag is only read, though the call takes it as writable.
    std::string tag(sealed.substr(n));
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The text is written to out before EVP_DecryptFinal_ex checks the tag, so on false the caller
    // must discard out.
    return ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, Len(nonce), nullptr) == 1 &&
           EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, U(key), U(nonce)) == 1 &&
           EVP_DecryptUpdate(ctx.get(), nullptr, &len, U(aad), Len(aad)) == 1 &&
           EVP_DecryptUpdate(ctx.get(), out, &len, U(sealed), static_cast<int>(n)) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kAesGcmTagBytes, tag.data()) == 1 &&
           EVP_DecryptFinal_ex(ctx.get(), out + len, &len) == 1;
  }

  SignatureCheck VerifySignature(std::string_view publicKey, std::string_view data,
                                 std::string_view signature) override {
    Pkey key = ReadPublicKey(publicKey);
    if (!key) return SignatureCheck::KeyUnreadable;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx) return SignatureCheck::LibraryFailed;
    // Ed25519 hashes by itself and takes no digest here; other keys are used with SHA-256.
    const bool pure = EVP_PKEY_get_id(key.get()) == EVP_PKEY_ED25519;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, pure ? nullptr : EVP_sha256(), nullptr, key.get()) != 1)
      return SignatureCheck::KeyUnfit;
    // Results other than 1 count as Invalid, malformed signatures included.
    return EVP_DigestVerify(ctx.get(), U(signature), signature.size(), U(data), data.size()) == 1
               ? SignatureCheck::Valid
               : SignatureCheck::Invalid;
  }

  std::string Sha256(std::string_view bytes) override {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr) != 1) return {};
    // Gives the 32 raw bytes, not hex; the length is passed because the digest may contain zeros.
    return std::string(reinterpret_cast<const char*>(digest), len);
  }

  std::string LibraryVersion() override { return OpenSSL_version(OPENSSL_VERSION); }
};

}  // namespace
}  // namespace kv

// The C name stays unmangled so that a loader can look it up. The object is static and belongs to
// the module: callers must not delete it.
extern "C" __attribute__((visibility("default"))) kv::CryptoParts* karveno_crypto_parts() {
  static kv::LinkedCryptoParts parts;
  return &parts;
}
