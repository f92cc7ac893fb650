#pragma once
// Storing a check list and the lines of a text editor in an INI section.
//
// Check list: section = list name + suffix; one entry per item, numbered from 0. The
// key is the number followed at once by the item text with every "=" written as
// "<CHR>61</CHR>"; the value is the check state (0 unchecked, 1 checked, 2 grayed).
// Example: 0Mo<CHR>61</CHR>Fr=1, 1Archiv=0, 2Temp=2.
//
// Text lines: section = editor name + suffix; "Count" = number of lines, then
// "Item<n>" = "[..]" + line n. The marker keeps leading blanks and empty lines, which
// the INI reader would trim away. An editor without lines leaves no section at all.
//
// The file-name forms open the file anew, change it and write it back (atomically)
// before they return. The IniFile& forms work on an object the caller already holds
// and do no file I/O; the caller writes it once with UpdateFile. A failure comes back
// as the call's Status: the code and the German text of what failed.
#include <string>

#include "foundation/CheckListHelpers.h"
#include "platform/CheckList.h"
#include "platform/IniFile.h"
#include "platform/Status.h"
#include "platform/StringList.h"

namespace kv {

// The escape of "=" inside a check-list key.
inline constexpr const char* kIniEqualsEscape = "<CHR>61</CHR>";
// The marker in front of every stored text line.
inline constexpr const char* kIniLineMarker = "[..]";

// Erases the section list.Name + suffix and writes every item into it.
void IniSaveList(const CheckList& list, IniFile& ini, const std::string& suffix);
Status IniSaveList(const CheckList& list, const std::string& fileName, const std::string& suffix);

// Empties the list and reads the items from section list.Name + suffix. A missing
// section gives an empty list and Ok. A state that is missing, no integer or outside
// 0..2 stops the load with an error (EINVAL): the items before it are complete, the rest
// keep their stored key text and stay unchecked.
Status IniLoadList(CheckList& list, const IniFile& ini, const std::string& suffix);
Status IniLoadList(CheckList& list, const std::string& fileName, const std::string& suffix);

// Erases the section editorName + suffix and, when there are lines, writes Count and
// the Item entries.
void IniSaveSynEdit(const std::string& editorName, const StringList& lines, IniFile& ini,
                    const std::string& suffix);
Status IniSaveSynEdit(const std::string& editorName, const StringList& lines,
                      const std::string& fileName, const std::string& suffix);

// Clears the lines and reads Count lines from section editorName + suffix; a missing
// Item gives an empty line.
void IniLoadSynEdit(const std::string& editorName, StringList& lines, const IniFile& ini,
                    const std::string& suffix);
Status IniLoadSynEdit(const std::string& editorName, StringList& lines,
                      const std::string& fileName, const std::string& suffix);

}  // namespace kv
