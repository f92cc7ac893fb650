#pragma once
// A value for a protocol line about it: one line, whatever it holds.
#include <cstddef>
#include <string>

namespace kv {

struct ExpandedValue;

// The value as one line: control signs and bytes that are no UTF-8 as \n, \r, \t, \xNN.
std::string VisibleValue(const std::string& value);

// How a refusal names a value: "Wert von %quelle% nicht eingesetzt: \"…\"" (its
// head), and the placeholder to write instead ("%platzhalter%" when it has no label).
struct RefusedValueNames {
  std::string head;
  std::string placeholder;
};
RefusedValueNames NamesOfRefused(const ExpandedValue& value);

}  // namespace kv
