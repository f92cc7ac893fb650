#pragma once
// The script generator's use of the assignment dialog (TListBoxAssign): target names on
// the left, source names in the middle, the pairs chosen on the right ("target = source").
#include <string>
#include <utility>
#include <vector>

#include "platform/StringList.h"

class QWidget;

namespace kv {

// Modal; the pairs in the order they were made, empty when cancelled.
std::vector<std::pair<std::string, std::string>> ListBoxAssignPairs(QWidget* parent, const StringList& left,
                                                                    const StringList& right);

}  // namespace kv
