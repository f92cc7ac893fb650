#pragma once
// A job's SQL text after its placeholders were expanded, with the values held beside
// the text rather than in it: the text is the user's own with one stand-in byte where
// each value goes, and each value is known by the position of its stand-in (a "~" of the
// user's own is text wherever it stands). Whatever a value holds (quotes, ")", "--"), it
// is never part of a text that is searched, split or read as SQL; the statement that runs
// is built from the source in one pass (foundation/sql/SqlStatement.h).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ExpandedText.h"

namespace kv {

class SqlSource {
 public:
  // The byte that stands where a value goes. The lexer reads it as code of its own: no
  // letter, blank, quote or comment mark, so it joins no word, keyword or token of the
  // text around it, and trimming keeps it.
  static constexpr char kStandIn = '~';
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  SqlSource() = default;
  // The expansion's text with its values.
  explicit SqlSource(const ExpandedText& expanded);

  // Building a source piece by piece (a text of the program's own, tests).
  void AddText(std::string_view text) { text_.append(text); }
  void AddValue(std::string value, std::string_view label = {}, ValueSource source = ValueSource::Outside);

  const std::string& Text() const { return text_; }
  // The index of the value standing at position at; npos for a byte of the user's text.
  // A value that stands twice has one index.
  std::size_t ValueAt(std::size_t at) const;
  const ExpandedValue& Value(std::size_t index) const { return *values_[index]; }
  std::size_t ValueCount() const { return values_.size(); }
  // The part from..to with its values in as they are: for the log and the error lines.
  std::string Open(std::size_t from, std::size_t to) const;
  std::string Open() const { return Open(0, text_.size()); }

  // The source without its comments (StripSqlComments of foundation/sql/SqlLiterals.h):
  // a value stays where its stand-in stays, or goes with the comment it stood in.
  SqlSource WithoutComments() const;

 private:
  void Stand(std::size_t value);
  std::string text_;
  std::vector<std::size_t> at_;     // positions of the stand-ins, ascending
  std::vector<std::size_t> value_;  // the value of each
  std::vector<ValueRef> values_;
};

}  // namespace kv
