#pragma once
// A job's SQL text after its placeholders were expanded, with the values held beside
// the text rather than in it: the text is the user's own with one stand-in byte where
// each value goes, and each value is known by the position of its stand-in. Whatever a
// value holds (quotes, ")", "--", bytes that look like marks), it is never part of a
// text that is searched, split or read as SQL; the statement that runs is built from the
// source in one pass (foundation/sql/SqlStatement.h).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/SealedValues.h"

namespace kv {

class SqlSource {
 public:
  // The byte that stands where a value goes. The lexer reads it as code of its own: no
  // letter, blank, quote or comment mark, so it joins no word, keyword or token of the
  // text around it, and trimming keeps it.
  static constexpr char kStandIn = '~';
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  SqlSource() = default;
  // The expansion's text, whose values are sealed in seals: its marks are read here,
  // once, and the text never holds one afterwards.
  SqlSource(std::string_view sealed, SealedValues seals);

  // Building a source piece by piece (a text of the program's own, tests).
  void AddText(std::string_view text) { text_.append(text); }
  void AddValue(std::string value, std::string_view label = {}, ValueSource source = ValueSource::Outside);

  const std::string& Text() const { return text_; }
  // The index in Values() of the value standing at position at; npos for a byte of the
  // user's text.
  std::size_t ValueAt(std::size_t at) const;
  const SealedValues& Values() const { return values_; }
  // The part from..to with its values in as they are: for the log and the error lines.
  std::string Open(std::size_t from, std::size_t to) const;
  std::string Open() const { return Open(0, text_.size()); }

  // The source with its text passed through edit, a text function that removes parts
  // of a text and trims, but changes no word it keeps (the comment stripper): each value
  // goes through it as a word that the text does not hold, and stays where its word
  // stays (or goes with the part removed).
  SqlSource Edited(const std::function<std::string(std::string_view)>& edit) const;

 private:
  std::string text_;
  std::vector<std::size_t> at_;     // positions of the stand-ins, ascending
  std::vector<std::size_t> value_;  // the value of each
  SealedValues values_;
};

}  // namespace kv
