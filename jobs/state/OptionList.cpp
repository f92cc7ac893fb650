/*
 * Splits the program's own option text into switches and searches, replaces or removes them as
 * whole entries. Each lookup goes through BeginsWith, which looks only at the start of an entry,
 * so text inside a value cannot match. ReplacedAll and Without build a new list and leave this one
 * as it was.
 */
#include "jobs/state/OptionList.h"

#include "platform/Text.h"

namespace kv {

namespace {

bool Separates(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

bool BeginsWith(const std::string& text, std::string_view start) {
  // An empty start matches nothing; without this test it would match each switch, and Without("")
  // would empty the list.
  return !start.empty() && text.size() >= start.size() && AnsiStartsText(start, text);
}

}  // namespace

OptionList::OptionList(std::string_view switches) {
  std::size_t i = 0;
  while (i < switches.size() && Separates(switches[i])) ++i;
  while (i < switches.size()) {
    // A "/" ends the switch only after a separator, so the one in "/Z=/srv" stays in the value. In
    // "/INI=a, /start" the scan stops at 8, trimming moves last back to 6, and "/INI=a" is stored.
    std::size_t end = i + 1;
    while (end < switches.size() && !(switches[end] == '/' && Separates(switches[end - 1]))) ++end;
    std::size_t last = end;
    while (last > i && Separates(switches[last - 1])) --last;
    switches_.emplace_back(switches.substr(i, last - i));
    i = end;
  }
}

OptionList& OptionList::Add(std::string switchText) {
  switches_.push_back(std::move(switchText));
  return *this;
}

OptionList& OptionList::AppendToLast(std::string_view text) {
  if (switches_.empty()) switches_.emplace_back();
  switches_.back() += text;
  return *this;
}

OptionList& OptionList::operator+=(const OptionList& more) {
  switches_.insert(switches_.end(), more.switches_.begin(), more.switches_.end());
  return *this;
}

const std::string* OptionList::Find(std::string_view switchText) const {
  for (const std::string& s : switches_)
    if (BeginsWith(s, switchText)) return &s;
  return nullptr;
}

std::string OptionList::Value(std::string_view switchText) const {
  const std::string* s = Find(switchText);
  // The value starts right behind the text asked for: with "/XAQU=anna", Value("/XAQ") gives
  // "U=anna".
  return s ? s->substr(switchText.size()) : std::string();
}

OptionList OptionList::ReplacedAll(std::string_view what, const std::vector<std::string>& with) const {
  OptionList out;
  for (const std::string& s : switches_) {
    if (!BeginsWith(s, what)) {
      out.switches_.push_back(s);
      continue;
    }
    const std::string rest = s.substr(what.size());
    // The inserted switches are not searched again, so with may itself contain what. "/runX" by
    // {"/start", "/stop"} becomes "/start" and "/stopX"; with an empty list only "X" remains.
    out.switches_.insert(out.switches_.end(), with.begin(), with.end());
    if (rest.empty()) continue;
    if (with.empty()) out.switches_.push_back(rest);
    else out.switches_.back() += rest;
  }
  return out;
}

OptionList OptionList::Without(std::string_view what) const {
  OptionList out;
  for (const std::string& s : switches_)
    if (!BeginsWith(s, what)) out.switches_.push_back(s);
  return out;
}

std::string OptionList::Text() const {
  if (switches_.empty()) return {};
  std::string out;
  for (const std::string& s : switches_) out += (out.empty() ? " " : ", ") + s;
  return out + ",";
}

}  // namespace kv
