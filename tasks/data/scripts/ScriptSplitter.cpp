#include "tasks/data/scripts/ScriptSplitter.h"

#include <cctype>

#include "platform/Text.h"

namespace kv {

namespace {

bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// A statement whose body is PSQL: its ";" inside BEGIN .. END do not end it.
bool IsPsqlHead(const std::string& upper) {
  for (const char* head : {"EXECUTE BLOCK", "CREATE PROCEDURE", "CREATE OR ALTER PROCEDURE", "ALTER PROCEDURE",
                           "RECREATE PROCEDURE", "CREATE TRIGGER", "CREATE OR ALTER TRIGGER", "ALTER TRIGGER",
                           "RECREATE TRIGGER", "CREATE FUNCTION", "CREATE OR ALTER FUNCTION", "ALTER FUNCTION",
                           "RECREATE FUNCTION", "CREATE PACKAGE", "RECREATE PACKAGE", "CREATE OR ALTER PACKAGE"}) {
    const std::string h = head;
    if (upper.rfind(h, 0) == 0) return true;
  }
  return false;
}

// The text without the comments in front of the statement.
std::string_view SkipLeadingComments(std::string_view t) {
  for (;;) {
    const std::size_t start = t.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    t = t.substr(start);
    if (t.rfind("--", 0) == 0) {
      const std::size_t end = t.find('\n');
      if (end == std::string_view::npos) return {};
      t = t.substr(end + 1);
    } else if (t.rfind("/*", 0) == 0) {
      const std::size_t end = t.find("*/");
      if (end == std::string_view::npos) return {};
      t = t.substr(end + 2);
    } else {
      return t;
    }
  }
}

// Blanks of the statement's head folded to one, upper case, comments in front left out.
std::string Head(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : Trim(SkipLeadingComments(text))) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (out.size() > 40) break;
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> SplitFirebirdScriptRanges(std::string_view s) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::string term = ";";
  std::string cur;  // s from start to i
  std::size_t start = 0;
  int depth = 0;
  bool seenBegin = false;
  auto flush = [&](std::size_t end) {
    std::size_t b = start, e = end;
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    cur.clear();
    depth = 0;
    seenBegin = false;
    if (b == e) return;
    const std::string t(s.substr(b, e - b));
    const std::string head = Head(t);
    if (head.rfind("SET TERM ", 0) == 0) {
      // "SET TERM ^ ;" is cut at the old terminator: what stays after TERM is the new one.
      const std::string rest = Trim(t.substr(AsciiUpperCase(t).find("TERM") + 4));
      if (!rest.empty()) term = rest;
      return;
    }
    out.emplace_back(b, e);
  };
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = s.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? s.size() : end + 1;
      cur.append(s.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      const std::size_t end = s.find('\n', i);
      const std::size_t stop = end == std::string_view::npos ? s.size() : end;
      cur.append(s.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t end = s.find("*/", i + 2);
      const std::size_t stop = end == std::string_view::npos ? s.size() : end + 2;
      cur.append(s.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (IdentifierChar(c) && (i == 0 || !IdentifierChar(s[i - 1]))) {
      std::size_t j = i;
      while (j < s.size() && IdentifierChar(s[j])) ++j;
      const std::string word = AsciiUpperCase(s.substr(i, j - i));
      if (term == ";" && IsPsqlHead(Head(cur + std::string(s.substr(i, j - i))))) {
        if (word == "BEGIN") seenBegin = true;
        if (word == "BEGIN" || word == "CASE") ++depth;
        if (word == "END" && depth > 0) --depth;
      }
      cur.append(s.substr(i, j - i));
      i = j;
      continue;
    }
    // The declarations of a PSQL body end with ";" before its BEGIN, its statements
    // inside BEGIN .. END: neither ends the whole statement.
    const bool insideBody = term == ";" && (depth > 0 || !seenBegin) && IsPsqlHead(Head(cur));
    if (s.substr(i, term.size()) == term && !insideBody) {
      // The SET TERM statement itself ends at the old terminator.
      const std::size_t n = term.size();
      flush(i);
      i += n;
      start = i;
      continue;
    }
    cur += c;
    ++i;
  }
  flush(s.size());
  return out;
}

std::vector<std::string> SplitFirebirdScript(std::string_view s) {
  std::vector<std::string> out;
  for (const auto& [from, to] : SplitFirebirdScriptRanges(s)) out.emplace_back(s.substr(from, to - from));
  return out;
}

}  // namespace kv
