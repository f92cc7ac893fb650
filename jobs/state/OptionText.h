#pragma once
// The option string of a start: its text as the user wrote it, and beside it, byte for
// byte, whether the byte belongs to a value or a path. A "/" of a value never starts a
// switch, so a target "/srv/start/stop" starts and stops nothing; the value itself
// keeps every byte it was given.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class OptionText {
 public:
  static constexpr std::size_t npos = std::string::npos;

  OptionText() = default;
  // A text of switches only (the program's own, a test's): each "/" may start a switch.
  OptionText(std::string_view switches) { AddSwitches(switches); }
  OptionText(const char* switches) : OptionText(std::string_view(switches)) {}
  OptionText(const std::string& switches) : OptionText(std::string_view(switches)) {}

  // Appends text whose "/" may start a switch.
  OptionText& AddSwitches(std::string_view text);
  // Appends a value or a path: none of its bytes starts a switch.
  OptionText& AddValue(std::string_view text);
  OptionText& operator+=(const OptionText& more);

  const std::string& Text() const { return text_; }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  bool InValue(std::size_t at) const { return value_[at]; }

  // The first occurrence of what at or after from, without regard to case, whose every
  // "/" stands where what has a "/" of the same kind (a switch's or a value's); npos
  // when there is none.
  std::size_t Find(const OptionText& what, std::size_t from = 0) const;
  bool Contains(const OptionText& what) const { return Find(what) != npos; }
  // count bytes from at, with their kinds.
  OptionText Part(std::size_t at, std::size_t count = npos) const;
  // Every occurrence of what replaced by with, found again after each replacement as
  // ReplaceAllText finds it; unchanged when with itself holds what.
  OptionText ReplacedAll(const OptionText& what, const OptionText& with) const;

  bool operator==(const OptionText& other) const = default;

 private:
  std::string text_;
  std::vector<bool> value_;
};

}  // namespace kv
