/*
 * Collects the clear passwords from a run's options and replaces them in protocol lines. Masking
 * works through the secrets in the order given, so it depends on the sorting done when they are
 * collected.
 */
#include "tasks/protocol/ProtocolSecrets.h"

#include <algorithm>

#include "jobs/options/JobVariables.h"

namespace kv {

std::vector<std::string> RunSecrets(RunContext& run) {
  std::vector<std::string> out;
  auto add = [&out](std::string s) {
    if (s.size() >= kMinMaskedSecretLength && s != kMaskedPassword &&
        std::find(out.begin(), out.end(), s) == out.end())
      out.push_back(std::move(s));
  };
  for (const auto& p : run.Session().Model()) {
    if (p->IsPassword() && p->IsTextEdit()) add(p->Text());
  }
  if (const Option* proxy = run.Find("OptHTMLproxy"); proxy && proxy->IsTextEdit()) {
    const std::string& t = proxy->Text();
    const std::size_t open = t.find('(');
    // Without an opening parenthesis npos is passed on, because open + 1 would wrap to 0 and
    // search the whole text.
    const std::size_t close = open == std::string::npos ? open : t.find(')', open + 1);
    if (close != std::string::npos) {
      const std::string inner = t.substr(open + 1, close - open - 1);
      const std::size_t colon = inner.find(':');
      // The first colon separates, so "(user:ab:cd)" yields "ab:cd".
      if (colon != std::string::npos) add(inner.substr(colon + 1));
    }
  }
  // If "abcd" came before "abcdef", the longer password would leave its "ef" readable behind the
  // mask.
  std::stable_sort(out.begin(), out.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return out;
}

int MaskSecrets(StringList& lines, const std::vector<std::string>& secrets) {
  int n = 0;
  for (std::string& l : lines.Lines()) {
    for (const std::string& s : secrets) {
      if (s.size() < kMinMaskedSecretLength) continue;
      std::size_t p = 0;
      while ((p = l.find(s, p)) != std::string::npos) {
        l.replace(p, s.size(), kMaskedPassword);
        // The search goes on behind the mask, so a secret made of mask characters cannot match
        // there endlessly.
        p += kMaskedPassword.size();
        ++n;
      }
    }
  }
  return n;
}

}  // namespace kv
