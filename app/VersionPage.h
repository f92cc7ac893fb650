#pragma once
// The text of the page "Version": the program's own facts on Linux (name, version,
// maker, program file and its date, start parameters) and the versions of Qt and of the
// libraries it runs with, one "caption<TAB>value" line each.
#include <string>

#include "platform/StringList.h"

namespace kv {

// From the version record (ProgramVersionInfo with names); start parameters are masked.
std::string VersionPageText(const StringList& versionRecord);

}  // namespace kv
