/*
 * Records a session's edits as an ordered list and replays them on whatever the job file holds at
 * that moment. An edit goes on the caller's in-memory view first and then into the list, and both
 * the view and the later replay use the same helpers, so they change alike. Two maps keyed by
 * lower-case names hold positions in the list, so a repeated edit finds its earlier one; removing
 * entries shifts those positions and calls for a rebuild. The list order matters, since a key set
 * after its section was replaced must land on the replacement.
 */
#include "jobs/jobfile/JobFileChanges.h"

#include <algorithm>

#include "platform/Text.h"

namespace kv {

namespace {

const std::string& SectionOfChange(const std::variant<JobFileChanges::Key, JobFileChanges::Whole>& c) {
  return std::visit([](const auto& x) -> const std::string& { return x.section; }, c);
}

// The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" give different ids.
std::string KeyId(const std::string& section, const std::string& key) {
  return AnsiLowerCase(section) + "\n" + AnsiLowerCase(key);
}

// A whole section put in place: where the file has it (its first place, the others of
// that name go), else at the end.
void PutSection(IniFile& ini, const JobFileChanges::Whole& w) {
  std::vector<IniFile::Section>& sections = ini.Sections();
  auto first = std::find_if(sections.begin(), sections.end(),
                            [&](const IniFile::Section& s) { return AnsiSameText(s.name, w.section); });
  if (first == sections.end()) {
    if (w.after) sections.push_back(*w.after);
    return;
  }
  // A position, because the erase invalidates iterators; nothing before the first match is
  // removed, so it stays right. With sections A, B, C, B and a new B, at is 1, the erase leaves A,
  // C, and the insert gives A, B, C.
  const std::size_t at = static_cast<std::size_t>(first - sections.begin());
  std::erase_if(sections, [&](const IniFile::Section& s) { return AnsiSameText(s.name, w.section); });
  if (w.after) sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(at), *w.after);
}

// Key changes of one section, in one pass over it; a filled-in key only where the file
// has none.
void WriteKeys(IniFile& ini, const std::vector<const JobFileChanges::Key*>& keys) {
  std::vector<IniFile::Entry> entries;
  entries.reserve(keys.size());
  // Built at the first filled-in key only, since other keys are written whatever the file has. All
  // keys must be of one section: this index and the write each take the name from a single key.
  std::optional<IniFile::SectionIndex> held;
  for (const JobFileChanges::Key* k : keys) {
    if (k->fill) {
      if (!held) held = ini.IndexOf(k->section);
      if (held->Find(k->key)) continue;
    }
    entries.push_back(IniFile::Entry{k->key, k->value, true});
  }
  if (!entries.empty()) ini.WriteStrings(keys.front()->section, entries);
}

// Consecutive key changes of one section go in one pass.
template <typename It>
It PutKeys(IniFile& ini, It from, It end) {
  std::vector<const JobFileChanges::Key*> keys;
  for (; from != end; ++from) {
    const auto* k = std::get_if<JobFileChanges::Key>(&*from);
    // The first key always passes, so a caller standing on a key change moves on by at least one.
    if (!k || (!keys.empty() && !AnsiSameText(k->section, keys.front()->section))) break;
    keys.push_back(k);
  }
  WriteKeys(ini, keys);
  return from;
}

}  // namespace

std::optional<IniFile::Section> CopyOf(const IniFile& ini, const std::string& name) {
  if (const IniFile::Section* s = ini.SectionNamed(name)) return *s;
  return std::nullopt;
}

// Section names are not compared; values must match exactly, keys without regard to case.
bool SameSection(const std::optional<IniFile::Section>& a, const std::optional<IniFile::Section>& b) {
  if (!a || !b) return !a && !b;
  return std::equal(a->entries.begin(), a->entries.end(), b->entries.begin(), b->entries.end(),
                    [](const IniFile::Entry& x, const IniFile::Entry& y) {
                      return x.hasValue == y.hasValue && x.value == y.value && AnsiSameText(x.key, y.key);
                    });
}

void JobFileChanges::Reindex() {
  keyAt_.clear();
  wholeAt_.clear();
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    if (const auto* k = std::get_if<Key>(&changes_[i])) keyAt_[KeyId(k->section, k->key)] = i;
    else wholeAt_[AnsiLowerCase(std::get<Whole>(changes_[i]).section)] = i;
  }
}

void JobFileChanges::SetKey(IniFile& view, Key change) {
  std::vector<Key> one;
  one.push_back(std::move(change));
  SetKeys(view, std::move(one));
}

void JobFileChanges::SetKeys(IniFile& view, std::vector<Key> changes) {
  if (changes.empty()) return;
  std::vector<const Key*> keys;
  keys.reserve(changes.size());
  for (const Key& k : changes) keys.push_back(&k);
  WriteKeys(view, keys);
  // Recorded only after the view is written, because Note moves the strings that the pointers in
  // keys refer to. A filled-in key the view already had is recorded too.
  for (Key& k : changes) Note(std::move(k));
}

void JobFileChanges::Note(Key change) {
  const std::string id = KeyId(change.section, change.key);
  const auto k = keyAt_.find(id);
  const auto w = wholeAt_.find(AnsiLowerCase(change.section));
  // In place, unless the section was replaced after it: then the key goes on top of that.
  if (k != keyAt_.end() && (w == wholeAt_.end() || w->second < k->second)) {
    Key& earlier = std::get<Key>(changes_[k->second]);
    earlier.value = std::move(change.value);
    // One real change makes the entry real for good: a later fill cannot turn it back into one
    // that gives way to the file.
    earlier.fill = earlier.fill && change.fill;
    return;
  }
  if (k != keyAt_.end()) change.loaded = std::get<Key>(changes_[k->second]).loaded;
  keyAt_[id] = changes_.size();
  changes_.emplace_back(std::move(change));
}

void JobFileChanges::SetSection(IniFile& view, Whole change) {
  PutSection(view, change);
  const std::string name = AnsiLowerCase(change.section);
  if (const auto w = wholeAt_.find(name); w != wholeAt_.end()) change.loaded = std::get<Whole>(changes_[w->second]).loaded;
  // The section as a whole takes the place of what was changed in it before.
  const std::size_t before = changes_.size();
  std::erase_if(changes_, [&](const Change& c) {
    return AnsiSameText(SectionOfChange(c), change.section);
  });
  changes_.emplace_back(std::move(change));
  // With 5 changes and none of this section the size becomes 6, and only the new position is
  // added. If 2 were dropped it becomes 4, and later positions have shifted.
  if (changes_.size() != before + 1) Reindex();
  else wholeAt_[name] = changes_.size() - 1;
}

bool JobFileChanges::TouchesSections(const std::function<bool(const std::string& section)>& which) const {
  return std::any_of(changes_.begin(), changes_.end(), [&](const Change& c) { return which(SectionOfChange(c)); });
}

void JobFileChanges::DropSections(const std::function<bool(const std::string& section)>& drop) {
  const std::size_t before = changes_.size();
  // Only the record goes; what these changes put on the view stays there.
  std::erase_if(changes_, [&](const Change& c) { return drop(SectionOfChange(c)); });
  if (changes_.size() != before) Reindex();
}

void JobFileChanges::Clear() {
  changes_.clear();
  keyAt_.clear();
  wholeAt_.clear();
}

// The list is kept, so the same changes can be put on a file again until Clear.
void JobFileChanges::ApplyTo(IniFile& ini) const {
  for (auto it = changes_.begin(); it != changes_.end();) {
    if (std::holds_alternative<Key>(*it)) {
      it = PutKeys(ini, it, changes_.end());
    } else {
      PutSection(ini, std::get<Whole>(*it));
      ++it;
    }
  }
}

std::vector<std::string> JobFileChanges::MetOnDisk(const IniFile& disk) const {
  std::vector<std::string> met;
  // One index per section, so many keys of a section need only one lookup table.
  std::unordered_map<std::string, IniFile::SectionIndex> indexes;
  for (const Change& c : changes_) {
    if (const auto* k = std::get_if<Key>(&c)) {
      if (k->fill) continue;
      auto [it, added] = indexes.try_emplace(AnsiLowerCase(k->section));
      if (added) it->second = disk.IndexOf(k->section);
      const IniFile::Entry* e = it->second.Find(k->key);
      const std::optional<std::string> now = e ? std::optional<std::string>(e->value) : std::nullopt;
      // Loaded "5", wanted "7": "5" or "7" on disk is no conflict, "6" or a vanished key is.
      if (now != k->loaded && now != std::optional<std::string>(k->value)) met.push_back(k->section + ": " + k->key);
    } else {
      const Whole& w = std::get<Whole>(c);
      const std::optional<IniFile::Section> now = CopyOf(disk, w.section);
      if (!SameSection(now, w.loaded) && !SameSection(now, w.after)) met.push_back(w.section);
    }
  }
  return met;
}

}  // namespace kv
