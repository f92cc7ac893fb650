/*
 * Keeps an INI file as a list of sections with their entries, and remembers apart from it what the
 * file on disk held. Load reads and decodes the bytes, stamps them, and lets SetText parse them;
 * the calls by section name then work on memory through Find; UpdateFile and Store turn it back
 * into text and pass it to WriteBytes. sectionAt_ maps a name to the position of its first section
 * and holds only while sectionsIndexed_ is true. loaded_ describes the disk, not the memory, so
 * edits leave it alone.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/FileIo.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"

namespace kv {

// out is set only on success. The digits are gathered unsigned and the sign is applied last, so
// that the most negative number can be read too.
bool TryParseInteger(std::string_view s, long long& out) {
  if (s.empty()) return false;
  std::size_t i = 0;
  bool neg = false;
  if (s[i] == '-' || s[i] == '+') {
    neg = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  unsigned long long v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    // Tests for overflow before it happens: v * base + d fits exactly when v is at most (max - d)
    // / base. A 17th hexadecimal digit after sixteen F is refused here.
    if (v > (~0ULL - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  if (base == 10) {
    if (!neg && v > 9223372036854775807ULL) return false;
    if (neg && v > 9223372036854775808ULL) return false;
    // "-9223372036854775808" has no positive long long; 0 - v in unsigned arithmetic gives its bit
    // pattern without overflow.
    out = neg ? static_cast<long long>(0 - v) : static_cast<long long>(v);
  } else {
    // Hexadecimal values keep their bit pattern, as the platform read them; the sign
    // negates in unsigned arithmetic, so "-$8000000000000000" wraps instead of overflowing.
    out = static_cast<long long>(neg ? 0 - v : v);
  }
  return true;
}

bool TryParseInt32(std::string_view text, int& out) {
  long long v = 0;
  if (!TryParseInteger(text, v)) return false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const bool hex = i < text.size() && (text[i] == '$' || (text[i] == '0' && i + 1 < text.size() &&
                                                          (text[i + 1] == 'x' || text[i + 1] == 'X')));
  // "$FFFFFFFF" arrives as 4294967295 and becomes -1, while the same number in decimal fails the
  // range test below. "-$1" arrives as -1 and takes that range test too.
  if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
    out = static_cast<int>(static_cast<unsigned int>(v));
    return true;
  }
  if (v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  (void)Load();  // kept in LoadStatus() for the caller to ask
}

IniFile IniFile::Unloaded(std::string path) {
  IniFile ini;
  ini.path_ = std::move(path);
  return ini;
}

bool IniFile::StampOf(const std::string& path, Stamp& out) {
  struct stat st {};
  // Anything but a regular file gets no stamp, so a folder or device never counts as known.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.size = st.st_size;
  out.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  out.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  out.mode = st.st_mode;
  return true;
}

Status IniFile::Load() {
  sections_.clear();
  sectionAt_.clear();
  sectionsIndexed_ = true;
  loadStatus_ = Status::Ok();
  loaded_ = LoadedFile{};
  if (path_.empty()) return loadStatus_;
  std::string bytes;
  Stamp before;
  const bool stamped = StampOf(path_, before);
  Status s = ReadFileBytes(path_, bytes);
  if (!s) {
    if (s.code == ENOENT || s.code == ENOTDIR) {
      // If the file had a stamp a moment ago and vanished before the read, it is neither known nor
      // absent, and StillOnDisk says no.
      loaded_.absent = !stamped;
      return loadStatus_;
    }
    loadStatus_ = s;
    return s;
  }
  // The bytes belong to the stamp only when nothing changed the file while it was read.
  Stamp after;
  if (stamped && StampOf(path_, after) && after == before) loaded_ = LoadedFile{true, false, bytes, before};
  SetText(DecodeTextFile(bytes));
  return loadStatus_;
}

void IniFile::SetText(std::string_view text) {
  sections_.clear();
  sectionAt_.clear();
  sectionsIndexed_ = true;
  StringList lines;
  lines.SetText(text);
  Section* cur = nullptr;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    // "[ Job ]" opens the section "Job"; "[Job" without its closing bracket is taken as an entry
    // of the section before.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      sections_.push_back(Section{Trim(line.substr(1, line.size() - 2)), {}});
      // try_emplace keeps an earlier position, so of two sections with one name the lookups find
      // the first, though both stay in the list.
      sectionAt_.try_emplace(sections_.back().name, sections_.size() - 1);
      cur = &sections_.back();
      continue;
    }
    if (!cur) continue;
    // "a=b=c" becomes key "a" with value "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      cur->entries.push_back(Entry{line, {}, false});
    } else {
      cur->entries.push_back(Entry{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), true});
    }
  }
}

std::string IniFile::Text() const {
  // A job file of many jobs holds megabytes: one allocation, no pieces made on the way.
  std::size_t size = 0;
  for (const Section& sec : sections_) {
    // Six bytes are the two brackets, the CR LF after them and the one that ends the section; an
    // entry adds "=" and CR LF, three.
    size += sec.name.size() + 6;
    for (const Entry& e : sec.entries) size += e.key.size() + e.value.size() + 3;
  }
  std::string out;
  out.reserve(size);
  for (const Section& sec : sections_) {
    out += '[';
    out += sec.name;
    out += "]\r\n";
    for (const Entry& e : sec.entries) {
      out += e.key;
      if (e.hasValue) {
        out += '=';
        out += e.value;
      }
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

void IniFile::IndexSections() {
  sectionAt_.clear();
  sectionAt_.reserve(sections_.size());
  for (std::size_t i = 0; i < sections_.size(); ++i) sectionAt_.try_emplace(sections_[i].name, i);
  sectionsIndexed_ = true;
}

// The pointer leads into sections_ and must not be used after the next section is added or erased.
IniFile::Section* IniFile::Find(std::string_view section) {
  if (!sectionsIndexed_) IndexSections();
  const auto it = sectionAt_.find(section);
  return it == sectionAt_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
  if (sectionsIndexed_) {
    const auto it = sectionAt_.find(section);
    return it == sectionAt_.end() ? nullptr : &sections_[it->second];
  }
  // A const object cannot rebuild the index, so it looks through the list, where the first match
  // wins as it does in the index.
  for (const Section& s : sections_)
    if (AnsiSameText(s.name, section)) return &s;
  return nullptr;
}

bool IniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (!s) return false;
  for (const Entry& e : s->entries)
    if (AnsiSameText(e.key, key)) return true;
  return false;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  const Section* s = Find(section);
  if (s) {
    // A key without "=" gives its empty value here, not def.
    for (const Entry& e : s->entries)
      if (AnsiSameText(e.key, key)) return e.value;
  }
  return std::string(def);
}

long long IniFile::ReadInteger(std::string_view section, std::string_view key,
                               long long def) const {
  const std::string v = ReadString(section, key, "");
  long long out = 0;
  return TryParseInteger(v, out) ? out : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = Find(section);
  if (!s) {
    sections_.push_back(Section{std::string(section), {}});
    // Find has just made the index current if it was not, so this one addition keeps it complete.
    sectionAt_.try_emplace(sections_.back().name, sections_.size() - 1);
    s = &sections_.back();
  }
  for (Entry& e : s->entries) {
    if (AnsiSameText(e.key, key)) {
      e.value = std::string(value);
      e.hasValue = true;
      return;
    }
  }
  s->entries.push_back(Entry{std::string(key), std::string(value), true});
}

void IniFile::WriteStrings(std::string_view section, const std::vector<Entry>& entries) {
  Section* s = Find(section);
  if (!s) {
    sections_.push_back(Section{std::string(section), {}});
    sectionAt_.try_emplace(sections_.back().name, sections_.size() - 1);
    s = &sections_.back();
  }
  // The index holds views of the keys: the entries are not moved while it lives.
  s->entries.reserve(s->entries.size() + entries.size());
  std::unordered_map<std::string_view, std::size_t, AnsiTextHash, AnsiTextEqual> at;
  at.reserve(s->entries.size() + entries.size());
  // The first of several equal keys is the one written to, as in WriteString. A new key that
  // entries names twice is added once and ends with its last value.
  for (std::size_t i = 0; i < s->entries.size(); ++i) at.try_emplace(s->entries[i].key, i);
  for (const Entry& e : entries) {
    const auto [it, added] = at.try_emplace(e.key, s->entries.size());
    if (added) {
      s->entries.push_back(Entry{e.key, e.value, true});
    } else {
      s->entries[it->second].value = e.value;
      s->entries[it->second].hasValue = true;
    }
  }
}

const IniFile::Entry* IniFile::SectionIndex::Find(std::string_view key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

IniFile::SectionIndex IniFile::IndexOf(std::string_view section) const {
  SectionIndex index;
  if (const Section* s = Find(section)) {
    index.entries_.reserve(s->entries.size());
    for (const Entry& e : s->entries) index.entries_.try_emplace(e.key, &e);
  }
  return index;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

StringList IniFile::ReadSection(std::string_view section) const {
  StringList out;
  if (const Section* s = Find(section))
    for (const Entry& e : s->entries) out.Add(e.key);
  return out;
}

StringList IniFile::ReadSectionValues(std::string_view section) const {
  StringList out;
  if (const Section* s = Find(section))
    for (const Entry& e : s->entries) out.Add(e.hasValue ? e.key + "=" + e.value : e.key);
  return out;
}

StringList IniFile::ReadSections() const {
  StringList out;
  for (const Section& s : sections_) out.Add(s.name);
  return out;
}

void IniFile::EraseSection(std::string_view section) {
  if (!Find(section)) return;
  // Removes all sections of the name, not the first alone; otherwise a later one would come to
  // light in its place.
  for (auto it = sections_.begin(); it != sections_.end();) {
    if (AnsiSameText(it->name, section)) it = sections_.erase(it);
    else ++it;
  }
  // The sections behind a removed one have moved up, so the stored positions no longer hold.
  sectionsIndexed_ = false;
}

// Removes the first match only: a second entry of the same key is what ReadString finds from then
// on.
void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = Find(section);
  if (!s) return;
  for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
    if (AnsiSameText(it->key, key)) {
      s->entries.erase(it);
      return;
    }
  }
}

Status IniFile::WriteBytes(const std::string& bytes, Durability durability, FileAccess access,
                           bool& written) const {
  written = false;
  if (path_.empty()) return Status::Error(EINVAL, "Kein Dateiname für die INI-Datei");
  // A job file is saved at several steps of a start and a run, mostly without a change.
  Stamp now;
  // Skipping the write needs the same bytes and an untouched file. Unless the mode is to be kept,
  // the file may also have no mode bits beyond owner read and write: 0644 leaves 0044 and is
  // written anew.
  if (loaded_.known && loaded_.bytes == bytes && StampOf(path_, now) && now == loaded_.stamp &&
      (access == FileAccess::KeepMode || (now.mode & 07777 & ~0600u) == 0)) {
    if (durability == Durability::Scratch) return Status::Ok();
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the name since the stamp.
    UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd && ::fsync(fd.Get()) == 0) return Status::Ok();
    // Not flushed this way: written anew, as always.
  }
  written = true;
  return WriteFileAtomic(path_, bytes, durability, access);
}

// Being const, it leaves loaded_ as it was: after a real write the old stamp no longer matches the
// file, and StillOnDisk says no.
Status IniFile::UpdateFile(Durability durability, FileAccess access) const {
  bool written = false;
  return WriteBytes(EncodeTextFile(Text()), durability, access, written);
}

Status IniFile::Store(Durability durability, FileAccess access) {
  std::string bytes = EncodeTextFile(Text());
  bool written = false;
  Status st = WriteBytes(bytes, durability, access, written);
  if (!st || !written) return st;
  // The stamp of what was just renamed into place; a file of another size is not it.
  Stamp now;
  const bool ours = StampOf(path_, now) && now.size == static_cast<long long>(bytes.size());
  // If the file does not fit, loaded_ becomes unknown: StillOnDisk says no, and the next save
  // writes the file again.
  loaded_ = ours ? LoadedFile{true, false, std::move(bytes), now} : LoadedFile{};
  return st;
}

bool IniFile::StillOnDisk() const {
  Stamp now;
  const bool exists = StampOf(path_, now);
  // StampOf also fails for a folder, so PathExists must confirm that nothing has taken the name.
  if (loaded_.absent) return !exists && !PathExists(path_);
  // An object from Unloaded that was neither loaded nor stored is not known and gets false.
  return loaded_.known && exists && now == loaded_.stamp;
}

}  // namespace kv
