#pragma once
// How sure the place of a value in a shell's text is. A value goes in by reference only
// where its reader is known to take it as data (foundation/ShellPrograms.h); in
// arithmetic only a number goes in, as it stands; anywhere else it is code and refused.
#include <initializer_list>
#include <string_view>

namespace kv {

// From the surest place to the least sure; a value's place is the least sure of all that
// hold it.
enum class ValuePlace { Data, Arithmetic, Code };

// An optional sign and decimal digits.
bool NumberValue(std::string_view value);
// Whether the value may stand at a place: anywhere data, a number in arithmetic.
bool ValueFits(std::string_view value, ValuePlace place);

namespace shell {

// The word after its last "/" (the program's name of "/bin/sh").
std::string_view BaseName(std::string_view word);
// The word is one of the list.
bool OneOf(std::string_view word, std::initializer_list<std::string_view> list);

}  // namespace shell

}  // namespace kv
