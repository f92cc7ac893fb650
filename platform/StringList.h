#pragma once
// A list of text lines as the program's logs, memos and scratch lists use it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"

namespace kv {

class StringList {
 public:
  StringList() = default;
  explicit StringList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  // Misuse (an index out of range) throws std::out_of_range.
  const std::string& operator[](int i) const { return lines_.at(static_cast<std::size_t>(i)); }
  std::string& operator[](int i) { return lines_.at(static_cast<std::size_t>(i)); }

  int Add(std::string line);
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear() { lines_.clear(); }
  void Exchange(int a, int b);
  void Move(int from, int to);
  void AddStrings(const StringList& other);

  // Index of the first line equal to the text; case-insensitive unless CaseSensitive.
  int IndexOf(std::string_view text) const;
  bool CaseSensitive = false;

  // name=value lines.
  std::string Name(int i) const;
  std::string ValueFromIndex(int i) const;
  int IndexOfName(std::string_view name) const;
  std::string Value(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);

  // Every line followed by CR LF.
  std::string Text() const;
  // Splits at CR LF, LF or CR; a last line break adds no empty line.
  void SetText(std::string_view text);

  // Blank-separated words; double quotes enclose a word that holds blanks, a doubled
  // quote inside stands for one. Line breaks separate too.
  void SetDelimitedText(std::string_view text, char delimiter = ' ', char quote = '"');
  std::string DelimitedText(char delimiter = ',', char quote = '"') const;
  void SetCommaText(std::string_view text) { SetDelimitedText(text, ',', '"'); }
  std::string CommaText() const { return DelimitedText(',', '"'); }

  void Sort();  // case-insensitive unless CaseSensitive

  // Text files: read as UTF-8 or Windows-1252, written as Windows-1252 (UTF-8 with a
  // byte-order mark when a character does not fit), CR LF, atomically.
  Status LoadFromFile(const std::string& path);
  Status SaveToFile(const std::string& path) const;

  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<std::string>& Lines() { return lines_; }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

  bool operator==(const StringList& o) const { return lines_ == o.lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace kv
