/*
 * Keeps lines of text in a vector and converts them to and from name=value pairs, CR LF text,
 * delimited text and files. The name lookups share one rule, a split at the first "=", and the
 * file methods go through Text and SetText. SetText and SetDelimitedText replace the whole
 * content.
 */
#include "platform/StringList.h"

#include <algorithm>
#include <stdexcept>

#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

int StringList::Add(std::string line) {
  lines_.push_back(std::move(line));
  return Count() - 1;
}

// An index equal to Count() is allowed and appends.
void StringList::Insert(int index, std::string line) {
  if (index < 0 || index > Count()) throw std::out_of_range("StringList::Insert");
  lines_.insert(lines_.begin() + index, std::move(line));
}

void StringList::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("StringList::Delete");
  lines_.erase(lines_.begin() + index);
}

// A negative index turns into a huge unsigned number in the cast, so at() throws for it as well.
void StringList::Exchange(int a, int b) {
  std::swap(lines_.at(static_cast<std::size_t>(a)), lines_.at(static_cast<std::size_t>(b)));
}

// The target index counts in the list without the moved line, which makes it the line's final
// position: Move(0, 2) on a, b, c gives b, c, a.
void StringList::Move(int from, int to) {
  if (from == to) return;
  std::string s = lines_.at(static_cast<std::size_t>(from));
  Delete(from);
  Insert(to, std::move(s));
}

void StringList::AddStrings(const StringList& other) {
  lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
}

int StringList::IndexOf(std::string_view text) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& l = lines_[static_cast<std::size_t>(i)];
    if (CaseSensitive ? l == text : AnsiSameText(l, text)) return i;
  }
  return -1;
}

std::string StringList::Name(int i) const {
  const std::string& l = (*this)[i];
  const std::size_t p = l.find('=');
  return p == std::string::npos ? std::string() : l.substr(0, p);
}

std::string StringList::ValueFromIndex(int i) const {
  const std::string& l = (*this)[i];
  const std::size_t p = l.find('=');
  return p == std::string::npos ? std::string() : l.substr(p + 1);
}

// Lines without "=" are passed over, and the first match wins. For "a=b=c" the name is "a" and the
// value "b=c".
int StringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& l = lines_[static_cast<std::size_t>(i)];
    const std::size_t p = l.find('=');
    if (p == std::string::npos) continue;
    const std::string_view n(l.data(), p);
    if (CaseSensitive ? n == name : AnsiSameText(n, name)) return i;
  }
  return -1;
}

std::string StringList::Value(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

// Rewrites the whole line, so the name takes the caller's spelling: with case ignored, setting
// "key" to "2" turns "Key=1" into "key=2". An empty value keeps the line as "key=".
void StringList::SetValue(std::string_view name, std::string_view value) {
  const int i = IndexOfName(name);
  if (i < 0) {
    Add(std::string(name) + "=" + std::string(value));
  } else {
    lines_[static_cast<std::size_t>(i)] = std::string(name) + "=" + std::string(value);
  }
}

std::string StringList::Text() const {
  std::string out;
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.size() + 2;
  out.reserve(n);
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void StringList::SetText(std::string_view text) {
  lines_.clear();
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::size_t j = i;
    while (j < n && text[j] != '\r' && text[j] != '\n') ++j;
    lines_.emplace_back(text.substr(i, j - i));
    // CR LF is skipped as one break, otherwise "a\r\nb" would gain an empty line in the middle.
    // Two breaks in a row, as in "a\n\nb", do give one.
    if (j < n) j += (text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') ? 2 : 1;
    i = j;
  }
}

void StringList::SetDelimitedText(std::string_view text, char delimiter, char quote) {
  lines_.clear();
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto isSep = [&](char c) {
    return c == delimiter || (delimiter == ' ' && (c == '\t')) || c == '\r' || c == '\n' ||
           (static_cast<unsigned char>(c) < 0x20 && c != '\t');
  };
  // Leading separators are skipped; as with the platform's reader, blanks around
  // words count as separators.
  while (i < n) {
    while (i < n && (isSep(text[i]) || text[i] == ' ')) {
      if (text[i] == delimiter && delimiter != ' ') {
        // an empty field between two delimiters
        std::size_t k = i + 1;
        while (k < n && text[k] == ' ') ++k;
        // For "a,,b" the first comma sees the second and adds the empty field; the second sees "b"
        // and adds nothing. A blank as delimiter never adds empty fields, so runs of blanks count
        // as one gap.
        if (k < n && text[k] == delimiter) lines_.emplace_back();
      }
      ++i;
    }
    if (i >= n) break;
    std::string word;
    // A quoted word may hold separators. Without a closing quote it runs to the end of the text,
    // and characters directly after the closing quote are joined to the word.
    if (text[i] == quote) {
      ++i;
      while (i < n) {
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            word.push_back(quote);
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        word.push_back(text[i++]);
      }
      while (i < n && !isSep(text[i]) && text[i] != ' ') word.push_back(text[i++]);
    } else {
      while (i < n && !isSep(text[i]) && text[i] != ' ') word.push_back(text[i++]);
    }
    lines_.push_back(std::move(word));
  }
}

std::string StringList::DelimitedText(char delimiter, char quote) const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) out.push_back(delimiter);
    const std::string& l = lines_[i];
    // An empty line is written as a pair of quotes, since SetDelimitedText would not reliably see
    // it otherwise. Quotes inside are doubled: say "hi" becomes "say ""hi""".
    const bool needs = l.empty() || l.find_first_of(std::string(" \t\r\n") + delimiter + quote) !=
                                        std::string::npos;
    if (!needs) {
      out += l;
      continue;
    }
    out.push_back(quote);
    for (char c : l) {
      if (c == quote) out.push_back(quote);
      out.push_back(c);
    }
    out.push_back(quote);
  }
  return out;
}

// The sort is stable, so lines that differ only in case keep their order when case is ignored.
void StringList::Sort() {
  if (CaseSensitive) {
    std::stable_sort(lines_.begin(), lines_.end());
  } else {
    std::stable_sort(lines_.begin(), lines_.end(), [](const std::string& a, const std::string& b) {
      return AnsiCompareText(a, b) < 0;
    });
  }
}

Status StringList::LoadFromFile(const std::string& path) {
  std::string bytes;
  // Reading into a separate buffer leaves the list unchanged when the read fails.
  Status s = ReadFileBytes(path, bytes);
  if (!s) return s;
  SetText(DecodeTextFile(bytes));
  return Status::Ok();
}

Status StringList::SaveToFile(const std::string& path) const {
  return WriteFileAtomic(path, EncodeTextFile(Text()));
}

}  // namespace kv
