/*
 * Flattens an expanded text into a list of single characters and whole values, then walks that
 * list once to build the words. Only characters can match a blank, quote or backslash, so nothing
 * in a value splits or closes a word. The plain-text overload sends its input through the same
 * walk and opens each resulting word. ShellQuote goes the other way and turns one value into a
 * single word.
 */
#include "foundation/shell/ShellWords.h"

#include <cerrno>

namespace kv {

Result<std::vector<ExpandedText>> SplitShellWords(const ExpandedText& text) {
  // The text one thing at a time: a character of the job's own text, or a value.
  struct Item {
    char c;
    // Null for a character; when it is set, c is only a filler.
    const ValueRef* value;
  };
  std::vector<Item> items;
  for (const ExpandedText::Piece& p : text.Pieces()) {
    if (p.value)
      items.push_back({'\0', &p.value});
    else
      for (char c : p.text) items.push_back({c, nullptr});
  }
  // False past the end and for a value, so i + 1 may be asked for without a bounds check.
  const auto is = [&](std::size_t i, char c) { return i < items.size() && !items[i].value && items[i].c == c; };
  std::vector<ExpandedText> words;
  ExpandedText word;
  bool inWord = false;
  std::size_t i = 0;
  // A value is part of the word it stands in, inside quotes or not.
  const auto take = [&](std::size_t at) {
    if (items[at].value)
      word.AddValue(*items[at].value);
    else
      word.AddText(std::string_view(&items[at].c, 1));
  };
  while (i < items.size()) {
    if (is(i, ' ') || is(i, '\t') || is(i, '\r') || is(i, '\n')) {
      if (inWord) words.push_back(std::move(word));
      // The moved-from word has no content to rely on, so a fresh one replaces it.
      word = ExpandedText();
      inWord = false;
      ++i;
      continue;
    }
    // Set before any quote is read, so that '' alone still gives an empty word.
    inWord = true;
    if (is(i, '\'')) {
      std::size_t end = i + 1;
      while (end < items.size() && !is(end, '\'')) ++end;
      if (end == items.size()) return Status::Error(EINVAL, "Einfaches Anführungszeichen nicht geschlossen");
      for (std::size_t k = i + 1; k < end; ++k) take(k);
      i = end + 1;
    } else if (is(i, '"')) {
      ++i;
      bool closed = false;
      while (i < items.size()) {
        if (is(i, '"')) {
          closed = true;
          ++i;
          break;
        }
        if (is(i, '\\') && (is(i + 1, '"') || is(i + 1, '\\'))) {
          take(i + 1);
          i += 2;
          continue;
        }
        take(i++);
      }
      if (!closed) return Status::Error(EINVAL, "Doppeltes Anführungszeichen nicht geschlossen");
    } else if (is(i, '\\') && (is(i + 1, ' ') || is(i + 1, '"') || is(i + 1, '\'') || is(i + 1, '\\'))) {
      take(i + 1);
      i += 2;
    } else {
      take(i++);
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

Result<std::vector<std::string>> SplitShellWords(std::string_view text) {
  Result<std::vector<ExpandedText>> pieces = SplitShellWords(ExpandedText(text));
  if (!pieces.ok()) return pieces.status();
  std::vector<std::string> words;
  for (const ExpandedText& w : *pieces) words.push_back(w.Open());
  return words;
}

// Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
// one and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

bool IsShellProgram(std::string_view program) {
  const std::size_t slash = program.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? program : program.substr(slash + 1);
  return name == "sh" || name == "bash" || name == "dash" || name == "zsh" || name == "ksh";
}

}  // namespace kv
