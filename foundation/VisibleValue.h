#pragma once
// A value for a protocol line about it: one line, whatever it holds.
#include <string>

namespace kv {

// The value as one line: control signs and bytes that are no UTF-8 as \n, \r, \t, \xNN.
std::string VisibleValue(const std::string& value);

}  // namespace kv
