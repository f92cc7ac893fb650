/*
 * Small pure checks on shell words and values, with ValueFits deciding by place whether a value
 * may stand there.
 */
#include "foundation/ShellPlaces.h"

#include <algorithm>

namespace kv {

namespace shell {

// A view into the caller's text; "/bin/" gives an empty name.
std::string_view BaseName(std::string_view word) {
  const std::size_t slash = word.find_last_of('/');
  return slash == std::string_view::npos ? word : word.substr(slash + 1);
}

bool OneOf(std::string_view word, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace shell

bool NumberValue(std::string_view value) {
  // At most one sign goes, so "-5" passes while "-", "--5" and "" fail.
  if (!value.empty() && (value[0] == '-' || value[0] == '+')) value.remove_prefix(1);
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ValueFits(std::string_view value, ValuePlace place) {
  switch (place) {
    case ValuePlace::Data: return true;
    case ValuePlace::Arithmetic: return NumberValue(value);
    case ValuePlace::Code: return false;
  }
  return false;
}

}  // namespace kv
