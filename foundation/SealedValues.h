#pragma once
// Values put into a text by the placeholder expansion, held apart from it. The text
// holds a mark in place of each value, so nothing done to the text afterwards (a
// further placeholder pass, the formula and text forms, a shell line built from it)
// looks into a value: a file named "x%zdatei%y.txt" stays that name, and a name
// holding shell syntax never becomes part of a shell's text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Where a value came from: Outside for text the program does not make itself (file and
// folder names, option texts, the environment), Program for the program's own constants
// (the date and time forms, counters, stamps).
enum class ValueSource { Outside, Program };

class SealedValues {
 public:
  // The mark that stands for the value in a text; the label names where the value came
  // from (a placeholder such as "%qdatei%") for the messages about it.
  std::string Seal(std::string value, std::string_view label = {}, ValueSource source = ValueSource::Outside);
  // The text with every mark replaced by its value (values are not looked into).
  std::string Open(std::string_view text) const;
  // The text with the marks of the one value replaced by it; every other mark stays.
  std::string OpenOne(std::string_view text, std::size_t index) const;
  // Open into out, giving up (false) as soon as the result would pass limit bytes.
  bool OpenWithin(std::string_view text, std::size_t limit, std::string& out) const;
  // Whether the text holds a mark.
  static bool HasMarks(std::string_view text);
  // The text with the mark bytes it already holds sealed as values of their own, so a
  // text that comes from outside can never name a value by accident.
  std::string Neutralize(std::string_view text);

  std::size_t Count() const { return values_.size(); }
  const std::string& Value(std::size_t index) const { return values_[index]; }
  // The label given when the value was sealed; empty when none was.
  const std::string& Label(std::size_t index) const { return labels_[index]; }
  ValueSource Source(std::size_t index) const { return sources_[index]; }

  // Walks the text: literal pieces and values in their order. A mark that names no
  // value of this table is literal text.
  template <typename Literal, typename Value>
  void Walk(std::string_view text, Literal literal, Value value) const {
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t index = 0, end = 0;
      const std::size_t at = NextMark(text, from, index, end);
      if (at == std::string_view::npos) break;
      if (at > from) literal(text.substr(from, at - from));
      value(index);
      from = end;
    }
    if (from < text.size()) literal(text.substr(from));
  }

 private:
  // The next valid mark at or after from: its position, the value's index and the
  // position behind it; npos when there is none.
  std::size_t NextMark(std::string_view text, std::size_t from, std::size_t& index, std::size_t& end) const;
  std::vector<std::string> values_;
  std::vector<std::string> labels_;
  std::vector<ValueSource> sources_;
};

}  // namespace kv
