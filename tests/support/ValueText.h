#pragma once
// An expanded text for the tests of its readers: the job's own text with a value piece
// wherever a stand-in ("@", "{}") stands in it.
#include <string_view>

#include "foundation/ExpandedText.h"

namespace kv::test {

inline ExpandedText WithValue(std::string_view text, std::string_view standIn, const ValueRef& value) {
  ExpandedText out;
  for (std::size_t at; (at = text.find(standIn)) != std::string_view::npos; text.remove_prefix(at + standIn.size())) {
    out.AddText(text.substr(0, at));
    out.AddValue(value);
  }
  out.AddText(text);
  return out;
}

}  // namespace kv::test
