/*
 * Picks the user agent text a download sends. DownloadUserAgent checks the option in order: blank
 * gives the program's own agent, a known letter the browser's, and other text goes out as it is.
 */
#include "foundation/BrowserAgents.h"

#include "platform/Text.h"

namespace kv {

std::string BrowserAgents(const std::string& letter) {
  if (letter == "E")
    return "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
           "Chrome/91.0.4472.124 Safari/537.36 Edg/91.0.864.64";
  if (letter == "C")
    return "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
           "Chrome/91.0.4472.124 Safari/537.36";
  if (letter == "F") return "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:89.0) Gecko/20100101 Firefox/89.0";
  if (letter == "I") return "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko";
  return {};
}

std::string ProgramUserAgent() { return "karveno/2026-12-15 (karveno.de)"; }

std::string DownloadUserAgent(const std::string& optUserAgent) {
  const std::string t = Trim(optUserAgent);
  if (t.empty()) return ProgramUserAgent();
  // Looks up the trimmed text, so " C " still means Chrome; "c" matches no letter.
  if (std::string browser = BrowserAgents(t); !browser.empty()) return browser;
  return optUserAgent;
}

}  // namespace kv
