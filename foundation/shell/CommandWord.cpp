/*
 * Answers questions about a word's literal text without ever joining text across a computed part.
 * Each part is stored as an offset into the text, and the methods cut the text at these offsets.
 * The views they return point into the word, so changing or destroying it invalidates them.
 */
#include "foundation/shell/CommandWord.h"

#include <algorithm>

#include "foundation/shell/ShellReader.h"

namespace kv::shell {

CommandWord CommandWord::ComputedOnly() {
  CommandWord w;
  w.AddComputed();
  return w;
}

void CommandWord::Clear() {
  text_.clear();
  computedAt_.clear();
}

std::string_view CommandWord::Prefix() const {
  return std::string_view(text_).substr(0, computedAt_.empty() ? text_.size() : computedAt_.front());
}

// With text "abcd" and a computed part at 2, RunFrom(0) is "ab" and RunFrom(2) is "cd": a part
// exactly at the start does not end the run. The start must not exceed the text's length.
std::string_view CommandWord::RunFrom(std::size_t at) const {
  const auto next = std::upper_bound(computedAt_.begin(), computedAt_.end(), at);
  const std::size_t end = next == computedAt_.end() ? text_.size() : *next;
  return std::string_view(text_).substr(at, end - at);
}

// Gives one run more than there are computed parts; runs are empty where two parts touch or one
// stands at an edge.
std::vector<std::string_view> CommandWord::Runs() const {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (std::size_t at : computedAt_) {
    out.push_back(std::string_view(text_).substr(from, at - from));
    from = at;
  }
  out.push_back(std::string_view(text_).substr(from));
  return out;
}

bool CommandWord::Holds(std::string_view part) const {
  const std::vector<std::string_view> runs = Runs();
  return std::any_of(runs.begin(), runs.end(), [&](std::string_view run) { return run.find(part) != std::string_view::npos; });
}

bool VariableName(const CommandWord& word) { return !word.Computed() && VariableName(std::string_view(word.Text())); }

bool AssignmentHead(const CommandWord& word) {
  if (word.Computed()) return false;
  std::string_view text = word.Text();
  if (text.empty() || text.back() != '=') return false;
  text.remove_suffix(1);
  // Strips the "+" of an appending assignment, so "x+=" is tested as "x".
  if (!text.empty() && text.back() == '+') text.remove_suffix(1);
  return VariableName(text);
}

}  // namespace kv::shell
