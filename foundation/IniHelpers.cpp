/*
 * Reads and changes INI-style files in two ways. The readers and IniEraseSection go through an
 * IniFile object and its section and key lookup; the calls that set values or rename headers load
 * the file as plain lines, alter single lines and save the list, so comments and order survive.
 * Each call stands alone and shares no state with the others. The line-based calls also turn a
 * standard exception into an EIO status, so callers have only the returned value to check.
 */
#include "foundation/IniHelpers.h"

#include <cerrno>
#include <exception>

#include "foundation/Trace.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "platform/Text.h"

namespace kv {

namespace {

std::string Header(const std::string& name) { return "[" + name + "]"; }

// Gives the index of the first matching header or -1. A second header of the same name further
// down is not seen, so rename and swap leave it as it is.
int FindHeader(const StringList& lines, const std::string& name) {
  const std::string h = Header(name);
  for (int i = 0; i < lines.Count(); ++i)
    if (AnsiSameText(lines[i], h)) return i;
  return -1;
}

}  // namespace

Result<std::string> IniReadString(const std::string& fileName, const std::string& section,
                                  const std::string& key, const std::string& def) {
  IniFile ini(fileName);
  // Passed on as an error, because the default would make an unreadable file look like a missing
  // key.
  if (!ini.LoadStatus()) return ini.LoadStatus();
  return ini.ReadString(section, key, def);
}

Result<int> IniReadInteger(const std::string& fileName, const std::string& section,
                           const std::string& key, int def) {
  IniFile ini(fileName);
  if (!ini.LoadStatus()) return ini.LoadStatus();
  if (!ini.ValueExists(section, key)) return def;
  int v = 0;
  // Text that does not parse, an empty value included, falls back to the default just as a missing
  // key does.
  return TryParseInt32(ini.ReadString(section, key, ""), v) ? v : def;
}

Status IniSetValues(const std::string& fileName, const std::vector<std::string>& names,
                  const std::vector<std::string>& values) {
  try {
    StringList lines;
    if (Status s = lines.LoadFromFile(fileName); !s) return s;
    bool changed = false;
    for (std::string& line : lines.Lines()) {
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      // The loop does not stop at a match: with names "a", "A" and values "1", "2" the line "a=0"
      // ends as "a=2", the last pair winning.
      for (std::size_t n = 0; n < names.size() && n < values.size(); ++n) {
        if (!AnsiSameText(key, names[n])) continue;
        // Built from the key as the file spells it, not from the caller's name, so "Port=1" set
        // through "PORT" stays "Port=...". The key is a copy, so it stays valid when the line is
        // replaced.
        std::string next = key + "=" + values[n];
        if (next != line) {
          line = std::move(next);
          changed = true;
        }
      }
    }
    // An unchanged file is left as it is (same bytes, same time stamp).
    if (changed) {
      if (Status s = lines.SaveToFile(fileName); !s) return s;
    }
    return Status::Ok();
  } catch (const std::exception& e) {
    return Status::Error(EIO, e.what());
  }
}

Status RenameIniSection(const std::string& fileName, const std::string& oldName,
                      const std::string& newName) {
  if (oldName == newName) return Status::Ok();
  try {
    StringList lines;
    if (Status s = lines.LoadFromFile(fileName); !s) return s;
    const int pos = FindHeader(lines, oldName);
    if (pos < 0) return Status::Error(ENOENT, "Abschnitt " + Header(oldName) + " wurde nicht gefunden : " + fileName);
    lines[pos] = Header(newName);
    if (Status s = lines.SaveToFile(fileName); !s) return s;
    return Status::Ok();
  } catch (const std::exception& e) {
    return Status::Error(EIO, e.what());
  }
}

Status SwapIniSection(const std::string& fileName, const std::string& nameA,
                    const std::string& nameB) {
  if (nameA == nameB)
    return Status::Error(EINVAL, "Abschnitt " + Header(nameA) + " kann nicht mit sich selbst getauscht werden : " +
                                     fileName);
  DebugTrace("SwapIniSection " + fileName);
  try {
    StringList lines;
    if (Status s = lines.LoadFromFile(fileName); !s) {
      DebugTrace(s.text);
      return s;
    }
    // Both positions are taken before either line changes. Looking for the second name after the
    // first rename could find the line just renamed and turn it back.
    int posA = FindHeader(lines, nameA);
    int posB = FindHeader(lines, nameB);
    DebugTrace("SwapIniSection [" + nameA + "] Pos.1.alt " + std::to_string(posA));
    DebugTrace("SwapIniSection [" + nameB + "] Pos.2.alt " + std::to_string(posB));
    if (posA < 0 && posB < 0)
      return Status::Error(ENOENT, "Abschnitte " + Header(nameA) + " und " + Header(nameB) +
                                       " wurden nicht gefunden : " + fileName);
    if (posA >= 0) lines[posA] = Header(nameB);
    if (posB >= 0) lines[posB] = Header(nameA);
    if (Status s = lines.SaveToFile(fileName); !s) {
      DebugTrace(s.text);
      return s;
    }
    // Where each name's header stands now.
    std::swap(posA, posB);
    DebugTrace("SwapIniSection [" + nameA + "] Pos.1.neu " + std::to_string(posA));
    DebugTrace("SwapIniSection [" + nameB + "] Pos.2.neu " + std::to_string(posB));
    return Status::Ok();
  } catch (const std::exception& e) {
    DebugTrace(e.what());
    return Status::Error(EIO, e.what());
  }
}

Status IniEraseSection(const std::string& fileName, const std::string& section) {
  IniFile ini(fileName);
  if (!ini.LoadStatus()) return ini.LoadStatus();
  // Rewriting a file whose section is not there would only strip its comment lines.
  if (!ini.SectionExists(section)) return Status::Ok();
  ini.EraseSection(section);
  if (Status s = ini.UpdateFile(); !s) return s;
  return Status::Ok();
}

}  // namespace kv
