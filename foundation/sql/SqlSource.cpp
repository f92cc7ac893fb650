#include "foundation/sql/SqlSource.h"

#include <algorithm>
#include <map>

#include "foundation/sql/SqlLiterals.h"

namespace kv {

SqlSource::SqlSource(const ExpandedText& expanded) {
  std::map<const ExpandedValue*, std::size_t> indexOf;
  for (const ExpandedText::Piece& p : expanded.Pieces()) {
    if (!p.value) {
      text_.append(p.text);
      continue;
    }
    // Keyed by the address of the value object: pieces A, B, A give two values and the indices 0,
    // 1, 0.
    const auto [found, added] = indexOf.emplace(p.value.get(), values_.size());
    if (added) values_.push_back(p.value);
    Stand(found->second);
  }
}

void SqlSource::Stand(std::size_t value) {
  at_.push_back(text_.size());
  value_.push_back(value);
  text_.push_back(kStandIn);
}

void SqlSource::AddValue(std::string value, std::string_view label, ValueSource source) {
  values_.push_back(MakeValue(std::move(value), label, source));
  Stand(values_.size() - 1);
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
      out += values_[value_[static_cast<std::size_t>(it - at_.begin())]]->text;
      ++it;
    } else {
      out += text_[i];
    }
  }
  return out;
}

SqlSource SqlSource::WithoutComments() const {
  // The stand-in joins no quote, comment mark or line break, so the comments the text
  // holds are those of the user's text alone.
  const KeptText kept = StripSqlCommentsKept(text_);
  SqlSource out;
  out.values_ = values_;
  out.text_ = kept.text;
  for (std::size_t i = 0; i < kept.from.size(); ++i) {
    const std::size_t value = kept.from[i] == KeptText::npos ? npos : ValueAt(kept.from[i]);
    if (value == npos) continue;
    out.at_.push_back(i);
    out.value_.push_back(value);
  }
  return out;
}

}  // namespace kv
