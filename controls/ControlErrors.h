#pragma once
// The two run-time errors of the controls' checked arithmetic: a value outside its
// declared range and a signed 32-bit sum or difference that overflows. Both are misuse
// of a control (a negative margin, a coordinate near the edge of the int range).
#include <stdexcept>
#include <string>

namespace kv {

class RangeError : public std::out_of_range {
 public:
  RangeError() : std::out_of_range("Fehler bei Bereichsprüfung") {}
};

class IntOverflowError : public std::overflow_error {
 public:
  IntOverflowError() : std::overflow_error("Integer-Überlauf") {}
};

}  // namespace kv
