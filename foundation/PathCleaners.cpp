// Turning a search text into a relative folder name below a target folder.
//
// Drive part on Linux: there are no drives, but texts carried over from Windows job
// files may still begin with one. A path whose first character is an ASCII letter and
// whose second is ":" has the drive part "X:" ("X:/" when "/" follows). Nothing else
// is a drive part: a leading "//" is only the root, and network shares have no place
// in a path.
#include <cctype>

#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/Text.h"

namespace kv {

namespace {

std::string DrivePart(const std::string& path) {
  if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
    return {};
  const std::string t = Trim(path);
  if (t.size() >= 3 && t[2] == '/') return t.substr(0, 3);
  return path.substr(0, 2);
}

void RemoveAllNoCase(std::string& s, const std::string& part) {
  if (part.empty()) return;
  const std::string p = AnsiLowerCase(part);
  std::size_t pos;
  while ((pos = AnsiLowerCase(s).find(p)) != std::string::npos) s.erase(pos, p.size());
}

}  // namespace

std::string StripDrivePart(const std::string& path) {
  std::string s = path;
  RemoveAllNoCase(s, DrivePart(path));
  std::string out;
  for (char c : s)
    if (c != ':') out.push_back(c);
  return out;
}

std::string SafeSubPath(const std::string& path) {
  const std::string drive = DrivePart(path);
  std::string s = path;
  RemoveAllNoCase(s, drive);
  std::size_t lead = 0;
  while (lead < s.size() && s[lead] == '/') ++lead;
  s.erase(0, lead);
  s = Trim(s);
  while (!s.empty() && s.back() == '/') s = Trim(s.substr(0, s.size() - 1));
  for (char& c : s)
    if (c == '<' || c == '>' || c == '|' || c == '?' || c == '*') c = '_';
  std::string noQuotes;
  for (char c : s)
    if (c != '"') noQuotes.push_back(c);
  s = std::move(noQuotes);
  for (bool again = true; again;) {
    const std::string before = s;
    s = ReplaceEachText(s, "/ ", "/", true);
    s = ReplaceEachText(s, " /", "/", true);
    s = ReplaceEachText(s, "//", "/", true);
    again = s != before;
  }
  // "." and ".." would lead out of the folder the name is meant for.
  std::string clean;
  std::size_t i = 0;
  while (i <= s.size()) {
    const std::size_t j = s.find('/', i);
    const std::string part = s.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (!part.empty() && part != "." && part != "..") {
      if (!clean.empty()) clean.push_back('/');
      clean += part;
    }
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return drive + clean;
}

}  // namespace kv
