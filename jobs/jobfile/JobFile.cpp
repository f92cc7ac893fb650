#include "jobs/jobfile/JobFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DateUtils.h"
#include "foundation/FoundationLists.h"
#include "foundation/LastError.h"
#include "foundation/ListStorage.h"
#include "foundation/MessageLog.h"
#include "foundation/Trace.h"
#include "jobs/options/OptionDefaults.h"
#include "jobs/jobfile/JobFileLadder.h"
#include "jobs/jobfile/PasswordEnvelope.h"
#include "jobs/jobfile/TextSecrets.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace kv {

namespace {

constexpr const char* kPilcrow = "\xC2\xB6";  // "¶", a line break inside a one-line text

std::string LinesSection(const std::string& section, const StorageEntry& e) {
  return section + "." + e.control + "_Lines";
}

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

// The reader loses a pair of quotes around the whole value.
std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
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

// A job file marked read-only (no write bit for its owner) is not replaced: the atomic
// write would otherwise go round the mark by renaming a new file over it.
Status CheckWritable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
    return Status::Error(EACCES, "Datei ist schreibgeschützt : " + path);
  return Status::Ok();
}

// Whole numbers as the INI helpers read them (hexadecimal keeps its 32-bit pattern).
bool ParseInt32(const std::string& text, long long& out) {
  int v = 0;
  if (!TryParseInt32(text, v)) return false;
  out = v;
  return true;
}

// One entry of the section into out (WriteStorageSection writes them all at once); the
// lines of a Lines entry go to their own section of ini at once.
Status WriteEntry(const OptionModel& m, const Option& o, const StorageEntry& e, IniFile& ini,
                  const std::string& section, std::vector<IniFile::Entry>& out) {
  std::string key = e.key();
  auto put = [&](std::string_view value) { out.push_back(IniFile::Entry{std::move(key), std::string(value), true}); };
  switch (e.prop) {
    case OptionProp::Checked:
      put(o.Checked() ? "True" : "False");
      break;
    case OptionProp::State:
      put(CheckStateName(o.State()));
      break;
    case OptionProp::Text:
      if (o.IsPassword() && !o.Text().empty()) {
        std::string sealed;
        if (Status s = ProtectPassword(o.Text(), sealed); !s) return s;
        put(sealed);
      } else if (o.IsPassword() && !o.UnreadableSealed().empty()) {
        put(o.UnreadableSealed());
      } else {
        std::string stored;
        if (Status s = SealTextSecrets(m, o, stored); !s) return s;
        put(Guarded(OneLine(stored)));
      }
      break;
    case OptionProp::Value:
    case OptionProp::Height:
      put(std::to_string(o.Value()));
      break;
    case OptionProp::Date:
      put(FormatStoredFloat(o.Date()));
      break;
    case OptionProp::Time:
      put(FormatStoredFloat(o.Time()));
      break;
    case OptionProp::EditValue:
      put(o.HasEditValue() ? std::to_string(o.EditValue()) : std::string());
      break;
    case OptionProp::ItemIndex:
      put(std::to_string(o.ItemIndex()));
      break;
    case OptionProp::Tag:
      put(std::to_string(o.Tag()));
      break;
    case OptionProp::Lines: {
      // The lines go to a section of their own, as they are (no marker).
      const std::string ls = LinesSection(section, e);
      ini.EraseSection(ls);
      const StringList& lines = o.Lines();
      if (!lines.Empty()) {
        ini.WriteString(ls, "Count", std::to_string(lines.Count()));
        for (int i = 0; i < lines.Count(); ++i) ini.WriteString(ls, "Item" + std::to_string(i), Guarded(OneLine(lines[i])));
      }
      break;
    }
  }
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

// Every spin edit of the storage read again as a whole number, 0 when missing or no number.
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

std::string JobFilePath(JobSession& s) {
  if (s.JobFileName().empty()) {
    std::string prog = s.ProgramPath.empty() ? ExecutablePath() : s.ProgramPath;
    s.SetJobFileName(ChangeFileExt(prog, ".kvc"));
  }
  return s.JobFileName();
}

// What a save puts into the job file: the sections it replaces (each erased, then written
// again or not) and their new contents. It is composed apart from the kept file, so that a
// composition that fails halfway leaves that file as it was.
struct Composition {
  IniFile sections;
  std::vector<std::string> names;
  void Replaces(std::string name) { names.push_back(std::move(name)); }
};

Composition NewComposition(const std::string& file) { return Composition{IniFile::Unloaded(file), {}}; }

// A storage section and the sections of its Lines entries.
void ReplacesStorage(Composition& c, const OptionModel& m, Storage storage, const std::string& section) {
  c.Replaces(section);
  for (const StorageEntry& e : m.Catalog().Entries(storage))
    if (e.prop == OptionProp::Lines) c.Replaces(LinesSection(section, e));
}

// Sections of the kept file that the saves changed and that are not on disk yet, the one
// changed last at the end.
void NoteUnwritten(JobSession& s, const std::vector<std::string>& names) {
  std::vector<std::string>& u = s.UnwrittenSections;
  for (const std::string& n : names) {
    std::erase_if(u, [&](const std::string& x) { return AnsiSameText(x, n); });
    u.push_back(n);
  }
}

// The composition into the kept file: its sections erased, the new ones appended in the
// order they were composed, as erasing and writing each in the file itself would leave
// them.
void Apply(JobSession& s, IniFile& kept, Composition& c) {
  for (const std::string& n : c.names) kept.EraseSection(n);
  for (IniFile::Section& sec : c.sections.Sections()) kept.Sections().push_back(std::move(sec));
  NoteUnwritten(s, c.names);
}

// The current job into the composition: its section, folder list and SQL text.
Status ComposeJob(JobSession& s, Composition& c) {
  const std::string n = std::to_string(s.JobIndex);
  s.JobSection = "job" + n;
  s.SetProgressCaption("Auftrag " + s.JobSection + " sichern");
  ReplacesStorage(c, s.Model(), Storage::Job, s.JobSection);
  if (Status st = WriteStorageSection(s.Model(), Storage::Job, c.sections, s.JobSection); !st) return st;
  c.Replaces(s.DirExcludeList.Name + n);
  IniSaveList(s.DirExcludeList, c.sections, n);
  c.Replaces("sqlStatement" + n);
  IniSaveSynEdit("sqlStatement", s.SqlStatement, c.sections, n);
  return Status::Ok();
}

void ReportSaveFailure(JobSession& s, const Status& st) {
  DebugTrace(" SaveForm Fehler may be ReadOnly Job=" + std::to_string(s.JobIndex));
  const std::string text = SaveFailureText(s, st);
  SetLastError(st.code, text);
  LogListAddTo(&MeldeInfo, text, 1, kMsgIo);
  if (s.OnSaveFailed) s.OnSaveFailed(st);
}

bool JobIndexValid(const JobSession& s) { return s.JobIndex >= 0 && s.JobIndex < s.JobList.Count(); }

// The temporary job file is gone for good once the closing removed it.
bool ClosedTemporary(const JobSession& s, const IniFile& ini) {
  if (s.ClosedTempJobFile.empty() || ini.FileName() != s.ClosedTempJobFile) return false;
  DebugTrace("Auftragsdatei " + ini.FileName() + " ist geschlossen: nicht gesichert");
  return true;
}

// The kept file onto the disk (temporary file, rename); the time it took sets the pace of
// the saves of a run of many jobs. The file was checked first (ClosedTemporary,
// CheckWritable): WriteKeptJobFile does it, StoreJobFile has done it.
Status StoreCheckedJobFile(JobSession& s) {
  IniFile& kept = *s.KeptJobFile;
  const auto start = std::chrono::steady_clock::now();
  Status st = kept.Store(JobFileDurability(kept.FileName()), FileAccess::OwnerOnly);
  s.JobFileWriteEnd = std::chrono::steady_clock::now();
  s.JobFileWriteTook = s.JobFileWriteEnd - start;
  if (st) s.UnwrittenSections.clear();
  return st;
}

// The kept file, checked and written.
Status WriteKeptJobFile(JobSession& s) {
  const IniFile& kept = *s.KeptJobFile;
  if (ClosedTemporary(s, kept)) {
    s.UnwrittenSections.clear();
    return Status::Ok();
  }
  if (Status st = CheckWritable(kept.FileName()); !st) return st;
  return StoreCheckedJobFile(s);
}

// A save while saves are paced waits for the next one when the last write is too recent:
// writing the whole file takes no more than a fifth of the run's time, however many jobs
// it holds. A write that took less than kPacedFrom never makes the next one wait.
constexpr std::chrono::milliseconds kPacedFrom{20};
constexpr int kPaceFactor = 4;

bool SaveWaits(const JobSession& s) {
  if (s.HoldingSaves) return true;
  if (s.PacingSaves == 0 || s.JobFileWriteTook < kPacedFrom) return false;
  return std::chrono::steady_clock::now() - s.JobFileWriteEnd < kPaceFactor * s.JobFileWriteTook;
}

// The kept file, after a save changed it, to its place: the disk, or the wait of a held
// or paced save. A file marked read-only fails at once, also when the save would wait.
// A save that fails outside a wait leaves the file as it was, and the next read takes
// that again; while saves wait, what they changed stays kept for the next write.
// kept is the session's kept file (KeptJobFile gave it).
Status StoreJobFile(JobSession& s, const IniFile& kept) {
  if (ClosedTemporary(s, kept)) {
    s.UnwrittenSections.clear();
    return Status::Ok();
  }
  Status st = CheckWritable(kept.FileName());
  if (st && SaveWaits(s)) return st;
  if (st) st = StoreCheckedJobFile(s);
  if (!st && !s.HoldingSaves && s.PacingSaves == 0) {
    s.KeptJobFile.reset();
    s.UnwrittenSections.clear();
  }
  return st;
}

// What waits of held or paced saves, written now; a failure is the failed save it is.
Status WriteWaitingSaves(JobSession& s) {
  if (!s.KeptJobFile || s.UnwrittenSections.empty()) return Status::Ok();
  Status st = WriteKeptJobFile(s);
  if (!st) {
    s.HasChanged = true;
    ReportSaveFailure(s, st);
  }
  return st;
}

// The job file as the program last read or wrote it. It is read anew when none is kept
// for this path, or when the file on disk is no longer the one it read or wrote (another
// program changed it): then what the saves changed and did not write yet goes on top of
// what the other program left, as saves one by one would have put it.
Status KeptJobFile(JobSession& s, std::shared_ptr<IniFile>& out) {
  const std::string path = JobFilePath(s);
  std::shared_ptr<IniFile>& kept = s.KeptJobFile;
  if (kept && kept->FileName() != path) {
    // Another job file now: what waits for the one before is written first (a failure
    // is the failed save it is, and the new file goes on).
    (void)WriteWaitingSaves(s);
    kept.reset();
    s.UnwrittenSections.clear();
  }
  if (kept && kept->StillOnDisk()) {
    out = kept;
    return Status::Ok();
  }
  auto fresh = std::make_shared<IniFile>(path);
  if (Status st = fresh->LoadStatus(); !st) return st;
  if (kept) {
    for (const std::string& name : s.UnwrittenSections) {
      fresh->EraseSection(name);
      for (const IniFile::Section& sec : kept->Sections())
        if (AnsiSameText(sec.name, name)) fresh->Sections().push_back(sec);
    }
  }
  kept = std::move(fresh);
  out = kept;
  return Status::Ok();
}

// SaveForm on the kept job file.
Status SaveFormWith(JobSession& s, IniFile& ini, std::string_view reason) {
  s.SetProgressCaption("Auftragsdatei Sichern");
  DebugTrace(std::string(reason));
  const std::string file = JobFilePath(s);
  if (!s.HasChanged && !s.RunActive) {
    s.SetProgressCaption("Auftragsdatei " + file + " sichern beendet");
    return Status::Ok();
  }
  Status st;
  try {
    s.SetProgressCaption("Auftragsliste " + file + " sichern");
    Composition c = NewComposition(ini.FileName());
    c.Replaces(s.JobList.Name);
    IniSaveList(s.JobList, c.sections, "");
    if (JobIndexValid(s)) st = ComposeJob(s, c);
    if (st) {
      s.SetProgressCaption("Auftragseinstellungen " + file + " sichern");
      ReplacesStorage(c, s.Model(), Storage::Common, "common");
      st = WriteStorageSection(s.Model(), Storage::Common, c.sections, "common");
    }
    if (st) {
      Apply(s, ini, c);
      st = StoreJobFile(s, ini);
    }
  } catch (const std::exception& e) {
    st = Status::Error(EIO, e.what());
  }
  if (!st) {
    // The file is as it was: the job stays marked as changed.
    s.SetProgressCaption("Auftragseinstellungen " + file + " nicht gesichert");
    ReportSaveFailure(s, st);
    s.SetProgressCaption("Auftragsdatei " + file + " nicht gesichert");
    return st;
  }
  s.SetProgressCaption("Auftragsliste " + file + " gesichert");
  if (JobIndexValid(s)) s.SetProgressCaption("Auftrag " + s.JobSection + " gesichert");
  s.SetProgressCaption("Auftragseinstellungen " + file + " gesichert");
  s.HasChanged = false;
  s.SaveActionEnabled = false;
  s.SetProgressCaption("Auftragsdatei " + file + " sichern beendet");
  return Status::Ok();
}

// The first job of an empty list: "Neu " and the time stamp, checked and selected, with
// the job options cleared.
void DefaultNewJobEntry(JobSession& s) {
  s.EditJob = "Neu " + DateTimeStampText(Now());
  CheckListInsert(s.JobList, s.EditJob, true);
  s.JobIndex = s.JobList.ItemIndex;
  EditClear(s, false);
  OptionsClear(s, false);
}

void ProgrammStorageRestorePlacement(JobSession& s, const IniFile& ini) {
  RereadSpinEdits(s.Model(), Storage::Common, ini, "common");
  const std::string v = ini.ReadString("common", "SummeLog_state", "");
  for (CheckState st : {CheckState::Unchecked, CheckState::Grayed, CheckState::Checked})
    if (v == CheckStateName(st)) s.Opt("SummeLog").SetState(st);
}

void AuftragsStorageRestorePlacement(JobSession& s, IniFile& ini) {
  s.JobIndex = s.JobList.ItemIndex;
  if (s.JobListTag == 0) IniLoadList(s.JobList, ini, "");
  bool createdFirst = false;
  if (s.JobList.Count() == 0) {
    s.HasChanged = true;
    if (s.NewJobEntry) s.NewJobEntry(s);
    else DefaultNewJobEntry(s);
    if (s.JobList.Count() == 0) CheckListInsert(s.JobList, "Neu " + DateTimeStampText(Now()), true);
    s.JobList.ItemIndex = 0;
    s.JobIndex = 0;
    // The first job gets the forced defaults; what the file still holds of a job goes on
    // top of them, so that converting an older single-job file keeps its settings.
    OptSetDefaultExecute(s, true);
    if (ini.SectionExists("karveno") && !ini.SectionExists("job0")) {
      for (IniFile::Section& sec : ini.Sections())
        if (AnsiSameText(sec.name, "karveno")) sec.name = "job0";
      NoteUnwritten(s, {"karveno", "job0"});
    }
    if (ini.SectionExists("DirExcludeList") && !ini.SectionExists("DirExcludeList0")) {
      for (IniFile::Section& sec : ini.Sections())
        if (AnsiSameText(sec.name, "DirExcludeList")) sec.name = "DirExcludeList0";
      NoteUnwritten(s, {"DirExcludeList", "DirExcludeList0"});
    }
    s.JobSection = "job0";
    ReadStorageSection(s.Model(), Storage::Job, ini, "job0");
    IniLoadList(s.DirExcludeList, ini, "0");
    IniLoadSynEdit("sqlStatement", s.SqlStatement, ini, "0");
    (void)SaveFormWith(s, ini, "On NewJobEntry 1 Save Form");  // a failed save is reported by the save itself
    createdFirst = true;
  } else {
    if (s.JobIndex >= 0 && s.JobIndex < s.JobList.Count()) s.JobList.ItemIndex = s.JobIndex;
    if (s.JobList.ItemIndex < 0 || s.JobList.ItemIndex >= s.JobList.Count()) s.JobList.ItemIndex = 0;
    s.JobIndex = s.JobList.ItemIndex;
    s.JobSection = "job" + std::to_string(s.JobIndex);
  }
  RereadSpinEdits(s.Model(), Storage::Job, ini, s.JobSection);
  if (s.Opt("OptHtmlTimeout1").Value() == 0) s.Opt("OptHtmlTimeout1").SetValue(10);
  if (s.Opt("OptHtmlTimeout2").Value() == 0) s.Opt("OptHtmlTimeout2").SetValue(3600);

  const std::string n = std::to_string(s.JobList.ItemIndex);
  const std::string file = s.JobFileName();
  auto guarded = [&](const char* what, auto&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      DebugTrace(std::string(what) + e.what());
    }
  };
  guarded("On Restore DirExclude Err.", [&] {
    if (!createdFirst) IniLoadList(s.DirExcludeList, ini, n);
  });
  guarded("On Restore SqlStatement Err.", [&] {
    if (!createdFirst) {
      s.SqlStatement.Clear();
      IniLoadSynEdit("sqlStatement", s.SqlStatement, ini, n);
    }
  });
  guarded("On Restore ", [&] {
    const int i = s.JobList.ItemIndex;
    if (i >= 0 && i < s.JobList.Count()) s.EditJob = s.JobList.Items[static_cast<std::size_t>(i)].text;
    std::string prog = s.ProgramPath.empty() ? ExecutablePath() : s.ProgramPath;
    std::string base = ExtractFileName(prog);
    base = base.substr(0, base.size() - ExtractFileExt(base).size());
    s.SetWindowCaption(base + " Auftrag = " + file);
  });
  guarded("On Restore ", [&] {
    if (ini.ValueExists("common", "LogPfad_TEXT")) s.Opt("LogPfad").SetText(Unquote(ini.ReadString("common", "LogPfad_TEXT", "")));
  });
  guarded("On Restore ", [&] {
    if (!createdFirst && ReadStorageSection(s.Model(), Storage::Common, ini, "common"))
      ProgrammStorageRestorePlacement(s, ini);
  });
  guarded("On Restore ", [&] {
    for (auto& hook : s.RefreshButtonEditHints) hook(s);
  });
}

}  // namespace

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

Status SaveForm(JobSession& s, std::string_view reason) {
  std::shared_ptr<IniFile> ini;
  if (Status st = KeptJobFile(s, ini); !st) {
    // A file that could not be read is never rewritten: its other sections would be lost.
    s.SetProgressCaption("Auftragsdatei " + s.JobFileName() + " nicht gesichert");
    if (s.HasChanged || s.RunActive) ReportSaveFailure(s, st);
    return st;
  }
  return SaveFormWith(s, *ini, reason);
}

Status SaveJob(JobSession& s) {
  std::shared_ptr<IniFile> ini;
  Status st = KeptJobFile(s, ini);
  try {
    if (st) {
      Composition c = NewComposition(ini->FileName());
      st = ComposeJob(s, c);
      if (st) {
        Apply(s, *ini, c);
        st = StoreJobFile(s, *ini);
      }
    }
  } catch (const std::exception& e) {
    st = Status::Error(EIO, e.what());
  }
  if (!st) {
    s.SetProgressCaption("Auftrag " + s.JobSection + " nicht gesichert");
    ReportSaveFailure(s, st);
    return st;
  }
  s.SetProgressCaption("Auftrag " + s.JobSection + " gesichert");
  return Status::Ok();
}

void HoldJobFileSaves(JobSession& s) { s.HoldingSaves = true; }

Status WriteHeldJobFile(JobSession& s) {
  s.HoldingSaves = false;
  return WriteWaitingSaves(s);
}

PacedJobFileSaves::PacedJobFileSaves(JobSession& s) : s_(s) { ++s_.PacingSaves; }

PacedJobFileSaves::~PacedJobFileSaves() {
  if (--s_.PacingSaves > 0 || s_.HoldingSaves) return;
  try {
    (void)WriteWaitingSaves(s_);  // a failed write is reported as the failed save it is
  } catch (const std::exception& e) {
    DebugTrace(std::string(" SaveForm ") + e.what());
  }
}

Status RestoreForm(JobSession& s) {
  // The job selector is refilled once, when the load is done (also when it throws).
  struct HeldSelectorSync {
    JobSession& s;
    explicit HeldSelectorSync(JobSession& session) : s(session) { ++s.SelectorSyncHeld; }
    ~HeldSelectorSync() {
      if (--s.SelectorSyncHeld > 0 || !s.SelectorSyncMissed) return;
      s.SelectorSyncMissed = false;
      if (s.OnJobSelectorSync) s.OnJobSelectorSync();
    }
  } heldSync(s);
  s.RestoreActive = true;
  OptionsClear(s, true);
  EditClear(s, true);
  std::shared_ptr<IniFile> ini;
  Status st = KeptJobFile(s, ini);
  if (!st) {
    DebugTrace(" RestoreForm " + st.text);
    SetLastError(st.code, st.text);
  } else {
    try {
      if (ReadStorageSection(s.Model(), Storage::Job, *ini, s.JobSection)) AuftragsStorageRestorePlacement(s, *ini);
    } catch (const std::exception& e) {
      DebugTrace(std::string(" RestoreForm ") + e.what());
    }
  }
  for (auto& hook : s.AfterJobLoaded) hook(s);
  if (s.Opt("ZielBlock").Value() < 1) s.Opt("ZielBlock").SetValue(1);
  s.RestoreActive = false;
  return st;
}

Status LoadJob(JobSession& s, int n) {
  if (n < 0 || n >= s.JobList.Count()) return Status::Error(EINVAL, "Kein Auftrag " + std::to_string(n));
  s.JobList.ItemIndex = n;
  s.EditJob = s.JobList.Items[static_cast<std::size_t>(n)].text;
  s.JobIndex = n;
  s.JobSection = "job" + std::to_string(n);
  const int tag = s.JobListTag;
  s.JobListTag = 1;
  Status st = RestoreForm(s);
  s.JobListTag = tag;
  return st;
}

void FormChange(JobSession& s, const Option* /*sender*/) {
  if (s.SelectorSyncHeld > 0) s.SelectorSyncMissed = true;
  else if (s.OnJobSelectorSync) s.OnJobSelectorSync();
  if (!s.RestoreActive && !s.FirstTime) s.ChangedByUser = true;
  if (!s.RestoreActive && !s.FirstTime && !s.SaveActionEnabled) {
    s.SaveActionEnabled = true;
    s.HasChanged = true;
  }
}

std::string SaveFailureText(const JobSession& s, const Status& st) {
  return "Auftragsdatei " + s.JobFileName() + " konnte nicht gespeichert werden: " + st.text;
}

Status A_SichernExecute(JobSession& s) {
  s.HasChanged = true;
  Status st = SaveForm(s, "A_SichernExecute");
  // A failed save leaves the action enabled, so the job stays visibly unsaved.
  if (st) s.SaveActionEnabled = false;
  return st;
}

Status SaveMailSettings(const OptionModel& m, const std::string& path) {
  IniFile ini(path);
  if (!ini.LoadStatus()) return ini.LoadStatus();
  ini.EraseSection("mail");
  if (Status st = WriteStorageSection(m, Storage::Mail, ini, "mail"); !st) return st;
  if (Status st = CheckWritable(path); !st) return st;
  return ini.UpdateFile(Durability::Flushed, FileAccess::OwnerOnly);
}

Status LoadMailSettings(OptionModel& m, const std::string& path) {
  if (!FileExists(path)) return Status::Error(ENOENT, "Datei " + path + " wurde nicht gefunden");
  IniFile ini(path);
  if (!ini.LoadStatus()) return ini.LoadStatus();
  ReadStorageSection(m, Storage::Mail, ini, "mail");
  return Status::Ok();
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
