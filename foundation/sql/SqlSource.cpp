#include "foundation/sql/SqlSource.h"

#include <algorithm>

namespace kv {

SqlSource::SqlSource(std::string_view sealed, SealedValues seals) : values_(std::move(seals)) {
  values_.Walk(
      sealed, [&](std::string_view piece) { text_.append(piece); },
      [&](std::size_t index) {
        at_.push_back(text_.size());
        value_.push_back(index);
        text_.push_back(kStandIn);
      });
}

void SqlSource::AddValue(std::string value, std::string_view label, ValueSource source) {
  // The store's mark is not used: the value is known by its position.
  (void)values_.Seal(std::move(value), label, source);
  at_.push_back(text_.size());
  value_.push_back(values_.Count() - 1);
  text_.push_back(kStandIn);
}

std::size_t SqlSource::ValueAt(std::size_t at) const {
  const auto it = std::lower_bound(at_.begin(), at_.end(), at);
  if (it == at_.end() || *it != at) return npos;
  return value_[static_cast<std::size_t>(it - at_.begin())];
}

std::string SqlSource::Open(std::size_t from, std::size_t to) const {
  to = std::min(to, text_.size());
  std::string out;
  if (from >= to) return out;
  out.reserve(to - from);
  auto it = std::lower_bound(at_.begin(), at_.end(), from);
  for (std::size_t i = from; i < to; ++i) {
    if (it != at_.end() && *it == i) {
      out += values_.Value(value_[static_cast<std::size_t>(it - at_.begin())]);
      ++it;
    } else {
      out += text_[i];
    }
  }
  return out;
}

SqlSource SqlSource::Edited(const std::function<std::string(std::string_view)>& edit) const {
  SqlSource out;
  out.values_ = values_;
  if (at_.empty()) {
    out.text_ = edit(text_);
    return out;
  }
  // "Qkv", a letter the text does not hold there, the value's number and "_": no such
  // word can begin inside the text around it, as no end of the start is also its
  // beginning.
  std::string start;
  for (char letter = 'a'; letter <= 'z' && start.empty(); ++letter) {
    const std::string probe = std::string("Qkv") + letter;
    if (text_.find(probe) == std::string::npos) start = probe;
  }
  if (start.empty()) {  // not reached for any real text: the values are kept, the text unedited
    out = *this;
    return out;
  }
  std::string words;
  words.reserve(text_.size() + at_.size() * 8);
  std::size_t next = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (next < at_.size() && at_[next] == i) {
      words += start + std::to_string(next++) + "_";
    } else {
      words += text_[i];
    }
  }
  const std::string edited = edit(words);
  for (std::size_t i = 0; i < edited.size();) {
    if (edited.compare(i, start.size(), start) == 0) {
      std::size_t j = i + start.size(), n = 0;
      bool digits = false;
      while (j < edited.size() && edited[j] >= '0' && edited[j] <= '9' && n <= at_.size()) {
        n = n * 10 + static_cast<std::size_t>(edited[j] - '0');
        digits = true;
        ++j;
      }
      if (digits && j < edited.size() && edited[j] == '_' && n < at_.size()) {
        out.at_.push_back(out.text_.size());
        out.value_.push_back(value_[n]);
        out.text_.push_back(kStandIn);
        i = j + 1;
        continue;
      }
    }
    out.text_ += edited[i++];
  }
  return out;
}

}  // namespace kv
