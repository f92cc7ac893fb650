#pragma once
// The user agents a download can send: four browsers by letter, or the program's own.
#include <string>

namespace kv {

// The agent of a browser for "E" (Edge), "C" (Chrome), "F" (Firefox) or "I" (Internet
// Explorer); "" for any other text. Compared with case.
std::string BrowserAgents(const std::string& letter);
// The program's own agent: "karveno/<version date> (<web domain>)".
std::string ProgramUserAgent();
// The agent of OptUserAgent: a letter's browser, the program's own when the trimmed
// text is empty, else the text itself.
std::string DownloadUserAgent(const std::string& optUserAgent);

}  // namespace kv
