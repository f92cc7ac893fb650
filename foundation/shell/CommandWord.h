#pragma once
// A word of a command as the shell reader sees it after quote removal: its literal text,
// and where in it the shell computes a part (a value, an expansion, a command
// substitution) whose text the reader cannot know. A computed part is never taken for a
// program, an option or a name; a byte of the literal text is only ever text.
// Internal to the shell-line builder (foundation/shell/ShellScript.h).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::shell {

class CommandWord {
 public:
  CommandWord() = default;
  // A word of literal text only.
  explicit CommandWord(std::string text) : text_(std::move(text)) {}
  // A word that is one computed part and nothing else.
  static CommandWord ComputedOnly();

  void Add(char c) { text_ += c; }
  void Add(std::string_view text) { text_ += text; }
  // A part the shell computes stands here.
  void AddComputed() { computedAt_.push_back(text_.size()); }
  void Clear();

  // Nothing yet: no text and no computed part.
  bool Empty() const { return text_.empty() && computedAt_.empty(); }
  // The word holds a computed part.
  bool Computed() const { return !computedAt_.empty(); }
  // It begins with one.
  bool ComputedFirst() const { return !computedAt_.empty() && computedAt_.front() == 0; }

  // The literal characters, the computed parts left out: to be read as the word itself
  // only where the word is known to have no computed part.
  const std::string& Text() const { return text_; }
  // The literal text before the first computed part (all of it when there is none).
  std::string_view Prefix() const;
  // The literal text from `at` up to the next computed part after it.
  std::string_view RunFrom(std::size_t at) const;
  // The runs of literal text between the computed parts, in order.
  std::vector<std::string_view> Runs() const;
  // The literal text holds `part` without a computed part inside it.
  bool Holds(std::string_view part) const;

  // The word is this literal text, nothing computed.
  bool operator==(std::string_view literal) const { return computedAt_.empty() && text_ == literal; }

 private:
  std::string text_;
  std::vector<std::size_t> computedAt_;  // where a computed part stands: before text_[at], ascending
};

// The word is a literal name of a variable.
bool VariableName(const CommandWord& word);
// The word so far is a literal "NAME=" or "NAME+=": what comes next begins the assigned
// value.
bool AssignmentHead(const CommandWord& word);

}  // namespace kv::shell
