#pragma once
// The option string of a start as a list of switches, in the order they were given (the
// environment variable "karveno" first, then the command line). Each switch keeps its
// value whole: commas, slashes and blanks of a value belong to it, and no text inside
// a value ever matches a switch. "/Z=/srv/ziel,neu" is one switch with the value
// "/srv/ziel,neu".
//
// Matching is the switch table's: a switch text occurs when a switch begins with it,
// without regard to case, so a shorter switch occurs in every longer one that begins
// with it ("/XAQU=anna" holds "/XAQ"). A value switch's value is what follows its text
// in the first switch that holds it.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class OptionList {
 public:
  OptionList() = default;
  // The program's own switches, or a test's, written as one text: every "/" at the
  // start or after a blank or a "," begins a switch, and the blanks and commas before
  // it only separate. A user's text is never read this way (it has Add).
  OptionList(std::string_view switches);  // NOLINT: implicit, as for a literal
  OptionList(const char* switches) : OptionList(std::string_view(switches)) {}
  OptionList(const std::string& switches) : OptionList(std::string_view(switches)) {}

  // One switch with its value, as it was given.
  OptionList& Add(std::string switchText);
  // Text glued to the last switch ("-" after "/XPS"; a word of a value from the
  // environment variable); a switch of its own when there is none yet.
  OptionList& AppendToLast(std::string_view text);
  OptionList& operator+=(const OptionList& more);

  const std::vector<std::string>& Switches() const { return switches_; }
  bool empty() const { return switches_.empty(); }
  std::size_t size() const { return switches_.size(); }

  // The switch text occurs (see above).
  bool Contains(std::string_view switchText) const { return Find(switchText) != nullptr; }
  // The value after the switch text in the first switch that holds it; empty when none
  // does.
  std::string Value(std::string_view switchText) const;
  // Every switch that begins with what: that beginning replaced by the switches with
  // (the rest of the switch stays with the last of them); a switch that is left empty
  // is dropped. "/run" by {"/start", "/stop"} turns "/run" into "/start" and "/stop".
  OptionList ReplacedAll(std::string_view what, const std::vector<std::string>& with) const;
  // Without the switches that begin with what.
  OptionList Without(std::string_view what) const;

  // " /INI=a, /start," as the old option string read: for traces and tests (the values
  // unmasked; OptionsForDisplay masks the passwords).
  std::string Text() const;

  bool operator==(const OptionList& other) const = default;

 private:
  const std::string* Find(std::string_view switchText) const;
  std::vector<std::string> switches_;
};

}  // namespace kv
