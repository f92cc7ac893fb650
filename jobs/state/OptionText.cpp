/*
 * Keeps an option text together with one flag per byte that tells value bytes from switch bytes,
 * and searches and replaces with regard to both. Every change to text_ is matched by one of equal
 * length at the same place in value_; if the two drifted apart, Find would judge a "/" by the
 * wrong flag.
 */
#include "jobs/state/OptionText.h"

#include <algorithm>

#include "foundation/TextUtils.h"

namespace kv {

OptionText& OptionText::AddSwitches(std::string_view text) {
  text_ += text;
  value_.insert(value_.end(), text.size(), false);
  return *this;
}

OptionText& OptionText::AddValue(std::string_view text) {
  text_ += text;
  value_.insert(value_.end(), text.size(), true);
  return *this;
}

OptionText& OptionText::operator+=(const OptionText& more) {
  text_ += more.text_;
  value_.insert(value_.end(), more.value_.begin(), more.value_.end());
  return *this;
}

std::size_t OptionText::Find(const OptionText& what, std::size_t from) const {
  if (what.empty()) return npos;
  while (from < text_.size()) {
    // PosExCase counts from 1 and these offsets from 0, hence the + 1 here and the - 1 below.
    const int pos = PosExCase(what.text_, text_, false, static_cast<int>(from) + 1);
    if (pos <= 0) return npos;
    const std::size_t at = static_cast<std::size_t>(pos - 1);
    bool same = true;
    // Only the kind of a "/" is compared; other bytes match whatever their kind. If "/srv/start"
    // was added as a value, a search for the switch "/start" hits at 4, is rejected there and goes
    // on from 5.
    for (std::size_t k = 0; k < what.size() && same; ++k)
      same = what.text_[k] != '/' || value_[at + k] == what.value_[k];
    if (same) return at;
    from = at + 1;
  }
  return npos;
}

OptionText OptionText::Part(std::size_t at, std::size_t count) const {
  OptionText out;
  if (at >= text_.size()) return out;
  // Cuts count to what is left, which also makes the default npos mean "to the end".
  count = std::min(count, text_.size() - at);
  out.text_ = text_.substr(at, count);
  out.value_.assign(value_.begin() + static_cast<std::ptrdiff_t>(at),
                    value_.begin() + static_cast<std::ptrdiff_t>(at + count));
  return out;
}

OptionText OptionText::ReplacedAll(const OptionText& what, const OptionText& with) const {
  OptionText out = *this;
  // If with held what, each replacement would create a new occurrence, so the text is returned
  // unchanged.
  if (what.empty() || with.Contains(what)) return out;
  // An occurrence formed by a replacement cannot begin more than |what| - 1 bytes before
  // it; the cap only guards against a rewrite that never ends.
  std::size_t from = 0;
  std::size_t budget = 4 * (text_.size() + 16);
  for (std::size_t p; budget > 0 && (p = out.Find(what, from)) != npos; --budget) {
    out.text_.replace(p, what.size(), with.text_);
    out.value_.erase(out.value_.begin() + static_cast<std::ptrdiff_t>(p),
                     out.value_.begin() + static_cast<std::ptrdiff_t>(p + what.size()));
    out.value_.insert(out.value_.begin() + static_cast<std::ptrdiff_t>(p), with.value_.begin(), with.value_.end());
    // Steps back so that an occurrence joined across the seam is found. Removing "ab" from "aabb"
    // hits at 1 and leaves "ab"; from becomes 0 and the second pass removes that too.
    from = p >= what.size() - 1 ? p - (what.size() - 1) : 0;
  }
  return out;
}

}  // namespace kv
