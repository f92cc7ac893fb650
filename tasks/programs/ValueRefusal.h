#pragma once
// The protocol text for a placeholder value that a program line may not take where it
// stands (foundation/ShellScript.h): which placeholder, its value, and what to write
// instead. The call does not run.
#include <string>
#include <vector>

#include "foundation/ShellScript.h"

namespace kv {

class SealedValues;

std::vector<std::string> RefusalTexts(const SealedValues& seals, const std::vector<RefusedValue>& refused);

// The value as one line: control signs and bytes that are no UTF-8 as \n, \r, \t, \xNN.
std::string VisibleValue(const std::string& value);

}  // namespace kv
