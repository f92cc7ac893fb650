#pragma once
// The protocol text for a placeholder value that a program line may not take where it
// stands (foundation/ShellScript.h): which placeholder, its value, where it stood, and what to write
// instead. The call does not run.
#include <string>
#include <vector>

#include "foundation/ShellScript.h"
#include "foundation/VisibleValue.h"

namespace kv {

class SealedValues;

std::vector<std::string> RefusalTexts(const SealedValues& seals, const std::vector<RefusedValue>& refused);

}  // namespace kv
