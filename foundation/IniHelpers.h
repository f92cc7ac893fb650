#pragma once
// One-call access to the program's INI-style files (the job file, the program INI).
//
// Every call opens the file anew, so it sees what an earlier call wrote; a call that
// changes the file writes it back (atomically: temporary file, then rename) before it
// returns. Nothing is cached between calls. A missing file reads as empty.
//
// Failures come back as the call's value: a Status with the code and the German text of
// what failed (a reader's Result carries it instead of a value). A helper never writes
// when its error comes before the write, and a file that could not be read is never
// rewritten.
#include <string>
#include <vector>

#include "platform/Result.h"
#include "platform/Status.h"

namespace kv {

// The key's value; the default when the section or the key is missing (an entry with
// nothing after its "=" gives the empty text); the reason when the file cannot be read.
Result<std::string> IniReadString(const std::string& fileName, const std::string& section,
                          const std::string& key, const std::string& def);

// The value as a whole number, decimal or hexadecimal with "0x" or "$"; the default
// when the key is missing, its value is no whole number or does not fit 32 bits; the
// reason when the file cannot be read.
Result<int> IniReadInteger(const std::string& fileName, const std::string& section,
                   const std::string& key, int def);

// Works on plain lines (the rest of the file stays exactly as it was): every line whose
// key (its text before the first "=", blanks included) equals one of the names without
// regard to case gets the value at the same position, in every section. Names beyond
// the end of the value array are skipped; an empty value leaves "key=". Lines without
// "=" are never matched.
Status IniSetValues(const std::string& fileName, const std::vector<std::string>& names,
                  const std::vector<std::string>& values);

// Replaces the first header line that equals "[oldName]" (whole line, not trimmed, any
// case) by "[newName]". Equal names answer Ok without touching the file; a missing
// header is an error (ENOENT).
Status RenameIniSection(const std::string& fileName, const std::string& oldName,
                      const std::string& newName);

// The two sections trade their names (header lines found as in RenameIniSection); when
// only one exists it takes the other name. Equal names (EINVAL), or neither header found
// (ENOENT), are errors and leave the file untouched.
Status SwapIniSection(const std::string& fileName, const std::string& nameA,
                    const std::string& nameB);

// Removes the section (every section of that name) and writes the file. A section that
// is not there leaves the file untouched and answers Ok.
Status IniEraseSection(const std::string& fileName, const std::string& section);

}  // namespace kv
