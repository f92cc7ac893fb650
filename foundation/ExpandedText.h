#pragma once
// A text after its placeholders were expanded, as pieces in their order: the job's own
// text, and each value put in with where it came from. A value is never part of a text
// that is searched or read again (a further placeholder pass, the formula and text forms,
// the shell, SQL and address readers): a file named "x%zdatei%y.txt" stays that name,
// and a name holding shell syntax or a quote never becomes part of a shell's or a
// server's text. Each reader takes the pieces as they are and decides for a value where
// it stands (foundation/shell/ShellScript.h, foundation/sql/SqlSource.h, the built-ins of
// tasks/programs).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Where a value came from: Outside for text the program does not make itself (file and
// folder names, option texts, the environment), Program for the program's own constants
// (the date and time forms, counters, stamps).
enum class ValueSource { Outside, Program };

// A value put into a text. One placeholder that stands twice in a text is one value
// standing twice (the same object), so a reader can tell it from two values that are
// alike.
struct ExpandedValue {
  std::string text;
  // The placeholder or job variable it stands for ("%qdatei%"), for the messages about
  // it; empty for a part taken of a value.
  std::string label;
  ValueSource source = ValueSource::Outside;
};
using ValueRef = std::shared_ptr<const ExpandedValue>;

ValueRef MakeValue(std::string text, std::string_view label = {}, ValueSource source = ValueSource::Outside);

class ExpandedText {
 public:
  // The job's own text (value is null), or a value (text is empty). Two pieces of the
  // job's own text never stand side by side, and none is empty.
  struct Piece {
    std::string text;
    ValueRef value;
  };
  // A place in the text: before byte `at` of piece `piece` (0 for a value). The end is
  // {Pieces().size(), 0}; a place behind the last byte of a piece is the start of the next.
  struct Place {
    std::size_t piece = 0;
    std::size_t at = 0;
    friend bool operator==(const Place&, const Place&) = default;
    friend auto operator<=>(const Place&, const Place&) = default;
  };
  struct Span {
    Place from, to;
  };

  ExpandedText() = default;
  // The job's own text alone.
  explicit ExpandedText(std::string_view own);

  void AddText(std::string_view own);
  void AddValue(ValueRef value);
  // Makes the value and adds it.
  ValueRef AddValue(std::string value, std::string_view label = {}, ValueSource source = ValueSource::Outside);
  void Add(const ExpandedText& more);

  const std::vector<Piece>& Pieces() const { return pieces_; }
  bool Empty() const { return pieces_.empty(); }
  bool HasValues() const;
  // The job's own bytes and one for each value: the measure of the steps of an expansion,
  // in which a value is one thing whatever its length.
  std::size_t Size() const;

  // The text with every value in.
  std::string Open() const;
  // Open into out, giving up (false) as soon as the result would pass limit bytes.
  bool OpenWithin(std::size_t limit, std::string& out) const;
  // The value becomes part of the job's own text wherever it stands.
  void OpenValue(const ValueRef& value);

  // Places, for the readers that take the text apart.
  Place Begin() const { return Normal({0, 0}); }
  Place End() const { return {pieces_.size(), 0}; }
  // The end as a place that stays behind the last byte when more is added: what is
  // added then begins there.
  Place Back() const;
  // The place n bytes of the job's own text after at (within its piece).
  Place Advance(Place at, std::size_t n) const { return Normal({at.piece, at.at + n}); }
  // The first place at or after from where the job's own text holds s (never across a
  // value); End() when there is none.
  Place Find(std::string_view s, Place from, bool caseSensitive = true) const;
  // The last such place of s in occurrences that do not overlap, from the start; End()
  // when there is none.
  Place FindLast(std::string_view s, bool caseSensitive = true) const;
  // The first span of the text that holds the pieces of what: its own text alike (with
  // caseSensitive) and the same values at the same places; from is End() when there is
  // none.
  Span FindPieces(const ExpandedText& what, bool caseSensitive) const;
  // Whether the job's own text holds s.
  bool Contains(std::string_view s, bool caseSensitive = true) const { return Find(s, Begin(), caseSensitive) != End(); }
  // The part from..to, its values in it.
  ExpandedText Slice(Place from, Place to) const;

 private:
  Place Normal(Place p) const;
  std::vector<Piece> pieces_;
};

// Every occurrence of search in the job's own text replaced by with, left to right
// (ReplaceEachTextWithin of foundation/TextUtils.h): false, and out undefined, when the
// result would pass limit in Size().
bool ReplaceEachWithin(const ExpandedText& text, std::string_view search, const ExpandedText& with,
                       bool caseSensitive, std::size_t limit, ExpandedText& out);

}  // namespace kv
