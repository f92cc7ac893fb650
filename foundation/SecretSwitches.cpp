#include "foundation/SecretSwitches.h"

#include <algorithm>
#include <mutex>

#include "foundation/TextUtils.h"

namespace kv {

namespace {

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
struct Registered {
  std::vector<std::string> texts;
  SecretSwitchSource source = nullptr;  // asked instead of texts when set
};
Registered& Registry() {
  static Registered registered;
  return registered;
}

}  // namespace

void SetSecretSwitchTexts(std::vector<std::string> texts) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry() = {std::move(texts), nullptr};
}

void SetSecretSwitchSource(SecretSwitchSource source) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry() = {{}, source};
}

std::vector<std::string> SecretSwitchTexts() {
  SecretSwitchSource source = nullptr;
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (!Registry().source) return Registry().texts;
    source = Registry().source;
  }
  // Outside the lock: the source may build what it lists (once, thread-safe by itself).
  return source();
}

std::string MaskSwitchValues(std::string_view text, const std::vector<std::string>& switches,
                             std::string_view terminators) {
  std::string out(text);
  for (const std::string& sw : switches) {
    if (sw.empty()) continue;
    int from = 1;
    for (;;) {
      const int pos = PosExCase(sw, out, false, from);
      if (pos == 0) break;
      const std::size_t start = static_cast<std::size_t>(pos - 1) + sw.size();
      std::size_t end = out.find_first_of(terminators, start);
      if (end == std::string::npos) end = out.size();
      if (end > start) out.replace(start, end - start, "***");
      from = static_cast<int>(start) + 1;
    }
  }
  return out;
}

std::string MaskAddressPasswords(std::string_view text, std::string_view terminators) {
  std::string out(text);
  int from = 1;
  for (int pos; (pos = PosExCase("smb://", out, false, from)) > 0;) {
    const std::size_t user = static_cast<std::size_t>(pos - 1) + 6;
    // The user part ends at the host's "@", before the first "/" or blank after it.
    const std::size_t end = std::min(out.find_first_of("/" + std::string(terminators), user), out.size());
    const std::size_t at = out.rfind('@', end == 0 ? 0 : end - 1);
    const std::size_t colon = out.find(':', user);
    if (at != std::string::npos && at >= user && colon < at && at - colon > 1)
      out.replace(colon + 1, at - colon - 1, "***");
    from = static_cast<int>(user) + 1;
  }
  return out;
}

std::string MaskSecretSwitches(std::string_view text, std::string_view terminators) {
  return MaskSwitchValues(text, SecretSwitchTexts(), terminators);
}

}  // namespace kv
