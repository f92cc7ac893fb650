#pragma once
// What one program's saves changed in the job file, kept as changes to put on the file as
// it is when they are written: keys set in a section (its other keys stay as the file has
// them) and list sections replaced or removed as a whole. Each change remembers what the
// file held when the program loaded it, so that the writer sees where another program
// changed the same key or list in the meantime.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/IniFile.h"

namespace kv {

// A copy of the first section of that name, or none.
std::optional<IniFile::Section> CopyOf(const IniFile& ini, const std::string& name);
// Whether two sections (or none) hold the same entries in the same order.
bool SameSection(const std::optional<IniFile::Section>& a, const std::optional<IniFile::Section>& b);

class JobFileChanges {
 public:
  struct Key {
    std::string section, key, value;
    std::optional<std::string> loaded;  // the file's value at the load; none: no such key
    // An entry the file did not hold, written as the options have it so that a saved
    // section carries every entry: only where the file still has no such key, and never
    // one that meets another program's change.
    bool fill = false;
  };
  struct Whole {
    std::string section;
    std::optional<IniFile::Section> after;   // none: the section goes
    std::optional<IniFile::Section> loaded;  // none: the file had no such section
  };

  // A change of a key or section changed before takes the earlier one's place and keeps
  // what that one found at the load. Each is also put on `view` (the file as the
  // program reads it), as the writer will put it on the file.
  void SetKey(IniFile& view, Key change);
  // Changes of keys of one section, put on the view in one pass.
  void SetKeys(IniFile& view, std::vector<Key> changes);
  void SetSection(IniFile& view, Whole change);

  // Whether a change is of a section `which` names.
  bool TouchesSections(const std::function<bool(const std::string& section)>& which) const;
  // Forgets the changes of the sections `drop` names (they are not written).
  void DropSections(const std::function<bool(const std::string& section)>& drop);

  bool Empty() const { return changes_.empty(); }
  void Clear();
  // Puts every change on the file, in the order they were made.
  void ApplyTo(IniFile& ini) const;
  // The changes that meet another program's: the file holds neither what this program
  // loaded nor what it wants to write. Named "section: key" (the section alone for a
  // list), in the order of the changes.
  std::vector<std::string> MetOnDisk(const IniFile& disk) const;

 private:
  using Change = std::variant<Key, Whole>;
  void Reindex();
  void Note(Key change);

  std::vector<Change> changes_;
  // Lower-case "section\nkey" of each key change, lower-case section of each whole one.
  std::unordered_map<std::string, std::size_t> keyAt_;
  std::unordered_map<std::string, std::size_t> wholeAt_;
};

}  // namespace kv
