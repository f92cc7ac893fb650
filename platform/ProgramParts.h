#pragma once
// Where the program finds the parts it loads at run time: the window module, the SEPA
// library and any other module, and the documents it shows (the manual). Every such
// part is looked up here, so that one rule serves the build tree, a portable copy and
// an installed program.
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

// The folder of the documents the program shows ("karveno.pdf"): share/doc/karveno of
// the prefix of an installed program (one whose parts lie in lib/karveno), otherwise
// the program's own folder.
std::string ProgramDocumentsDir();
// The document's file: ProgramDocumentsDir() + "/" + name.
std::string ProgramDocumentPath(const std::string& name);
// The rule on its own, for a program at programPath.
std::string ProgramDocumentsDirFor(const std::string& programPath);

// The program's icon ("karveno.svg"): share/icons/hicolor/scalable/apps of the prefix of
// an installed program (as for the documents), otherwise beside the program (the build
// tree puts it there).
std::string ProgramIconPath();
// The rule on its own, for a program at programPath.
std::string ProgramIconPathFor(const std::string& programPath);

}  // namespace kv
