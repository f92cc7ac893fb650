#pragma once
// The catalogue of job options: every option control of the main window with its page,
// kind, storages, caption, hint token (the switch shown to the user), Tag, design value
// and item list, held as data. The option model and the window are built from it.
//
// The three storage lists give the stored properties in the order the job file holds
// them; that order is part of the file format.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "jobs/options/OptionKinds.h"
#include "platform/CheckList.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace kv {

struct OptionSpec {
  std::string name;
  OptionKind kind = OptionKind::CheckBox;
  std::string page;        // tab page, sub-page after " / " ("Extern / vor dem Auftrag")
  unsigned storages = 0;   // StorageBit(Storage::Job) | ...; 0 = not stored
  std::string caption;     // caption of the box, or of the editor's label
  std::string hintToken;   // leading token of the hint, usually a switch ("/XFS"); may be empty
  int tag = 0;             // design Tag (default state of check boxes, series number, ...)

  // Check boxes.
  bool allowGrayed = false;  // the grayed state may be set
  bool threeState = false;   // listed as three-state: its State is stored (grayed or not)
  CheckState designState = CheckState::Unchecked;
  std::string grayedMeaning;  // what grayed means, from the hint ("[#] ...")

  // Text edits.
  std::string designText;
  bool password = false;
  char passwordChar = '\0';  // '\0': the editor's default mask character

  // Spin edits (and the radio group's design ItemIndex).
  long long designValue = 0;
  long long minValue = 0;  // minValue == maxValue == 0: no limits
  long long maxValue = 0;
  long long increment = 1;
  // Without limits a spin edit takes no value below 0 unless it counts up and down.
  bool negativeAllowed = false;

  // Date and time edits.
  TDateTime designDate = kNoDate;
  TDateTime designTime = 0.0;

  // Check lists and the radio group.
  std::vector<std::string> items;

  bool stored() const { return storages != 0; }
  bool inStorage(Storage s) const { return (storages & StorageBit(s)) != 0; }
};

// One entry of a storage list: a control and the property stored of it.
struct StorageEntry {
  std::string control;  // as the list spells it
  OptionProp prop = OptionProp::Text;
  // control + "_" + property name (made once by the catalogue: it is asked at every save)
  const std::string& key() const { return key_; }

 private:
  friend class OptionCatalog;
  std::string key_;
};

class OptionCatalog {
 public:
  // The one catalogue of the program, built on first use.
  static const OptionCatalog& Instance();

  const std::vector<OptionSpec>& Specs() const { return specs_; }
  // Case-insensitive; nullptr for an unknown name.
  const OptionSpec* Find(std::string_view name) const;
  int IndexOf(std::string_view name) const;  // -1 for an unknown name

  // The stored-property lists in file order ("job" + N, "common", "mail"); the common
  // list begins with AuftragInfo.Lines.
  const std::vector<StorageEntry>& Entries(Storage s) const;

  // True when the control is program-wide: its name followed by "." occurs, without
  // regard to case, in the text of the common storage list.
  bool IsProgramWide(std::string_view name) const;

 private:
  OptionCatalog();
  std::vector<OptionSpec> specs_;
  // Each name to its first entry (the names are the specs' own, which never move again).
  std::unordered_map<std::string_view, std::size_t, AnsiTextHash, AnsiTextEqual> byName_;
  std::vector<StorageEntry> job_, common_, mail_;
  std::string commonListText_;  // "AuftragInfo.Lines\nJobList.Height\n..." folded
  // Every part of that text that ends before a "." within a line: the names the text
  // search finds, looked up at once (it is asked for every option at every save).
  std::unordered_set<std::string, AnsiTextHash, AnsiTextEqual> programWideNames_;
};

// The parts of the catalogue data, one per group of pages (OptionCatalog*.cpp).
void AddCatalogAuftragAuswahl(std::vector<OptionSpec>& out);
void AddCatalogEinstellungFilter(std::vector<OptionSpec>& out);
void AddCatalogMailPlanung(std::vector<OptionSpec>& out);
void AddCatalogMonitorExtern(std::vector<OptionSpec>& out);
void AddCatalogHtmlDaten(std::vector<OptionSpec>& out);
// The storage lists as "Control.Property" texts.
const std::vector<std::string_view>& JobStorageList();
const std::vector<std::string_view>& CommonStorageList();
const std::vector<std::string_view>& MailStorageList();

}  // namespace kv
