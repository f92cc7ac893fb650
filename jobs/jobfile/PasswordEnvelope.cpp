/*
 * Turns passwords into sealed text for storage and back, using AES-GCM and a key kept in a
 * per-user file. ProtectPassword and UnprotectPassword both get the key through LoadKey, which
 * takes it from a cache in memory, from the key file, or from a key file it creates first. The
 * sealed bytes are laid out as nonce, ciphertext and tag, then base64 encoded behind the envelope
 * prefix. The mutex guards the cached key and its path, and is held while the file is read or
 * created.
 */
#include "jobs/jobfile/PasswordEnvelope.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "foundation/CryptoParts.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

constexpr std::size_t kKeyBytes = kAesGcmKeyBytes;
constexpr std::size_t kNonceBytes = kAesGcmNonceBytes;
constexpr std::size_t kTagBytes = kAesGcmTagBytes;
// Authenticated with each value but not stored in it. Sealing and opening must use the same bytes,
// so a change here makes every value stored so far fail to open.
constexpr std::string_view kAad = "karveno-password-v1";
// The trailing space is part of the header; the base64 key follows directly after it.
constexpr std::string_view kKeyFileHead = "KARVENO-KEY-1 ";

std::mutex gMutex;
std::string gTestPath;
std::string gCachedPath;
// Valid only together with gCachedPath, so a changed key path leads to a fresh read.
std::string gCachedKey;

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(std::string_view in) {
  std::string out;
  // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    // "Man" is 0x4D616E, which splits into the six-bit values 19, 22, 5 and 46 and gives "TWFu".
    unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                 static_cast<unsigned char>(in[i + 2]);
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  // One or two bytes are left over. "M" alone gives "TQ==", two bytes give three characters and
  // one "=".
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Strict decoder: blanks, line breaks and missing padding are refused. On failure `out` may hold
// the groups decoded so far, so callers must check the result before using it.
bool Base64Decode(std::string_view in, std::string& out) {
  out.clear();
  if (in.size() % 4 != 0) return false;
  auto val = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  for (std::size_t i = 0; i < in.size(); i += 4) {
    int a = val(in[i]), b = val(in[i + 1]);
    bool last = i + 4 == in.size();
    // -2 marks padding, which counts only in the last group; anywhere else "=" yields -1 and is
    // refused.
    int c = (last && in[i + 2] == '=') ? -2 : val(in[i + 2]);
    int d = (last && in[i + 3] == '=') ? -2 : val(in[i + 3]);
    // The last test refuses padding followed by a character, as in "TQ=Q".
    if (a < 0 || b < 0 || c == -1 || d == -1 || (c == -2 && d != -2)) return false;
    unsigned v = (static_cast<unsigned>(a) << 18) | (static_cast<unsigned>(b) << 12) |
                 (c >= 0 ? static_cast<unsigned>(c) << 6 : 0) | (d >= 0 ? static_cast<unsigned>(d) : 0);
    out += static_cast<char>((v >> 16) & 0xFF);
    if (c >= 0) out += static_cast<char>((v >> 8) & 0xFF);
    if (d >= 0) out += static_cast<char>(v & 0xFF);
  }
  return true;
}

// Key bytes are wiped where they are no longer needed; the compiler keeps this call.
void Wipe(void* p, std::size_t n) { ::explicit_bzero(p, n); }

Status KeyError(const std::string& what) {
  return Status::Error(EACCES, "Schlüsseldatei für Passwörter " + what);
}

// Folders up to the key file, the last one for this user only.
Status MakeKeyFolder(const std::string& dir) {
  if (dir.empty() || DirectoryExists(dir)) return Status::Ok();
  std::string parent = ExtractFileDir(dir);
  if (parent != dir) {
    if (Status s = MakeKeyFolder(parent); !s) return s;
  }
  // EEXIST is no failure: another process may have made the folder since the check above.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Status::FromErrno(errno, dir);
  return Status::Ok();
}

Status ReadKeyFile(const std::string& path, std::string& key) {
  // O_NOFOLLOW refuses a symbolic link as the key file itself; links among its parent folders are
  // still followed.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return Status::FromErrno(errno, path);
  struct stat st {};
  // The checks run on the open descriptor, not on the path, so they concern the same file that is
  // read below.
  if (::fstat(fd.Get(), &st) != 0) return Status::FromErrno(errno, path);
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return KeyError("gehört nicht diesem Benutzer: " + path);
  // Only the owner may read the key; a file that others could read is tightened.
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.Get(), 0600) != 0) return Status::FromErrno(errno, path);
  std::string text;
  char buf[256];
  for (;;) {
    ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, path);
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // Bounds the memory a wrong or damaged file can take; a valid key file is far shorter.
    if (text.size() > 4096) break;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::string raw;
  if (text.compare(0, kKeyFileHead.size(), kKeyFileHead) != 0 ||
      !Base64Decode(std::string_view(text).substr(kKeyFileHead.size()), raw) || raw.size() != kKeyBytes)
    return KeyError("ist beschädigt: " + path);
  // `key` is assigned only here, after header, encoding and length have all passed.
  key = std::move(raw);
  return Status::Ok();
}

// A new key goes to a temporary file that is linked to its name only when complete, so
// two processes starting at once agree on one key and a crash leaves no half key.
Status CreateKeyFile(CryptoParts& crypto, const std::string& path) {
  if (Status s = MakeKeyFolder(ExtractFileDir(path)); !s) return s;
  unsigned char raw[kKeyBytes];
  if (!crypto.RandomBytes(raw, sizeof raw)) return KeyError("konnte nicht erzeugt werden");
  std::string text = std::string(kKeyFileHead) +
                     Base64Encode(std::string_view(reinterpret_cast<char*>(raw), sizeof raw)) + "\n";
  Wipe(raw, sizeof raw);
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  // O_EXCL refuses a name that already exists, and mode 0600 keeps the key private from the moment
  // the file appears.
  UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return Status::FromErrno(errno, tmp);
  bool ok = ::write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd.Get()) == 0;
  // Saved before Close, which could overwrite errno; a failed Close counts only when nothing
  // failed earlier.
  int e = errno;
  if (fd.Close() != 0 && ok) {
    ok = false;
    e = errno;
  }
  Wipe(text.data(), text.size());
  if (!ok) {
    ::unlink(tmp.c_str());
    // A short write need not set errno, so a zero is reported as EIO instead of as success.
    return Status::FromErrno(e ? e : EIO, tmp);
  }
  // link, unlike rename, never replaces an existing file. With EEXIST another process was first,
  // and LoadKey then reads that process's key.
  int rc = ::link(tmp.c_str(), path.c_str());
  e = errno;
  ::unlink(tmp.c_str());
  if (rc != 0 && e != EEXIST) return Status::FromErrno(e, path);
  return Status::Ok();
}

Status LoadKey(CryptoParts& crypto, std::string& key) {
  std::lock_guard<std::mutex> lock(gMutex);
  std::string path = PasswordKeyFile();
  if (path == gCachedPath && gCachedKey.size() == kKeyBytes) {
    key = gCachedKey;
    return Status::Ok();
  }
  Status s = ReadKeyFile(path, key);
  // Only a missing file leads to a new key. Replacing one that is damaged or unreadable would
  // leave the passwords sealed under it impossible to open.
  if (!s && s.code == ENOENT) {
    if (Status c = CreateKeyFile(crypto, path); !c) return c;
    // Read back instead of using the bytes just generated, since the key of another process may
    // have won.
    s = ReadKeyFile(path, key);
  }
  if (!s) return s;
  gCachedPath = path;
  gCachedKey = key;
  return Status::Ok();
}

Status CryptoError() { return Status::Error(EIO, "Passwort konnte nicht verschlüsselt werden"); }

}  // namespace

bool IsProtectedPassword(std::string_view value) {
  return value.size() > kPasswordEnvelopePrefix.size() &&
         value.compare(0, kPasswordEnvelopePrefix.size(), kPasswordEnvelopePrefix) == 0;
}

// `out` stays empty on failure, so callers must check the status and not store it. Each call draws
// a new nonce, so sealing the same password twice gives different text.
Status ProtectPassword(std::string_view plain, std::string& out) {
  out.clear();
  if (plain.empty()) return Status::Ok();
  Result<CryptoParts*> crypto = LoadCryptoParts();
  if (!crypto) return crypto.status();
  std::string key;
  if (Status s = LoadKey(**crypto, key); !s) return s;
  // An 8-byte password takes 12 + 8 + 16 = 36 bytes, which become 48 base64 characters after the
  // prefix.
  std::string blob(kNonceBytes + plain.size() + kTagBytes, '\0');
  auto* b = reinterpret_cast<unsigned char*>(blob.data());
  // The nonce must be filled first because the seal reads it from the same buffer; a failed draw
  // skips the seal.
  const bool ok = (*crypto)->RandomBytes(b, kNonceBytes) &&
                  (*crypto)->SealAesGcm(key, std::string_view(blob.data(), kNonceBytes), kAad, plain, b + kNonceBytes);
  Wipe(key.data(), key.size());
  if (!ok) return CryptoError();
  out = std::string(kPasswordEnvelopePrefix) + Base64Encode(blob);
  return Status::Ok();
}

// `stored` must not be a view of `plain`, which is cleared before `stored` is read.
Status UnprotectPassword(std::string_view stored, std::string& plain) {
  plain.clear();
  if (!IsProtectedPassword(stored)) {
    plain = std::string(stored);
    return Status::Ok();
  }
  std::string blob;
  // Anything shorter than nonce plus tag is refused here, which also keeps the size subtraction
  // below from wrapping around.
  if (!Base64Decode(stored.substr(kPasswordEnvelopePrefix.size()), blob) ||
      blob.size() < kNonceBytes + kTagBytes)
    return Status::Error(EINVAL, "Geschütztes Passwort ist beschädigt");
  Result<CryptoParts*> crypto = LoadCryptoParts();
  if (!crypto) return crypto.status();
  std::string key;
  if (Status s = LoadKey(**crypto, key); !s) return s;
  const std::string_view sealed = std::string_view(blob).substr(kNonceBytes);
  std::string out(sealed.size() - kTagBytes, '\0');
  const bool ok = (*crypto)->OpenAesGcm(key, std::string_view(blob).substr(0, kNonceBytes), kAad, sealed,
                                        reinterpret_cast<unsigned char*>(out.data()));
  Wipe(key.data(), key.size());
  if (!ok) {
    // Text that failed authentication must not reach the caller, so it is wiped and `plain` stays
    // empty.
    Wipe(out.data(), out.size());
    return Status::Error(EACCES, "Geschütztes Passwort passt nicht zum Schlüssel dieses Benutzers");
  }
  plain = std::move(out);
  return Status::Ok();
}

std::string PasswordKeyFile() {
  if (!gTestPath.empty()) return gTestPath;
  if (const char* env = std::getenv("KARVENO_KEY_FILE"); env && *env) return env;
  return JoinPath(JoinPath(UserDataHome(), "karveno"), "password.key");
}

void SetPasswordKeyFileForTesting(std::string path) {
  std::lock_guard<std::mutex> lock(gMutex);
  gTestPath = std::move(path);
  // Dropping the cache makes the next LoadKey read the file again, even when the path is the same
  // as before.
  gCachedPath.clear();
  Wipe(gCachedKey.data(), gCachedKey.size());
  gCachedKey.clear();
}

}  // namespace kv
