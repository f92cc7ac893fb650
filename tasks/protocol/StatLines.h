#pragma once
// Lines of the statistics block of a pass. With LogNotNullOnly checked, empty values
// and zero counts are left out, so that a short job gives a short summary.
#include <cstdint>
#include <string>

#include "jobs/JobSession.h"
#include "platform/StringList.h"

namespace kv {

// The text as it is, always.
void AddStatLine(StringList& memo, const std::string& text);
// label + value, unless LogNotNullOnly is checked and the trimmed value is empty.
void AddStatText(const JobSession& session, StringList& memo, const std::string& label,
                 const std::string& value);
// As AddStatText; with LogNotNullOnly checked a false condition leaves it out too.
void AddStatTextIf(const JobSession& session, StringList& memo, const std::string& label, bool condition,
                   const std::string& value);
// The text (which shows the number), unless LogNotNullOnly is checked and the number is 0.
void AddStatNumber(const JobSession& session, StringList& memo, const std::string& text, double number);

}  // namespace kv
