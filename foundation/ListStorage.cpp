#include "foundation/ListStorage.h"

#include <cerrno>
#include <exception>
#include <unordered_map>

#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "platform/Text.h"

namespace kv {

namespace {

// A line break inside a stored text would start a new line of the file and could open
// a section of its own; it is stored as a blank.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

const IniFile::Section* FindSection(const IniFile& ini, const std::string& name) {
  for (const IniFile::Section& s : ini.Sections())
    if (AnsiSameText(s.name, name)) return &s;
  return nullptr;
}

// First entry per key, as a lookup by key would find it.
std::unordered_map<std::string, const IniFile::Entry*> IndexByKey(const IniFile::Section& sec) {
  std::unordered_map<std::string, const IniFile::Entry*> index;
  index.reserve(sec.entries.size());
  for (const IniFile::Entry& e : sec.entries) index.emplace(AnsiLowerCase(e.key), &e);
  return index;
}

enum class WriteBack { No, Yes };

Status WithFile(const std::string& fileName, WriteBack write, const auto& body) {
  try {
    IniFile ini(fileName);
    if (!ini.LoadStatus()) return ini.LoadStatus();
    if (Status s = body(ini); !s) return s;
    if (write == WriteBack::Yes) return ini.UpdateFile();
    return Status::Ok();
  } catch (const std::exception& e) {
    return Status::Error(EIO, e.what());
  }
}

}  // namespace

void IniSaveList(const CheckList& list, IniFile& ini, const std::string& suffix) {
  const std::string section = list.Name + suffix;
  DebugTrace("List Save into " + ini.FileName() + " Section " + section);
  ini.EraseSection(section);
  if (list.Items.empty()) return;
  IniFile::Section sec{section, {}};
  // Keys compare without regard to case: a later item whose key equals an earlier one
  // sets that entry's value, as writing key by key would.
  std::unordered_map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < list.Items.size(); ++i) {
    std::string text = OneLine(list.Items[i].text);
    text = ReplaceEachText(text, "=", kIniEqualsEscape, true);
    std::string key = std::to_string(i) + text;
    const std::string value = std::to_string(static_cast<int>(list.Items[i].state));
    auto [it, inserted] = seen.emplace(AnsiLowerCase(key), sec.entries.size());
    if (inserted) sec.entries.push_back(IniFile::Entry{std::move(key), value, true});
    else sec.entries[it->second].value = value;
  }
  ini.Sections().push_back(std::move(sec));
}

Status IniSaveList(const CheckList& list, const std::string& fileName, const std::string& suffix) {
  return WithFile(fileName, WriteBack::Yes, [&](IniFile& ini) {
    IniSaveList(list, ini, suffix);
    return Status::Ok();
  });
}

Status IniLoadList(CheckList& list, const IniFile& ini, const std::string& suffix) {
  list.Clear();
  const std::string section = list.Name + suffix;
  DebugTrace("List Load from " + ini.FileName() + " Section " + section);
  const IniFile::Section* sec = FindSection(ini, section);
  if (!sec) return Status::Ok();
  for (const IniFile::Entry& e : sec->entries) list.Add(e.key);
  const auto index = IndexByKey(*sec);
  for (std::size_t i = 0; i < list.Items.size(); ++i) {
    CheckListItem& item = list.Items[i];
    const auto it = index.find(AnsiLowerCase(item.text));
    long long state = -1;
    if (it == index.end() || !it->second->hasValue || !TryParseInteger(it->second->value, state) ||
        state < 0 || state > 2)
      return Status::Error(EINVAL, "Ungültiger Eintrag " + item.text + " im Abschnitt [" + section + "] : " +
                                       ini.FileName());
    item.state = static_cast<CheckState>(state);
    // The number in front is the first occurrence as long as the section is in stored order.
    const std::string number = std::to_string(i);
    const std::size_t p = item.text.find(number);
    if (p != std::string::npos) item.text.erase(p, number.size());
    item.text = ReplaceEachText(item.text, kIniEqualsEscape, "=", true);
  }
  return Status::Ok();
}

Status IniLoadList(CheckList& list, const std::string& fileName, const std::string& suffix) {
  list.Clear();
  return WithFile(fileName, WriteBack::No, [&](IniFile& ini) { return IniLoadList(list, ini, suffix); });
}

void IniSaveSynEdit(const std::string& editorName, const StringList& lines, IniFile& ini,
                    const std::string& suffix) {
  const std::string section = editorName + suffix;
  ini.EraseSection(section);
  if (lines.Empty()) return;
  IniFile::Section sec{section, {}};
  sec.entries.reserve(static_cast<std::size_t>(lines.Count()) + 1);
  sec.entries.push_back(IniFile::Entry{"Count", std::to_string(lines.Count()), true});
  for (int n = 0; n < lines.Count(); ++n)
    sec.entries.push_back(
        IniFile::Entry{"Item" + std::to_string(n), kIniLineMarker + OneLine(lines[n]), true});
  ini.Sections().push_back(std::move(sec));
}

Status IniSaveSynEdit(const std::string& editorName, const StringList& lines,
                      const std::string& fileName, const std::string& suffix) {
  return WithFile(fileName, WriteBack::Yes, [&](IniFile& ini) {
    IniSaveSynEdit(editorName, lines, ini, suffix);
    return Status::Ok();
  });
}

void IniLoadSynEdit(const std::string& editorName, StringList& lines, const IniFile& ini,
                    const std::string& suffix) {
  lines.Clear();
  const IniFile::Section* sec = FindSection(ini, editorName + suffix);
  if (!sec) return;
  const auto index = IndexByKey(*sec);
  long long count = 0;
  if (auto it = index.find("count"); it != index.end() && !TryParseInteger(it->second->value, count))
    count = 0;
  // A damaged Count must not make thousands of millions of lines: missing items read as
  // empty lines, but never more lines than the section could have held plus a margin.
  const long long limit = static_cast<long long>(sec->entries.size()) + 1024;
  if (count > limit) count = limit;
  for (long long n = 0; n < count; ++n) {
    std::string line;
    if (auto it = index.find("item" + std::to_string(n)); it != index.end()) line = it->second->value;
    if (line.compare(0, 4, kIniLineMarker) == 0) line.erase(0, 4);
    lines.Add(std::move(line));
  }
}

Status IniLoadSynEdit(const std::string& editorName, StringList& lines,
                      const std::string& fileName, const std::string& suffix) {
  lines.Clear();
  return WithFile(fileName, WriteBack::No, [&](IniFile& ini) {
    IniLoadSynEdit(editorName, lines, ini, suffix);
    return Status::Ok();
  });
}

}  // namespace kv
