#include "jobs/jobfile/StorageSections.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Trace.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/jobfile/PasswordEnvelope.h"
#include "jobs/jobfile/TextSecrets.h"
#include "platform/Text.h"

namespace kv {

namespace {

constexpr const char* kPilcrow = "\xC2\xB6";  // "¶", a line break inside a one-line text

// A one-line text with its line breaks as "¶": a break written into the file would
// start a line of its own and could open a section there.
std::string OneLine(const std::string& text) {
  if (text.find_first_of("\r\n") == std::string::npos) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += kPilcrow;
    } else {
      out += c;
    }
  }
  return out;
}

// The reader trims a value and drops a pair of quotes around it; a value that would
// lose something that way is written inside quotes, which every reader drops again.
std::string Guarded(std::string v) {
  if (v.empty()) return v;
  const bool edgeBlank = static_cast<unsigned char>(v.front()) <= 0x20 || static_cast<unsigned char>(v.back()) <= 0x20;
  const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
  return edgeBlank || quoted ? "\"" + v + "\"" : v;
}


// The parameter texts of the program lines, which are split into words as a shell splits
// them: their quotes are the user's own. A pair around the whole text that the writer
// would not have added (nothing inside needs the guard) belongs to the text and stays, so
// a line written by an older version or by hand keeps its one quoted argument
// (ProgramOfParams knows which options they are).
std::string UnquoteParameters(std::string v) {
  if (v.size() < 2 || (v.front() != '"' && v.front() != '\'') || v.back() != v.front()) return v;
  std::string inside = v.substr(1, v.size() - 2);
  return Guarded(inside) != inside ? inside : v;
}

// Whole numbers as the INI helpers read them (hexadecimal keeps its 32-bit pattern).
bool ParseInt32(const std::string& text, long long& out) {
  int v = 0;
  if (!TryParseInt32(text, v)) return false;
  out = v;
  return true;
}

enum class EntryForm { Stored, Picture };

// The value of an entry that is not a Lines entry: as stored, or as pictured (secrets in
// clear, nothing sealed, so that equal options give equal pictures).
Status EntryValue(const OptionModel& m, const Option& o, const StorageEntry& e, EntryForm form, std::string& out) {
  switch (e.prop) {
    case OptionProp::Checked:
      out = o.Checked() ? "True" : "False";
      break;
    case OptionProp::State:
      out = CheckStateName(o.State());
      break;
    case OptionProp::Text:
      if (form == EntryForm::Picture && (o.IsPassword() || SealsASecret(m, o))) {
        out = "\x01" + o.Text() + "\x01" + o.UnreadableSealed();
      } else if (o.IsPassword() && !o.Text().empty()) {
        if (Status s = ProtectPassword(o.Text(), out); !s) return s;
      } else if (o.IsPassword() && !o.UnreadableSealed().empty()) {
        out = o.UnreadableSealed();
      } else {
        std::string stored;
        if (Status s = SealTextSecrets(m, o, stored); !s) return s;
        out = Guarded(OneLine(stored));
      }
      break;
    case OptionProp::Value:
    case OptionProp::Height:
      out = std::to_string(o.Value());
      break;
    case OptionProp::Date:
      out = FormatStoredFloat(o.Date());
      break;
    case OptionProp::Time:
      out = FormatStoredFloat(o.Time());
      break;
    case OptionProp::EditValue:
      out = o.HasEditValue() ? std::to_string(o.EditValue()) : std::string();
      break;
    case OptionProp::ItemIndex:
      out = std::to_string(o.ItemIndex());
      break;
    case OptionProp::Tag:
      out = std::to_string(o.Tag());
      break;
    case OptionProp::Lines:
      out.clear();
      break;
  }
  return Status::Ok();
}

// One entry of the section into out (WriteStorageSection writes them all at once); the
// lines of a Lines entry go to their own section of ini at once.
Status WriteEntry(const OptionModel& m, const Option& o, const StorageEntry& e, IniFile& ini,
                  const std::string& section, std::vector<IniFile::Entry>& out) {
  if (e.prop == OptionProp::Lines) {
    const std::string ls = LinesSection(section, e);
    ini.EraseSection(ls);
    if (std::optional<IniFile::Section> lines = LinesOf(m, e, section)) ini.Sections().push_back(std::move(*lines));
    return Status::Ok();
  }
  std::string value;
  if (Status s = EntryValue(m, o, e, EntryForm::Stored, value); !s) return s;
  out.push_back(IniFile::Entry{e.key(), std::move(value), true});
  return Status::Ok();
}

// keys: the index of ini's section.
void ReadEntry(Option& o, const StorageEntry& e, const IniFile& ini, const std::string& section,
               const IniFile::SectionIndex& keys) {
  if (e.prop == OptionProp::Lines) {
    const std::string ls = LinesSection(section, e);
    StringList lines;
    long long count = 0;
    if (!ParseInt32(ini.ReadString(ls, "Count", "0"), count) || count < 0) count = 0;
    // A damaged Count makes no more lines than the section could hold.
    const long long limit = static_cast<long long>(ini.ReadSection(ls).Count()) + 1024;
    if (count > limit) count = limit;
    for (long long i = 0; i < count; ++i) lines.Add(Unquote(ini.ReadString(ls, "Item" + std::to_string(i), "")));
    o.SetLines(lines);
    return;
  }
  const std::string& key = e.key();
  if (e.prop == OptionProp::Text) o.KeepUnreadableSealed({});
  const IniFile::Entry* stored = keys.Find(key);
  if (!stored) return;
  const std::string& v = stored->value;
  long long n = 0;
  double d = 0;
  switch (e.prop) {
    case OptionProp::Checked:
      if (AnsiSameText(v, "True")) o.SetChecked(true);
      else if (AnsiSameText(v, "False")) o.SetChecked(false);
      break;
    case OptionProp::State:
      // A stored grayed state is taken also where the user cannot gray the box: the
      // program grays OptZeiteinheit (minutes) itself.
      for (CheckState s : {CheckState::Unchecked, CheckState::Checked, CheckState::Grayed})
        if (AnsiSameText(v, CheckStateName(s))) o.SetStateForced(s);
      break;
    case OptionProp::Text:
      if (o.IsPassword()) {
        std::string plain;
        if (Status s = UnprotectPassword(Unquote(v), plain); s) {
          o.SetText(plain);
        } else {
          // Never the value itself: only which field could not be read.
          DebugTrace(" RestoreForm Passwort " + o.Name() + " nicht lesbar: " + s.text);
          if (IsProtectedPassword(Unquote(v))) o.KeepUnreadableSealed(Unquote(v));
        }
      } else if (Status s = OpenTextSecrets(o, ProgramOfParams(e.control) != nullptr ? UnquoteParameters(v) : Unquote(v)); !s) {
        // Never the value itself: only which field could not be read.
        DebugTrace(" RestoreForm Anmeldung in " + o.Name() + " nicht lesbar: " + s.text);
      }
      break;
    case OptionProp::Value:
    case OptionProp::Height:
      if (ParseInt32(v, n)) o.SetValue(n);
      break;
    case OptionProp::Date:
      if (ParseStoredFloat(v, d)) o.SetDate(d);
      break;
    case OptionProp::Time:
      if (ParseStoredFloat(v, d)) o.SetTime(d);
      break;
    case OptionProp::EditValue:
      if (v.empty()) o.ClearEditValue();
      else if (ParseInt32(v, n)) o.SetEditValue(static_cast<std::uint32_t>(n));
      break;
    case OptionProp::ItemIndex:
      if (ParseInt32(v, n)) o.SetItemIndex(static_cast<int>(n));
      break;
    case OptionProp::Tag:
      if (ParseInt32(v, n)) o.SetTag(static_cast<int>(n));
      break;
    case OptionProp::Lines:
      break;
  }
}

}  // namespace

std::string LinesSection(const std::string& section, const StorageEntry& e) {
  return section + "." + e.control + "_Lines";
}

std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::optional<IniFile::Section> LinesOf(const OptionModel& m, const StorageEntry& e, const std::string& section) {
  // The lines go to a section of their own, as they are (no marker).
  const StringList& lines = m.Opt(e.control).Lines();
  if (lines.Empty()) return std::nullopt;
  IniFile::Section out{LinesSection(section, e), {}};
  out.entries.reserve(static_cast<std::size_t>(lines.Count()) + 1);
  out.entries.push_back(IniFile::Entry{"Count", std::to_string(lines.Count()), true});
  for (int i = 0; i < lines.Count(); ++i)
    out.entries.push_back(IniFile::Entry{"Item" + std::to_string(i), Guarded(OneLine(lines[i])), true});
  return out;
}

std::vector<std::string> StoragePicture(const OptionModel& m, Storage storage) {
  const std::vector<StorageEntry>& entries = m.Catalog().Entries(storage);
  std::vector<std::string> picture;
  picture.reserve(entries.size() + 1);
  picture.emplace_back("0");
  for (const StorageEntry& e : entries) {
    std::string& v = picture.emplace_back();
    (void)EntryValue(m, m.Opt(e.control), e, EntryForm::Picture, v);  // a picture seals nothing, so it cannot fail
  }
  return picture;
}

bool MayHoldSecret(const OptionModel& m, const StorageEntry& e) {
  if (e.prop != OptionProp::Text) return false;
  const Option& o = m.Opt(e.control);
  return o.IsPassword() ? !o.Text().empty() : SealsASecret(m, o);
}

bool StoredInClear(const OptionModel& m, Storage storage, std::size_t i, const std::string& stored) {
  if (i == 0 || stored.empty()) return false;
  const StorageEntry& e = m.Catalog().Entries(storage)[i - 1];
  if (e.prop != OptionProp::Text) return false;
  const Option& o = m.Opt(e.control);
  if (o.IsPassword()) return !IsProtectedPassword(Unquote(stored));
  return SealsASecret(m, o) && stored.find(kPasswordEnvelopePrefix) == std::string::npos;
}

Status StoredEntryAt(const OptionModel& m, Storage storage, std::size_t i, std::string& key, std::string& value) {
  if (i == 0) {
    key = "FormVersion";
    value = "0";
    return Status::Ok();
  }
  const StorageEntry& e = m.Catalog().Entries(storage)[i - 1];
  key = e.key();
  return EntryValue(m, m.Opt(e.control), e, EntryForm::Stored, value);
}

void RereadSpinEdits(OptionModel& m, Storage storage, const IniFile& ini, const std::string& section) {
  const IniFile::SectionIndex keys = ini.IndexOf(section);
  for (const StorageEntry& e : m.Catalog().Entries(storage)) {
    Option& o = m.Opt(e.control);
    if (o.Kind() != OptionKind::SpinEdit) continue;
    const IniFile::Entry* stored = keys.Find(e.key());
    long long v = 0;
    if (!stored || !ParseInt32(stored->value, v)) v = 0;
    o.SetValue(v);
  }
}



Status WriteStorageSection(const OptionModel& m, Storage storage, IniFile& ini, const std::string& section) {
  // The section is made first, so that the sections of its lines follow it.
  ini.WriteString(section, "FormVersion", "0");
  const std::vector<StorageEntry>& entries = m.Catalog().Entries(storage);
  std::vector<IniFile::Entry> values;
  values.reserve(entries.size());
  for (const StorageEntry& e : entries)
    if (Status s = WriteEntry(m, m.Opt(e.control), e, ini, section, values); !s) return s;
  ini.WriteStrings(section, values);
  return Status::Ok();
}

bool ReadStorageSection(OptionModel& m, Storage storage, const IniFile& ini, const std::string& section) {
  long long version = 0;
  if (!ParseInt32(ini.ReadString(section, "FormVersion", "0"), version)) version = 0;
  if (version < 0) return false;
  const IniFile::SectionIndex keys = ini.IndexOf(section);
  for (const StorageEntry& e : m.Catalog().Entries(storage)) ReadEntry(m.Opt(e.control), e, ini, section, keys);
  return true;
}


std::string FormatStoredFloat(double v) {
  if (!std::isfinite(v)) return "0";
  if (v == 0) return "0";
  char buf[64];
  // The exponent decides between plain and scientific notation, as the general format
  // with 15 digits does: scientific below 1E-5 and from 1E15 on.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::string sci(buf, r.ptr);
  const std::size_t epos = sci.find('e');
  const int exp = std::stoi(sci.substr(epos + 1));
  auto trimZeros = [](std::string m) {
    if (m.find('.') != std::string::npos) {
      while (!m.empty() && m.back() == '0') m.pop_back();
      if (!m.empty() && m.back() == '.') m.pop_back();
    }
    return m;
  };
  if (exp < -5 || exp >= 15) return trimZeros(sci.substr(0, epos)) + "E" + std::to_string(exp);
  r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 14 - exp);
  return trimZeros(std::string(buf, r.ptr));
}

bool ParseStoredFloat(std::string_view text, double& out) {
  std::string t = Trim(text);
  const char sep = Locale().DecimalSeparator;
  if (sep != '.')
    for (char& c : t)
      if (c == sep) c = '.';
  std::string_view sv = t;
  if (!sv.empty() && sv.front() == '+') sv.remove_prefix(1);
  if (sv.empty()) return false;
  double v = 0;
  auto r = std::from_chars(sv.data(), sv.data() + sv.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != sv.data() + sv.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace kv
