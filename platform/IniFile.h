#pragma once
// An INI file held in memory: read whole when made, written whole by UpdateFile.
//
// Reading: each line is trimmed; empty lines and lines beginning with ";" are skipped;
// "[name]" opens a section; lines before the first section are ignored; other lines
// split at their first "=" into key and value, both trimmed (a line without "=" is a
// key without value). Sections and keys compare without regard to case.
// Writing: "[name]", the entries as key=value, one empty line after each section,
// CR LF line ends, Windows-1252 (UTF-8 with a byte-order mark when a character does
// not fit); the new file replaces the old one atomically.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Status.h"
#include "platform/StringList.h"
#include "platform/Text.h"

namespace kv {

class IniFile {
 public:
  struct Entry {
    std::string key;
    std::string value;
    bool hasValue = true;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  // An empty INI object that UpdateFile would write to the path.
  IniFile() = default;
  explicit IniFile(std::string path);
  // An empty INI object for the path, without reading the file.
  static IniFile Unloaded(std::string path);

  // Reads the file; a missing file reads as empty and succeeds. Any other read error
  // (a folder, no access) leaves the object empty and is returned.
  Status Load();
  Status LoadStatus() const { return loadStatus_; }
  // Parses INI text (already UTF-8).
  void SetText(std::string_view text);
  std::string Text() const;

  const std::string& FileName() const { return path_; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // Decimal, or hexadecimal with "0x" or "$"; the default otherwise.
  long long ReadInteger(std::string_view section, std::string_view key, long long def) const;
  // A whole number other than 0 is true; the default when the value is no number.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // WriteString of each entry in turn, in one pass over the section: a storage writes a
  // few hundred keys at once, and a scan of the section per key cost more than the rest
  // of the save.
  void WriteStrings(std::string_view section, const std::vector<Entry>& entries);

  // The keys of one section, each to its first entry as ReadString finds it, for a
  // reader of many keys. It points into the INI object: valid while that is unchanged.
  class SectionIndex {
   public:
    const Entry* Find(std::string_view key) const;

   private:
    friend class IniFile;
    std::unordered_map<std::string_view, const Entry*, AnsiTextHash, AnsiTextEqual> entries_;  // as ReadString compares
  };
  SectionIndex IndexOf(std::string_view section) const;
  void WriteInteger(std::string_view section, std::string_view key, long long value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Keys of a section in file order.
  StringList ReadSection(std::string_view section) const;
  // key=value lines of a section.
  StringList ReadSectionValues(std::string_view section) const;
  StringList ReadSections() const;
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

  const std::vector<Section>& Sections() const { return sections_; }
  // The first section of that name (as ReadString finds it), or none.
  const Section* SectionNamed(std::string_view section) const { return Find(section); }
  // The sections to change them in place: the name index is made again afterwards.
  std::vector<Section>& Sections() {
    sectionsIndexed_ = false;
    return sections_;
  }

  // Writes the whole object to the file it was made from. A file that still holds what
  // Load read, and would get the same bytes and mode again, is left as it is (flushed
  // only, for Durability::Flushed). Durability and access as in platform/FileIo.h.
  Status UpdateFile(Durability durability = Durability::Flushed, FileAccess access = FileAccess::KeepMode) const;
  // UpdateFile, after which the object knows the file on disk as what it wrote, as if Load
  // had read it.
  Status Store(Durability durability = Durability::Flushed, FileAccess access = FileAccess::KeepMode);
  // Whether the file on disk is still the one Load read or Store wrote (or still missing,
  // as Load found it): no other program replaced or changed it since. A stat, no read.
  bool StillOnDisk() const;

 private:
  Section* Find(std::string_view section);
  const Section* Find(std::string_view section) const;

  // A file's identity, size and change times: equal stamps, equal file.
  struct Stamp {
    unsigned long long dev = 0, ino = 0;
    long long size = 0, mtimeNs = 0, ctimeNs = 0;
    unsigned mode = 0;
    bool operator==(const Stamp&) const = default;
  };
  static bool StampOf(const std::string& path, Stamp& out);
  // What Load read (or Store wrote), and the file's stamp then; absent when Load found no
  // file.
  struct LoadedFile {
    bool known = false;
    bool absent = false;
    std::string bytes;
    Stamp stamp;
  };
  // The bytes UpdateFile writes; none when the file already holds them (flushed then, as
  // the durability asks).
  Status WriteBytes(const std::string& bytes, Durability durability, FileAccess access, bool& written) const;

  // Every change through the object's own calls keeps the index of section names (a job
  // file of many jobs has thousands of sections, each read by name); after Sections() was
  // handed out, the next change makes it again, and reads until then look through the list.
  void IndexSections();

  std::string path_;
  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t, AnsiTextHash, AnsiTextEqual> sectionAt_;  // the first of a name
  bool sectionsIndexed_ = true;
  Status loadStatus_;
  LoadedFile loaded_;
};

// Parses "123", "-5", "0x1F", "$1F" (blanks around are not allowed).
bool TryParseInteger(std::string_view text, long long& out);
// The same as a 32-bit integer: decimal values must fit, hexadecimal values keep their
// 32-bit pattern ("$FFFFFFFF" is -1).
bool TryParseInt32(std::string_view text, int& out);

}  // namespace kv
