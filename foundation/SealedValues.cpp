#include "foundation/SealedValues.h"

namespace kv {

namespace {

// Shift-out and shift-in: control bytes no job text is written with.
constexpr char kOpen = '\x0E';
constexpr char kClose = '\x0F';

std::string MarkOf(std::size_t index) { return std::string(1, kOpen) + std::to_string(index) + kClose; }

}  // namespace

std::string SealedValues::Seal(std::string value, std::string_view label, ValueSource source) {
  values_.push_back(std::move(value));
  labels_.emplace_back(label);
  sources_.push_back(source);
  return MarkOf(values_.size() - 1);
}

std::size_t SealedValues::NextMark(std::string_view text, std::size_t from, std::size_t& index,
                                   std::size_t& end) const {
  for (std::size_t at = text.find(kOpen, from); at != std::string_view::npos; at = text.find(kOpen, at + 1)) {
    std::size_t i = at + 1, n = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n <= values_.size()) {
      n = n * 10 + static_cast<std::size_t>(text[i] - '0');
      digits = true;
      ++i;
    }
    if (digits && i < text.size() && text[i] == kClose && n < values_.size()) {
      index = n;
      end = i + 1;
      return at;
    }
  }
  return std::string_view::npos;
}

std::string SealedValues::Open(std::string_view text) const {
  if (!HasMarks(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  Walk(text, [&](std::string_view piece) { out.append(piece); }, [&](std::size_t i) { out.append(values_[i]); });
  return out;
}

std::string SealedValues::OpenOne(std::string_view text, std::size_t index) const {
  if (!HasMarks(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  Walk(
      text, [&](std::string_view piece) { out.append(piece); },
      [&](std::size_t i) { out.append(i == index ? values_[i] : MarkOf(i)); });
  return out;
}

bool SealedValues::OpenWithin(std::string_view text, std::size_t limit, std::string& out) const {
  out.clear();
  bool fits = true;
  auto add = [&](std::string_view piece) {
    if (!fits || out.size() + piece.size() > limit) {
      fits = false;
      return;
    }
    out.append(piece);
  };
  Walk(text, add, [&](std::size_t i) { add(values_[i]); });
  return fits;
}

bool SealedValues::HasMarks(std::string_view text) { return text.find(kOpen) != std::string_view::npos; }

std::string SealedValues::Neutralize(std::string_view text) {
  if (text.find_first_of(std::string_view("\x0E\x0F", 2)) == std::string_view::npos) return std::string(text);
  std::string out;
  for (char c : text) {
    if (c == kOpen || c == kClose)
      out += Seal(std::string(1, c));
    else
      out += c;
  }
  return out;
}

}  // namespace kv
