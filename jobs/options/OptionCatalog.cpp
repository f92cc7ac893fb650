/*
 * Builds the table of option controls once and answers lookups in it. The constructor collects the
 * rows of five page groups, ApplyDetails then fills in by name what a row can't hold (tags, design
 * values, limits, item lists, password marks), and only after that are the name index and the
 * storage lists made. Each step leans on the one before: details need the rows, the index needs
 * specs_ at its final size, and the storage lists are checked against the index. A name that
 * doesn't match throws std::logic_error, so a typing error in the data shows at first use.
 */
#include "jobs/options/OptionCatalog.h"

#include <initializer_list>
#include <stdexcept>

#include "jobs/options/OptionCatalogRows.h"
#include "platform/Text.h"

namespace kv {

namespace {

// Both check box kinds fall together here; what sets CheckBox3 apart survives only in the two
// flags that AddRow sets.
OptionKind KindOf(CatalogKind k) {
  switch (k) {
    case CatalogKind::CheckBox:
    case CatalogKind::CheckBox3:
      return OptionKind::CheckBox;
    case CatalogKind::ButtonEdit:
      return OptionKind::ButtonEdit;
    case CatalogKind::TextEdit:
      return OptionKind::TextEdit;
    case CatalogKind::SpinEdit:
      return OptionKind::SpinEdit;
    case CatalogKind::TimeEdit:
      return OptionKind::TimeEdit;
    case CatalogKind::DateEdit:
      return OptionKind::DateEdit;
    case CatalogKind::CheckList:
      return OptionKind::CheckList;
    case CatalogKind::RadioGroup:
      return OptionKind::RadioGroup;
    case CatalogKind::Memo:
      return OptionKind::Memo;
    case CatalogKind::JobList:
      return OptionKind::JobList;
  }
  return OptionKind::CheckBox;
}

// Compares the exact spelling, unlike Find, which ignores case: "OptSqlImpTyp1" would throw
// because the row says "optSqlImpTyp1". It scans the vector because byName_ is still empty while
// details are applied. The reference is good only until specs grows.
OptionSpec& Need(std::vector<OptionSpec>& specs, std::string_view name) {
  for (OptionSpec& s : specs)
    if (s.name == name) return s;
  throw std::logic_error("option catalogue: no entry " + std::string(name));
}

// Takes a plain function pointer, so the lambdas passed in can't capture anything.
void ForEach(std::vector<OptionSpec>& specs, std::initializer_list<std::string_view> names,
             void (*fn)(OptionSpec&)) {
  for (std::string_view n : names) fn(Need(specs, n));
}

// Function statics: the catalogue may be built during the static start of the program.
const std::vector<std::string>& Weekdays() {
  static const std::vector<std::string> k = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
  return k;
}
const std::vector<std::string>& Months() {
  // The bytes C3 A4 are "ä" in UTF-8. The escape ends at the "r" only because "r" is no hex digit;
  // a letter from a to f there would be read as part of it.
  static const std::vector<std::string> k = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun",
                                             "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  return k;
}

// 31.12.2002: the form's initial date, also the marker of a never-set program schedule.
constexpr TDateTime kDesignDate = 37621.0;

void ApplyDetails(std::vector<OptionSpec>& s) {
  // Three-state boxes that store their State without allowing grayed.
  Need(s, "JobZeitsteuerung").allowGrayed = false;
  Need(s, "OptZeiteinheit").allowGrayed = false;
  // Boxes that allow grayed on screen but store only Checked.
  ForEach(s, {"OptAKA", "OptAKH", "OptAKR", "OptAKY", "OptAUA", "OptAUH", "OptAUR", "OptAUY",
              "optSqlImpFirstLineFieldNames"},
          [](OptionSpec& o) { o.allowGrayed = true; });

  struct Meaning {
    const char* name;
    const char* text;
  };
  for (const Meaning& m : std::initializer_list<Meaning>{
           {"SummeLog", "[#] Ja mit Zusatzoptionen"},
           {"DirLog", "[#] Nur Neue und Entfernte"},
           {"OptUpdate", "[#] nur wenn nicht vorhanden"},
           {"OptTextFind", "[#] nur Dateien ohne den Text"},
           {"OptProtFind", "[#] Fehler wenn das Suchwort fehlt"},
           {"OptArchivBit", "[_] Aus / [x] Inkrementell / [#] Differenziell"},
           {"APN3", "[x] bei Fehler, [#] bei 0 Fehler oder [  ] Immer"},
           {"AXX", "[x] Aktualisierung, [#] Neustart"},
           {"OptSqlExpCsv6", "[x] einfache, [#] doppelte Anführungszeichen"}})
    Need(s, m.name).grayedMeaning = m.text;

  // Tags: the default state of check boxes.
  ForEach(s, {"ErrorLog", "OptNurNeu", "OptFortschritt", "OptDSTignore", "MaxErrorsStop", "SummeLog",
              "SaveLog", "SaveKonfig", "LogNotNullOnly", "SaveLogSingleExclude", "SaveLogSingle",
              "LogAuftraginfo", "OptPlaySound", "SaveLogHtml", "OptAKA", "OptAKH", "OptAKR", "OptAKY",
              "OptAUA", "OptAUH", "OptAUR", "OptAUY"},
          [](OptionSpec& o) { o.tag = 1; });
  ForEach(s, {"JobZeitsteuerung", "OptFreigabe", "ProgZeitsteuerung", "AktPfad", "AktZiel", "AktDatei"},
          [](OptionSpec& o) { o.tag = -1; });
  ForEach(s, {"OptAQA", "OptAQH", "OptAQR", "OptAQY", "OptAZA", "OptAZH", "OptAZR", "OptAZY"},
          [](OptionSpec& o) {
            o.tag = -2;
            o.designState = CheckState::Grayed;
          });
  // Numbered series carry their number.
  for (const char* series : {"OptSqlExpTyp", "OptSqlExpCsv", "OptHtmlExtDatei", "OptSqlExtDatei"})
    for (int i = 1; i <= 6; ++i) Need(s, std::string(series) + std::to_string(i)).tag = i;
  // The import series has four boxes, not six, and starts with a small "o", so it can't join the
  // loop above.
  for (int i = 1; i <= 4; ++i) Need(s, "optSqlImpTyp" + std::to_string(i)).tag = i;
  Need(s, "OptSqlLesen").tag = 2;
  Need(s, "OptSqlScript").tag = 2;
  Need(s, "OptSqlScriptZeilen").tag = 3;

  // The job counter may run through negative numbers; no other number of a job does.
  ForEach(s, {"JobCounter", "JobCountMin", "JobCountMax"}, [](OptionSpec& o) { o.negativeAllowed = true; });

  // Design values.
  ForEach(s, {"ErrorLog", "OptAKA", "OptAKH", "OptAKR", "OptAKY", "OptAUA", "OptAUH", "OptAUR", "OptAUY"},
          [](OptionSpec& o) { o.designState = CheckState::Checked; });
  // Limits of 0 and 0 mean no limits, so CopyPause steps by 100 without an upper end, while
  // CopyBlockSize stays within 0 to 16384.
  struct Spin {
    const char* name;
    long long value, min, max, inc;
    int tag;
  };
  for (const Spin& v : std::initializer_list<Spin>{{"diffSekunden", 2, 0, 0, 1, 0},
                                                   {"MaxErrors", 100, 1, 0, 1, 100},
                                                   {"ZielBlock", 512, 1, 0, 1, 0},
                                                   {"JobCountPlus", 1, 1, 0, 1, 0},
                                                   {"MaxErrorsStopAllCount", 1, 1, 0, 1, 1},
                                                   {"ProgDashboardTimeout", 20, 0, 0, 1, 20},
                                                   {"OptHtmlTimeout1", 10, 0, 0, 1, 0},
                                                   {"OptHtmlTimeout2", 3600, 0, 0, 1, 0},
                                                   {"CopyBlockSize", 0, 0, 16384, 1, 0},
                                                   {"CopyPause", 0, 0, 0, 100, 0},
                                                   {"OptFreigabeTagNr", 0, 0, 31, 1, 0}}) {
    OptionSpec& o = Need(s, v.name);
    o.designValue = v.value;
    o.minValue = v.min;
    o.maxValue = v.max;
    o.increment = v.inc;
    // Written for every row of the table, 0 included, so a tag given to one of these names further
    // up would be lost.
    o.tag = v.tag;
  }
  Need(s, "SuchDatei").designText = "*";
  Need(s, "XMSP").designText = "25";
  Need(s, "ProgDashboardServer").designText = "default";
  // A time is a fraction of a day of 86400 seconds, so this is 23:59:59, the last full second; 1.0
  // would already be the next midnight.
  Need(s, "BisZeit").designTime = 86399.0 / 86400.0;
  Need(s, "FreigabeBis").designTime = 86399.0 / 86400.0;
  ForEach(s, {"BisDatum", "VonDatum", "JobStartdatum", "JobStopDatum", "JobNextDate", "ProgStartdatum",
              "ProgStopDatum", "ProgNextDate"},
          [](OptionSpec& o) { o.designDate = kDesignDate; });

  // Item lists.
  ForEach(s, {"ProgWochentag", "JobWochentag", "FreigabeWochentag", "OptArchivBitWTVoll"},
          [](OptionSpec& o) { o.items = Weekdays(); });
  Need(s, "OptMonatFreigabe").items = Months();
  Need(s, "OptFreigabeTag").items = {"Nur am 1. Tag im Monat", "Nur am letzten Tag im Monat"};
  OptionSpec& win = Need(s, "OptWindows");
  win.items = {"Keine Aktion", "Benutzer abmelden", "Windows neu starten", "Windows runterfahren"};
  // For the radio group this is the item index: 0 selects "Keine Aktion", so that item has to stay
  // first.
  win.designValue = 0;

  // Password fields.
  ForEach(s, {"XAAP", "XAMP", "XAPP", "XAQP", "XAVP", "XAZP", "JAAP", "JAQP", "JAVP", "JAZP"},
          [](OptionSpec& o) { o.password = true; });
  // These three show '#' as their mask; the password fields above keep '\0', the editor's default
  // mask character.
  ForEach(s, {"htmlPass", "sqlPass", "SqlPass2"}, [](OptionSpec& o) {
    o.password = true;
    o.passwordChar = '#';
  });
}

}  // namespace

void AddRow(std::vector<OptionSpec>& out, const char* page, const CatalogRow& row) {
  OptionSpec s;
  s.name = row.name;
  s.kind = KindOf(row.kind);
  s.page = page;
  s.storages = row.storages;
  s.caption = row.caption;
  s.hintToken = row.hint;
  if (row.kind == CatalogKind::CheckBox3) {
    s.threeState = true;
    s.allowGrayed = true;
  }
  out.push_back(std::move(s));
}

// The language runs the constructor once even with several threads calling. If it throws, nothing
// is kept and the next call tries again.
const OptionCatalog& OptionCatalog::Instance() {
  static const OptionCatalog catalog;
  return catalog;
}

OptionCatalog::OptionCatalog() {
  AddCatalogAuftragAuswahl(specs_);
  AddCatalogEinstellungFilter(specs_);
  AddCatalogMailPlanung(specs_);
  AddCatalogMonitorExtern(specs_);
  AddCatalogHtmlDaten(specs_);
  ApplyDetails(specs_);
  // The names are looked up for every storage entry here and for every option later.
  byName_.reserve(specs_.size());
  // The keys are views into specs_. A short name may lie inside its string object, so one more
  // push_back after this point could move the strings and leave the keys dangling. emplace ignores
  // a name already present, so the first of two equal names wins.
  for (std::size_t i = 0; i < specs_.size(); ++i) byName_.emplace(specs_[i].name, i);

  auto build = [this](const std::vector<std::string_view>& list, std::vector<StorageEntry>& out) {
    for (std::string_view e : list) {
      std::size_t dot = e.find('.');
      StorageEntry entry;
      entry.control = std::string(e.substr(0, dot));
      // The test for a missing dot must come first: npos + 1 wraps to 0, and the whole text would
      // then be parsed as a property. "AuftragInfo.Lines" has its dot at 11 and splits into
      // "AuftragInfo" and "Lines".
      if (dot == std::string_view::npos || !ParseOptionProp(e.substr(dot + 1), entry.prop) ||
          IndexOf(entry.control) < 0)
        throw std::logic_error("option catalogue: bad storage entry " + std::string(e));
      entry.key_ = entry.control + "_" + std::string(OptionPropName(entry.prop));
      out.push_back(std::move(entry));
    }
  };
  build(JobStorageList(), job_);
  build(CommonStorageList(), common_);
  build(MailStorageList(), mail_);
  for (std::string_view e : CommonStorageList()) {
    commonListText_ += e;
    commonListText_ += "\r\n";
  }
  commonListText_ = AnsiLowerCase(commonListText_);
  // Stores every ending of the text before each dot. The line "auftraginfo.lines" with its dot at
  // 11 gives "auftraginfo", "uftraginfo" and so on down to "o" and the empty text, 12 pieces in
  // all. A plain search for name + "." would match exactly these, so the set gives the same
  // answer. end + 2 steps over the "\r\n".
  for (std::size_t line = 0; line < commonListText_.size();) {
    std::size_t end = commonListText_.find("\r\n", line);
    if (end == std::string::npos) end = commonListText_.size();
    for (std::size_t dot = line; dot < end; ++dot)
      if (commonListText_[dot] == '.')
        for (std::size_t from = line; from <= dot; ++from)
          programWideNames_.insert(commonListText_.substr(from, dot - from));
    line = end + 2;
  }
}

int OptionCatalog::IndexOf(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? -1 : static_cast<int>(it->second);
}

const OptionSpec* OptionCatalog::Find(std::string_view name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : &specs_[static_cast<std::size_t>(i)];
}

// Storage::None gets an empty list that lives as long as the program, so the returned reference is
// valid for every value.
const std::vector<StorageEntry>& OptionCatalog::Entries(Storage s) const {
  switch (s) {
    case Storage::Job:
      return job_;
    case Storage::Common:
      return common_;
    case Storage::Mail:
      return mail_;
    case Storage::None:
      break;
  }
  static const std::vector<StorageEntry> none;
  return none;
}

bool OptionCatalog::IsProgramWide(std::string_view name) const {
  // A name that could reach over a line's end or a "." is searched in the text itself.
  if (name.find_first_of(".\r\n") == std::string_view::npos) return programWideNames_.count(name) != 0;
  // The text was folded to lower case, so the name must be too. As in the set, an ending is
  // enough: "Info" counts as program-wide because "auftraginfo." contains "info.".
  return commonListText_.find(AnsiLowerCase(name) + ".") != std::string::npos;
}

}  // namespace kv
