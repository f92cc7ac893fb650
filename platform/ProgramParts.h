#pragma once
// Where the program finds the parts it loads at run time: the window module, the SEPA
// library and any other module. Every such part is looked up through ProgramPartPath,
// so that one rule serves the build tree, a portable copy and an installed program.
#include <string>

namespace kv {

// The folder of the program's parts, from the program's real path (/proc/self/exe, so
// links to it and a moved install do not matter): for an installed program
// (<prefix>/bin/karveno) the folder lib/karveno of its prefix, when that folder exists;
// otherwise the program's own folder (the build tree, a portable copy).
std::string ProgramPartsDir();
// The part's file: ProgramPartsDir() + "/" + name.
std::string ProgramPartPath(const std::string& name);
// The rule on its own, for a program at programPath.
std::string ProgramPartsDirFor(const std::string& programPath);

}  // namespace kv
