/*
 * Keeps the option pages consistent: a change of one option is carried on to rival options,
 * captions, hints and display fields, and the job is marked as changed through FormChange.
 * AttachPageRules subscribes the change functions to the model's options once; from then on a
 * write to a subscribed option, by the user or by another rule, runs its rule. Rules therefore
 * re-enter each other and must settle: a rule clears its rivals only while its own box is checked.
 * The button functions mostly write an option and leave the follow-up to the subscribed rule, and
 * ShowAll brings the pages up to date from the same helpers at the start.
 */
#include "jobs/window/PageRules.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "foundation/BrowserAgents.h"
#include "foundation/CheckListHelpers.h"
#include "foundation/DriveInfo.h"
#include "foundation/FileHelpers.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SystemHelpers.h"
#include "foundation/UiHost.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/jobfile/JobListCommands.h"
#include "jobs/options/JobVariables.h"
#include "jobs/auto/MonitorOptionRules.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

namespace {

constexpr const char* kGroupOff = "Dateien im Ziel nach Datum gruppieren aus";
// The literal is split after \xBC because a hex escape takes in every hex digit that follows, and
// the "b" of the next letters would be one. The same split appears in the other texts with this
// letter.
constexpr const char* kUpdateOff = "Im Ziel vorhandenen Dateien \xC3\xBC" "berschreiben";

Option& O(AppState& app, const char* name) { return app.Session.Opt(name); }
bool Checked(AppState& app, const char* name) { return O(app, name).Checked(); }
void Uncheck(AppState& app, std::initializer_list<const char*> names) {
  for (const char* n : names) O(app, n).SetChecked(false);
}
void Changed(AppState& app) { FormChange(app.Session); }

// The text of a field as the run would use it; for the display only (passwords masked).
std::string Expanded(AppState& app, const std::string& text) {
  // The status of the result is not looked at: after a failed expansion the caller gets whatever
  // text the result carries. ExpandedHint is the variant that shows the message.
  JobVarResult r = getkarvenovar(text, app.Session.RunStartTime, app.Session);
  return r.text;
}
// The hint shows why the expansion failed (an unreachable share) instead of nothing.
std::string ExpandedHint(AppState& app, const std::string& text) {
  JobVarResult r = getkarvenovar(text, app.Session.RunStartTime, app.Session);
  return r.ok() ? r.text : r.status.text;
}

// The version-mirror rule without its FormChange.
void VersionMirror(AppState& app) {
  // Does nothing while OptVersAbgleich is off, so rules may call it without asking first. Its
  // writes can run OptAbgleichChange and others, which call back here; the nested call writes the
  // same values again, so the options settle.
  if (!Checked(app, "OptVersAbgleich")) return;
  O(app, "OptVersion").SetChecked(true);
  O(app, "OptAbgleich").SetChecked(true);
  Uncheck(app, {"OptSync", "OptMove", "OptDelete", "OptDelete2", "OptZielAll", "OptOnePfad", "OptGrpPfad", "OptUpdate"});
  // The captions are written directly here. GroupingRule and UpdateRule hand over to this function
  // while the mirror is on, so calling them from here would never end.
  O(app, "OptGrpPfad").SetCaption(kGroupOff);
  O(app, "OptUpdate").SetCaption(kUpdateOff);
}

// The first match wins, so the order is the priority: with OptTest and OptMove both checked the
// page shows grey and 6, not the colour of moving. OptSync and OptDelete2 have no branch and fall
// through to the last one.
void ModeDisplay(AppState& app) {
  if (Checked(app, "OptTest") || Checked(app, "OptExtern")) app.Pages.SetMode({128, 128, 128}, 6);
  else if (Checked(app, "OptDelete")) app.Pages.SetMode({255, 204, 204}, 9);
  else if (Checked(app, "OptMove")) app.Pages.SetMode({255, 255, 204}, 8);
  else if (Checked(app, "OptAbgleich")) app.Pages.SetMode({204, 204, 255}, 82);
  else app.Pages.SetMode({204, 255, 204}, 7);
}

// The grouping mode lives in the option's Tag; the check mark and the caption are derived from it.
// Tag 2 checks the box, checks OptOnePfad and names year and month; Tag 0 unchecks the box, even
// if something else had just checked it.
void GroupingRule(AppState& app) {
  if (Checked(app, "OptVersAbgleich")) {
    VersionMirror(app);
    return;
  }
  Option& grp = O(app, "OptGrpPfad");
  // Read before the box is written, because SetChecked can run this rule again through the
  // subscription. The nested pass finds the same Tag and arrives at the same state.
  const int mode = grp.Tag();
  grp.SetChecked(mode > 0);
  // Checking OptOnePfad in turn clears OptZielAll through OptOnePfadChange. Turning the grouping
  // off leaves OptOnePfad as it is.
  if (grp.Checked()) O(app, "OptOnePfad").SetChecked(true);
  grp.SetCaption(GrpPfadCaption(mode));
}

// Only the caption follows the state here; the three states keep their meaning in the option
// itself. While the mirror is on, the box is forced off and gets the overwrite caption.
void UpdateRule(AppState& app) {
  if (Checked(app, "OptVersAbgleich")) {
    VersionMirror(app);
    return;
  }
  Option& upd = O(app, "OptUpdate");
  upd.SetCaption(UpdateCaption(upd.State()));
}

// Each state sets both caption and style, so that neither is left over from the state before.
void AxxCaption(AppState& app) {
  Option& axx = O(app, "AXX");
  switch (axx.State()) {
    case CheckState::Checked:
      axx.SetCaption("karveno - Aktualisierung ist aktiviert ");
      axx.SetStyle(Option::CaptionStyle::Bold);
      break;
    case CheckState::Grayed:
      axx.SetCaption("karveno - Neustart ist aktiviert ");
      axx.SetStyle(Option::CaptionStyle::Bold);
      break;
    case CheckState::Unchecked:
      axx.SetCaption("karveno - Aktualisierung und Neustart sind nicht aktiviert ");
      axx.SetStyle(Option::CaptionStyle::Italic);
      break;
  }
}

// The three labels must change together, or a figure would be read in the wrong unit. A grayed
// OptZeiteinheit gives "Dateien/Minute " and "KBytes/Minute ".
void UnitLabels(AppState& app) {
  const std::string u = RateUnitText(O(app, "OptZeiteinheit").State());
  app.Pages.SetText("doitFile.Label", "Dateien/" + u);
  app.Pages.SetText("doitByte.Label", "KBytes/" + u);
  app.Pages.SetText("copyByte.Label", "KBytes/" + u);
}

void StartTimes(AppState& app) {
  const std::string& fmt = Locale().LongTimeFormat;
  app.Pages.SetText("Progstartzeit2", FormatDateTime(fmt, O(app, "ProgStartzeit").Time()));
  app.Pages.SetText("JobStartzeit2", FormatDateTime(fmt, O(app, "JobStartzeit").Time()));
}

// The path and text fields: what their expansion and raw copy go to.
struct PathField {
  // The name of the option, which is also the key that FindPathField looks for. A null pointer in
  // one of the target members below means that the field has no such target.
  const char* field;
  const char* expandedOption;   // a display option of the model (its text)
  const char* expandedDisplay;  // a display field of the page
  bool hint;                    // the expansion is the field's hint
  const char* rawCopy;          // display field that shows the raw text
};

// The table is built on the first call and is never altered afterwards, so the pointers
// FindPathField returns into it stay valid. A row drives both the display and the subscription in
// AttachPageRules, so a new field needs only a row here, but its name must be an option of the
// model. Example: SuchDatei expands into the option AktDatei and the display field SuchDatei2,
// without hint or raw copy.
const std::vector<PathField>& PathFields() {
  static const std::vector<PathField> fields = {
      {"SuchPfad", "AktPfad", nullptr, true, "SuchPfad2"},
      {"ZielPfad", "AktZiel", nullptr, false, "ZielPfad2"},
      {"ArchivPfad", nullptr, "AktArchiv", true, "ArchivPfad12"},
      {"ArchivPfad2", nullptr, "AktArchiv2", true, "ArchivPfad22"},
      {"VersionPfad", nullptr, "AktVersion", true, "VersionPfad2"},
      {"SuchDatei", "AktDatei", "SuchDatei2", false, nullptr},
      {"FilterDatei", nullptr, "FilterDatei2", false, nullptr},
      {"LogPfad", nullptr, nullptr, true, nullptr},
      {"LogDatei", nullptr, nullptr, true, nullptr},
      {"LogBetreff", nullptr, nullptr, true, nullptr},
      {"htmlExpFolder", nullptr, nullptr, true, nullptr},
      {"htmlExpFile", nullptr, nullptr, true, nullptr},
      {"SqlTableName", nullptr, nullptr, true, nullptr},
      {"sqlExpReportName", nullptr, nullptr, true, nullptr},
      {"OptSqlMatchNamen", nullptr, nullptr, true, nullptr},
  };
  return fields;
}

// Upper and lower case do not matter. A name outside the table gives null, which PathFieldChange
// turns into false.
const PathField* FindPathField(const std::string& name) {
  for (const PathField& f : PathFields())
    if (AnsiSameText(f.field, name)) return &f;
  return nullptr;
}

// A field with a target and a hint, such as SuchPfad, is expanded twice: the target gets the plain
// result, while the hint may get the error message instead. This function does not mark the job as
// changed itself; PathFieldChange adds that.
void ShowPath(AppState& app, const PathField& f) {
  Option& o = app.Session.Opt(f.field);
  const std::string raw = o.Text();
  if (f.expandedOption || f.expandedDisplay) {
    const std::string text = Expanded(app, raw);
    if (f.expandedOption) app.Session.Opt(f.expandedOption).SetText(text);
    if (f.expandedDisplay) app.Pages.SetText(f.expandedDisplay, text);
  }
  if (f.hint) o.SetHint(ExpandedHint(app, raw));
  if (f.rawCopy) app.Pages.SetText(f.rawCopy, raw);
}

// The state of the page without marking the job as changed.
void ShowAll(AppState& app) {
  ModeDisplay(app);
  GroupingRule(app);
  UpdateRule(app);
  AxxCaption(app);
  UnitLabels(app);
  StartTimes(app);
  // ShowPath and not PathFieldChange, because the latter also calls Changed.
  for (const PathField& f : PathFields()) ShowPath(app, f);
}

void SyncJobSelector(AppState& app) {
  // The sizes must be compared before std::equal runs: it takes its length from the shown items
  // and would read past the end of a shorter job list. The selected index counts as well, so a
  // mere change of selection still updates the selector.
  const std::vector<CheckListItem>& list = app.Session.JobList.Items;
  const std::vector<std::string>& shown = app.Pages.JobSelectorItems();
  // Mostly the selector shows the list already: no copy of it then.
  if (shown.size() == list.size() && app.Pages.JobSelectorIndex() == app.Session.JobList.ItemIndex &&
      std::equal(shown.begin(), shown.end(), list.begin(),
                 [](const std::string& a, const CheckListItem& b) { return a == b.text; }))
    return;
  std::vector<std::string> items;
  items.reserve(app.Session.JobList.Items.size());
  for (const CheckListItem& it : app.Session.JobList.Items) items.push_back(it.text);
  app.Pages.SetJobSelector(std::move(items), app.Session.JobList.ItemIndex);
}

// Appends each contribution that SuchDatei or FilterDatei does not hold yet.
void AppendMasks(Option& field, const std::vector<std::string>& contributions) {
  // The comparison ignores case and runs against the text built so far, so a repeated contribution
  // is dropped too. A field "*.txt" with "*.TXT", "*.doc" and "*.doc" becomes "*.txt;*.doc". The
  // option is written once at the end, not for each mask.
  std::string text = field.Text();
  for (const std::string& c : contributions) {
    if (c.empty()) continue;
    if (AnsiLowerCase(text).find(AnsiLowerCase(c)) != std::string::npos) continue;
    text = text.empty() ? c : text + ";" + c;
  }
  field.SetText(text);
}

// The file dialog and the question of the two file buttons; 0 cancelled, 1 Yes, 2 No.
int ChooseFiles(AppState& app, const std::string& question, std::vector<std::string>& files) {
  // The file list may be filled even when the answer is 0, because the question comes after the
  // dialog; callers must test the answer first. An answer of 1 or 2 guarantees at least one file,
  // which SuchDateiButtonClick relies on when it takes the first.
  FileDialogRequest req;
  req.multiSelect = true;
  if (!app.Dialogs().ChooseOpenFiles(req, files) || files.empty()) return 0;
  switch (ShowMsgDlg(question, 3, mbYes | mbNo | mbCancel, 0)) {
    case kMrYes: return 1;
    case kMrNo: return 2;
    default: return 0;
  }
}

// Trimmed after the expansion, so blanks that come out of a variable are removed as well.
std::string ExpandedTrimmed(AppState& app, const char* field) { return Trim(Expanded(app, O(app, field).Text())); }

// Option names are put together from prefix, letter and suffix, so the box and its two text
// options must exist for the source and for each target. With "XA", "Q" and target "Z", XAQ goes
// to XAZ, XAQU to XAZU and XAQP to XAZP. What the targets held before is overwritten.
void CopyLogin(AppState& app, const char* prefix, const char* source, std::initializer_list<const char*> targets) {
  const std::string p(prefix);
  const std::string src = p + source;
  for (const char* t : targets) {
    const std::string dst = p + t;
    app.Session.Opt(dst).SetChecked(app.Session.Opt(src).Checked());
    app.Session.Opt(dst + "U").SetText(app.Session.Opt(src + "U").Text());
    app.Session.Opt(dst + "P").SetText(app.Session.Opt(src + "P").Text());
  }
}

// Each subscription holds its own copy of the handler but only a reference to the AppState, which
// must therefore outlive any notification. The handler also gets the option that changed, which
// rules shared by several options need.
template <typename F>
void On(AppState& app, std::initializer_list<const char*> names, F handler) {
  for (const char* n : names) app.Session.Opt(n).Subscribe([&app, handler](Option& o) { handler(app, o); });
}

}  // namespace

// ---- texts ----

std::string GrpPfadCaption(int mode) {
  switch (mode) {
    case 1: return "Dateien gruppieren nach Jahr\\";
    case 2: return "Dateien gruppieren nach Jahr\\Monat\\";
    case 3: return "Dateien gruppieren nach Jahr\\Monat\\Tag\\";
    default: return kGroupOff;
  }
}

std::string UpdateCaption(CheckState state) {
  switch (state) {
    case CheckState::Checked: return "Nur im Ziel vorhandenen Dateien kopieren";
    case CheckState::Grayed: return "Im Ziel vorhandenen Dateien nicht \xC3\xBC" "berschreiben";
    case CheckState::Unchecked: break;
  }
  return kUpdateOff;
}

// The trailing blank brings the two shorter words to the seven characters of "Sekunde", so the
// labels built from them keep the same length.
std::string RateUnitText(CheckState state) {
  switch (state) {
    case CheckState::Checked: return "Stunde ";
    case CheckState::Grayed: return "Minute ";
    case CheckState::Unchecked: break;
  }
  return "Sekunde";
}

// The value counts units of 1000 bytes, and the product is formed in 64 bits. A value of 250000
// stands for 250,000,000 bytes, which is then shown in three units on a line each below the help
// text.
std::string BlockSizeHint(const std::string& helpText, long long value) {
  const std::int64_t bytes = static_cast<std::int64_t>(value) * 1000;
  return helpText + "\r\n" + FormatBytesUnit(fbuMB, 3, bytes) + "MB\r\n" + FormatBytesUnit(fbuGB, 3, bytes) +
         "GB\r\n" + FormatBytesUnit(fbuTB, 3, bytes) + "TB";
}

// ---- rules between options ----

void OptAbgleichChange(AppState& app) {
  // Clearing a rival runs the rival's own rule, but that one finds its box unchecked and clears
  // nothing, so the rules do not chase each other. This rule also serves OptArchiv, OptVersion and
  // OptArchiv2: unchecking OptVersion while the mirror is on checks it again through
  // VersionMirror.
  if (Checked(app, "OptAbgleich")) Uncheck(app, {"OptSync", "OptDelete", "OptDelete2", "OptMove"});
  VersionMirror(app);
  OptTestChange(app);
}

void OptSyncChange(AppState& app) {
  // The mirror comes after the clearing and has the last word: with OptVersAbgleich on, a newly
  // checked OptSync is cleared again and OptAbgleich comes back.
  if (Checked(app, "OptSync")) Uncheck(app, {"OptAbgleich", "OptDelete", "OptDelete2", "OptMove"});
  VersionMirror(app);
  OptTestChange(app);
}

void OptMoveChange(AppState& app) {
  if (Checked(app, "OptMove")) Uncheck(app, {"OptAbgleich", "OptSync", "OptDelete", "OptDelete2"});
  VersionMirror(app);
  OptTestChange(app);
}

void OptDeleteChange(AppState& app) {
  // There is no direct call of VersionMirror here; clearing a checked OptAbgleich runs
  // OptAbgleichChange, which applies it.
  if (Checked(app, "OptDelete")) Uncheck(app, {"OptDelete2", "OptAbgleich", "OptSync", "OptMove"});
  OptTestChange(app);
}

void OptDelete2Change(AppState& app) {
  if (Checked(app, "OptDelete2")) Uncheck(app, {"OptDelete", "OptAbgleich", "OptSync", "OptMove"});
  OptTestChange(app);
}

void OptSubPfadChange(AppState& app) {
  // This rule and the next three each clear OptZielAll, and OptZielAllChange clears their four
  // boxes in return. Whichever was checked last therefore stays.
  if (Checked(app, "OptSubPfad")) Uncheck(app, {"OptZielAll"});
  Changed(app);
}

void OptOnePfadChange(AppState& app) {
  if (Checked(app, "OptOnePfad")) Uncheck(app, {"OptZielAll"});
  VersionMirror(app);
  Changed(app);
}

void OptQuelPfadChange(AppState& app) {
  // OptQuelPfad and OptQuellAll also exclude each other, whereas OptSubPfad and OptOnePfad may be
  // checked together.
  if (Checked(app, "OptQuelPfad")) Uncheck(app, {"OptQuellAll", "OptZielAll"});
  Changed(app);
}

void OptQuellAllChange(AppState& app) {
  if (Checked(app, "OptQuellAll")) Uncheck(app, {"OptQuelPfad", "OptZielAll"});
  Changed(app);
}

void OptZielAllChange(AppState& app) {
  // With the mirror on, OptZielAll itself is cleared, so the four boxes it would displace are left
  // alone.
  if (Checked(app, "OptVersAbgleich")) {
    VersionMirror(app);
  } else if (Checked(app, "OptZielAll")) {
    Uncheck(app, {"OptSubPfad", "OptOnePfad", "OptQuelPfad", "OptQuellAll"});
  }
  // These three boxes are job settings like the others: their change is saved too.
  Changed(app);
}

void OptAlterChange(AppState& app) {
  if (Checked(app, "OptAlter")) Uncheck(app, {"OptNeuer"});
  Changed(app);
}

void OptNeuerChange(AppState& app) {
  if (Checked(app, "OptNeuer")) Uncheck(app, {"OptAlter"});
  Changed(app);
}

namespace {

// OptDirInclude and OptDirExclude: the folder list must hold something to filter by.
void DirListRule(AppState& app, const char* box, const char* other) {
  Option& o = O(app, box);
  if (o.Checked()) {
    // During a restore the box is accepted even with an empty list and no message appears, so a
    // stored setting is not lost while the job is being read.
    if (app.Session.DirExcludeList.Count() == 0 && !app.Session.RestoreActive) {
      MsgInfo("Ordnerliste ist leer");
      o.SetChecked(false);
    }
    // Runs after a refusal too, so both boxes are then off. The other box's rule sees itself
    // unchecked and only marks the change.
    O(app, other).SetChecked(false);
  }
  Changed(app);
}

}  // namespace

void OptDirIncludeChange(AppState& app) { DirListRule(app, "OptDirInclude", "OptDirExclude"); }
void OptDirExcludeChange(AppState& app) { DirListRule(app, "OptDirExclude", "OptDirInclude"); }

// The sender's Tag decides what is cleared: 2 clears OptSqlQuery and OptSqlScriptZeilen, 3 clears
// OptSqlQuery and OptSqlScript. With another Tag, or when the sender was unchecked, only the mode
// display and the change mark follow.
void OptsqlQueryPropertiesChange(AppState& app, const Option& sender) {
  if (sender.Checked()) {
    if (sender.Tag() == 2) Uncheck(app, {"OptSqlQuery", "OptSqlScriptZeilen"});
    else if (sender.Tag() == 3) Uncheck(app, {"OptSqlQuery", "OptSqlScript"});
  }
  OptTestChange(app);
}

void OptUpdatePropertiesChange(AppState& app) {
  UpdateRule(app);
  Changed(app);
}

void OptGrpPfadPropertiesChange(AppState& app) {
  GroupingRule(app);
  Changed(app);
}

void VonGroesseChange(AppState& app, Option& sender) {
  // An entry of -5 becomes 0. The write can run this rule again, but 0 passes the test, so it ends
  // there.
  if (sender.Value() < 0) sender.SetValue(0);
  Changed(app);
}

void OptZeiteinheitChange(AppState& app) {
  UnitLabels(app);
  // Anzeige("OptZeiteinheitChange"): the run display in the new unit.
  app.Host().RefreshRunDisplay();
  Changed(app);
}

void OptTestChange(AppState& app) {
  // The shared last step of the rules that affect the mode. They call it after clearing rivals, so
  // the colour is chosen from the settled boxes.
  ModeDisplay(app);
  Changed(app);
}

void OptVersAbgleichPropertiesEditValueChanged(AppState& app) {
  // Switching the mirror off restores nothing: VersionMirror returns at once, and the options it
  // had set keep those values.
  VersionMirror(app);
  Changed(app);
}

void AXXPropertiesChange(AppState& app) {
  AxxCaption(app);
  Changed(app);
}

void OptHtmlExtDatei1PropertiesChange(AppState& app, Option& box) {
  // At most one attachment slot takes the exported page.
  if (box.Checked() && !app.Session.RestoreActive) {
    // The slots are told apart by address, which works because Opt hands out references to the
    // model's own options. Clearing another slot runs this rule for it with an unchecked box, so
    // the loop is not entered again. During a restore the stored boxes stay as they are.
    for (int i = 1; i <= 6; ++i) {
      Option& other = O(app, ("OptHtmlExtDatei" + std::to_string(i)).c_str());
      if (&other != &box && other.Checked()) other.SetChecked(false);
    }
  }
  OptTestChange(app);
}

void OptUserAgentPropertiesChange(AppState& app) {
  Option& o = O(app, "OptUserAgent");
  const std::string agent = BrowserAgents(Trim(o.Text()));
  // A text that is not empty but for which BrowserAgents returns nothing leaves the previous hint
  // in place.
  if (!agent.empty())
    o.SetHint(agent);
  else if (Trim(o.Text()).empty())
    o.SetHint("Standard Agent");
  Changed(app);
}

void OptUserAgentSubLabelClick(AppState& app) {
  Option& o = O(app, "OptUserAgent");
  static const char* const kCycle[] = {"", "E", "C", "F", "I"};
  for (int i = 0; i < 5; ++i)
    if (o.Text() == kCycle[i]) {
      o.SetText(kCycle[(i + 1) % 5]);
      // Without this return the next pass would match the text just written and step on again.
      return;
    }
}

void JobCountPlusPropertiesChange(AppState& app) {
  Option& o = O(app, "JobCountPlus");
  if (o.Value() < 1) o.SetValue(1);
  Changed(app);
}

void JMLGPropertiesChange(AppState& app) { app.MailingMode = Checked(app, "JMLG"); }

void XME0Change(AppState& app) {
  // The two boxes exclude each other only outside a restore; while a job is loaded both keep what
  // was stored.
  if (!app.Session.RestoreActive && Checked(app, "XME0")) O(app, "XME1").SetChecked(false);
  OptTestChange(app);
}

void XME1Change(AppState& app) {
  if (!app.Session.RestoreActive && Checked(app, "XME1")) O(app, "XME0").SetChecked(false);
  OptTestChange(app);
}

void ProgStartzeitChange(AppState& app) {
  StartTimes(app);
  Changed(app);
}

// ---- click handlers ----

void OptGrpPfadClick(AppState& app) {
  Option& grp = O(app, "OptGrpPfad");
  // Steps the Tag 0, 1, 2, 3 and back to 0. The rule is called directly because from 1 to 2 the
  // box stays checked and only the Tag differs, yet the caption must change.
  grp.SetTag((grp.Tag() + 1) % 4);
  OptGrpPfadPropertiesChange(app);
}

void OptArchivMouseUp(AppState& app) {
  struct Pair {
    const char* box;
    const char* field;
    const char* name;
  };
  for (const Pair& p : {Pair{"OptArchiv", "ArchivPfad", "Archiv"}, Pair{"OptVersion", "VersionPfad", "Version"}}) {
    // The raw text is tested, not its expansion; a field with nothing but blanks counts as empty.
    // Both pairs are checked in one go, so two messages can follow each other.
    if (!Checked(app, p.box) || !Trim(O(app, p.field).Text()).empty()) continue;
    MsgInfo(std::string("In das Eingabefeld \"") + p.name + "\" auf der Seite \"Auswahl\"\r\n" +
            "mu\xC3\x9F zuerst ein Pfad eingetragen werden.");
    O(app, p.box).SetChecked(false);
  }
}

void ChangeEinheitClick(AppState& app) {
  Option& unit = O(app, "OptZeiteinheit");
  // The order in units is second, minute, hour and back to second, since unchecked stands for
  // seconds, grayed for minutes and checked for hours.
  switch (unit.State()) {
    case CheckState::Unchecked: unit.SetStateForced(CheckState::Grayed); break;
    case CheckState::Grayed: unit.SetStateForced(CheckState::Checked); break;
    case CheckState::Checked: unit.SetStateForced(CheckState::Unchecked); break;
  }
}

void SwitchBoxContextPopup(AppState& app, const std::string& box) {
  struct Pair {
    const char* box;
    const char* list;
  };
  for (const Pair& p : {Pair{"ProgZeitsteuerung", "ProgWochentag"}, Pair{"JobZeitsteuerung", "JobWochentag"},
                        Pair{"OptFreigabe", "FreigabeWochentag"}, Pair{"OptMonat", "OptMonatFreigabe"},
                        Pair{"OptArchivBit", "OptArchivBitWTVoll"}}) {
    if (!AnsiSameText(box, p.box)) continue;
    Option& list = O(app, p.list);
    // The box is only read: its state is copied to every entry of the paired list, so an unchecked
    // box clears the list. A name without a pair changes nothing.
    const bool on = Checked(app, p.box);
    for (int i = 0; i < list.Items().Count(); ++i) list.SetItemChecked(i, on);
    return;
  }
}

// True means that the key was one of the three and has been dealt with, even if the box refused
// the grayed state. With false the box was not touched.
bool CheckboxKeyPress(Option& box, char key) {
  switch (key) {
    case '+': box.SetChecked(true); return true;
    case '-': box.SetChecked(false); return true;
    case '#': box.SetState(CheckState::Grayed); return true;  // refused where grayed is not allowed
    default: return false;
  }
}

// ---- paths ----

bool PathFieldChange(AppState& app, const std::string& field) {
  // An unknown field returns false before anything is shown or marked, so the caller can tell that
  // no rule applied.
  const PathField* f = FindPathField(field);
  if (!f) return false;
  ShowPath(app, *f);
  Changed(app);
  return true;
}

void RefreshButtonEditHints(AppState& app) {
  // Goes through PathFieldChange, so it also calls Changed for each field it refreshes; fields of
  // another kind are passed over.
  for (const PathField& f : PathFields())
    if (app.Session.Opt(f.field).Kind() == OptionKind::ButtonEdit) PathFieldChange(app, f.field);
}

// ---- buttons ----

void FolderButtonClick(AppState& app, const std::string& field) {
  Option& o = app.Session.Opt(field);
  std::string folder;
  // A cancelled dialog leaves the option alone. After a choice, the subscription of a listed path
  // field updates hint and copies, so nothing more is done here.
  if (app.Dialogs().BrowseForFolder("Ordnerauswahl", o.Text(), folder)) o.SetText(folder);
}

void htmlExpFolderPropertiesButtonClick(AppState& app, int button) {
  if (button == 0) FolderButtonClick(app, "htmlExpFolder");
}

void htmlExpFilePropertiesButtonClick(AppState& app, int button) {
  if (button != 0) return;
  FileDialogRequest req;
  // The folder is expanded because the dialog needs a real path, while the option may hold
  // variables. Only the bare file name is stored; a different folder picked in the dialog is not
  // taken over.
  req.initialDir = Expanded(app, O(app, "htmlExpFolder").Text());
  req.fileName = O(app, "htmlExpFile").Text();
  std::vector<std::string> files;
  if (app.Dialogs().ChooseOpenFiles(req, files) && !files.empty()) O(app, "htmlExpFile").SetText(ExtractFileName(files.front()));
}

void EditExcludeDirButtonClick(AppState& app) {
  std::string folder;
  if (!app.Dialogs().BrowseForFolder("Ordnerauswahl", app.EditExcludeDir, folder)) return;
  app.EditExcludeDir = folder;
  CheckListInsert(app.Session.DirExcludeList, folder, true);
  // The folder list is no option: its change is marked here so that it is saved.
  Changed(app);
}

void SuchDateiButtonClick(AppState& app) {
  std::vector<std::string> files;
  const int answer = ChooseFiles(app,
                                 "[  Ja   ] Ausgew\xC3\xA4hlte Dateien und Quellpfad 1:1 \xC3\xBC" "bernehmen \r\n"
                                 "        und eintragen.\r\n"
                                 "[ Nein ] Nur die Erweiterungen der ausgew\xC3\xA4hlten Dateien eintragen\r\n"
                                 "         und den Quellpfad nicht \xC3\xBC" "bernehmen.",
                                 files);
  if (answer == 0) return;
  std::vector<std::string> parts;
  // With Yes, a.txt and b.txt give "a.txt" and "b.txt"; with No both give "*.txt", and AppendMasks
  // keeps it once.
  for (const std::string& f : files) parts.push_back(answer == 1 ? ExtractFileName(f) : "*" + ExtractFileExt(f));
  // The source path is replaced, unlike the masks, which are added to the existing ones. It comes
  // from the first chosen file.
  if (answer == 1) O(app, "SuchPfad").SetText(ExtractPathW(files.front()));
  AppendMasks(O(app, "SuchDatei"), parts);
}

void FilterDateiButtonClick(AppState& app) {
  std::vector<std::string> files;
  const int answer = ChooseFiles(app,
                                 "[  Ja   ] Ausgew\xC3\xA4hlte Dateien 1:1 \xC3\xBC" "bernehmen und eintragen.\r\n"
                                 "[ Nein ] Nur die Erweiterungen der ausgew\xC3\xA4hlten Dateien eintragen.",
                                 files);
  if (answer == 0) return;
  std::vector<std::string> parts;
  for (const std::string& f : files) parts.push_back(answer == 1 ? ExtractFileName(f) : "*" + ExtractFileExt(f));
  AppendMasks(O(app, "FilterDatei"), parts);
}

void Opt_QLW_LabelPropertiesButtonClick(AppState& app) {
  // The volume is looked up from the expanded path, so variables in SuchPfad are allowed. The
  // result replaces the field's text without a question; the three functions below work alike.
  O(app, "Opt_QLW_Label").SetText(GetVolumeLabel(ExpandedTrimmed(app, "SuchPfad")));
}
void Opt_QLW_SerialPropertiesButtonClick(AppState& app) {
  O(app, "Opt_QLW_Serial").SetText(GetVolumeSerial(ExpandedTrimmed(app, "SuchPfad")));
}
void Opt_ZLW_LabelPropertiesButtonClick(AppState& app) {
  O(app, "Opt_ZLW_Label").SetText(GetVolumeLabel(ExpandedTrimmed(app, "ZielPfad")));
}
void Opt_ZLW_SerialPropertiesButtonClick(AppState& app) {
  O(app, "Opt_ZLW_Serial").SetText(GetVolumeSerial(ExpandedTrimmed(app, "ZielPfad")));
}

void XUSRCOPYButtonClick(AppState& app) { CopyLogin(app, "XA", "Q", {"Z", "V", "A", "P"}); }
// Copies among the "JA" options and leaves out the target "P" that the "XA" set has.
void AUSRCOPYButtonClick(AppState& app) { CopyLogin(app, "JA", "Q", {"Z", "V", "A"}); }

void XAMPSubLabelClick(AppState& app) { app.Pages.SetPasswordsShown(!app.Pages.PasswordsShown()); }

void SwitchQZClick(AppState& app) {
  // The source must be saved first, since the next line overwrites it. Both writes run
  // PathFieldChange, which renews the expansions, the hint and the raw copies.
  const std::string source = O(app, "SuchPfad").Text();
  O(app, "SuchPfad").SetText(O(app, "ZielPfad").Text());
  O(app, "ZielPfad").SetText(source);
  Changed(app);
}

void SelectStartClick(AppState& app) {
  // Set before the start, so that whatever A_SelectedExecute runs can already see that the user
  // chose this start.
  app.SelectStartTag = 1;
  A_SelectedExecute(app);
}

// ---- wiring ----

void AttachPageRules(AppState& app) {
  // A second call would subscribe everything again, and each change would then run its rule twice.
  if (app.PageRulesAttached) return;
  app.PageRulesAttached = true;

  On(app, {"OptAbgleich", "OptArchiv", "OptVersion", "OptArchiv2"}, [](AppState& a, Option&) { OptAbgleichChange(a); });
  On(app, {"OptSync"}, [](AppState& a, Option&) { OptSyncChange(a); });
  On(app, {"OptMove"}, [](AppState& a, Option&) { OptMoveChange(a); });
  On(app, {"OptDelete"}, [](AppState& a, Option&) { OptDeleteChange(a); });
  On(app, {"OptDelete2"}, [](AppState& a, Option&) { OptDelete2Change(a); });
  On(app, {"OptSubPfad"}, [](AppState& a, Option&) { OptSubPfadChange(a); });
  On(app, {"OptOnePfad"}, [](AppState& a, Option&) { OptOnePfadChange(a); });
  On(app, {"OptQuelPfad"}, [](AppState& a, Option&) { OptQuelPfadChange(a); });
  On(app, {"OptQuellAll"}, [](AppState& a, Option&) { OptQuellAllChange(a); });
  On(app, {"OptZielAll", "OptEmptyFolderCopy", "OptGrpSuffix"}, [](AppState& a, Option&) { OptZielAllChange(a); });
  On(app,
     {"OptAlter", "OptAQA", "OptAQH", "OptAQR", "OptAQY", "OptAZA", "OptAZH", "OptAZR", "OptAZY", "OptAKA", "OptAKH",
      "OptAKR", "OptAKY", "OptAUA", "OptAUH", "OptAUR", "OptAUY"},
     [](AppState& a, Option&) { OptAlterChange(a); });
  On(app, {"OptNeuer"}, [](AppState& a, Option&) { OptNeuerChange(a); });
  On(app, {"OptDirInclude"}, [](AppState& a, Option&) { OptDirIncludeChange(a); });
  On(app, {"OptDirExclude"}, [](AppState& a, Option&) { OptDirExcludeChange(a); });
  // The sender is passed on because the rule decides by its Tag.
  On(app, {"OptSqlQuery", "OptSqlQueryZeilen", "OptSqlScript", "OptSqlScriptZeilen", "OptSQLImportDatei"},
     [](AppState& a, Option& o) { OptsqlQueryPropertiesChange(a, o); });
  On(app, {"OptUpdate"}, [](AppState& a, Option&) { OptUpdatePropertiesChange(a); });
  On(app, {"OptGrpPfad"}, [](AppState& a, Option&) { OptGrpPfadPropertiesChange(a); });
  On(app, {"VonGroesse", "BisGroesse", "ZielMax", "ZielBlock"}, [](AppState& a, Option& o) { VonGroesseChange(a, o); });
  On(app, {"OptZeiteinheit", "OptPlaySound"}, [](AppState& a, Option&) { OptZeiteinheitChange(a); });
  On(app, {"OptTest", "OptExtern", "OptFreigabe", "OptMonat", "OptFreigabeTag", "OptFreigabeTagNr"},
     [](AppState& a, Option&) { OptTestChange(a); });
  On(app, {"OptVersAbgleich"}, [](AppState& a, Option&) { OptVersAbgleichPropertiesEditValueChanged(a); });
  On(app, {"AXX"}, [](AppState& a, Option&) { AXXPropertiesChange(a); });
  On(app, {"JobCountPlus"}, [](AppState& a, Option&) { JobCountPlusPropertiesChange(a); });
  On(app,
     {"OptHtmlExtDatei1", "OptHtmlExtDatei2", "OptHtmlExtDatei3", "OptHtmlExtDatei4", "OptHtmlExtDatei5",
      "OptHtmlExtDatei6"},
     [](AppState& a, Option& o) { OptHtmlExtDatei1PropertiesChange(a, o); });
  On(app, {"OptUserAgent"}, [](AppState& a, Option&) { OptUserAgentPropertiesChange(a); });
  On(app, {"JMLG"}, [](AppState& a, Option&) { JMLGPropertiesChange(a); });
  On(app, {"XME0"}, [](AppState& a, Option&) { XME0Change(a); });
  On(app, {"XME1", "JME1"}, [](AppState& a, Option&) { XME1Change(a); });
  On(app,
     {"ProgStartzeit", "JobStartzeit", "ProgStartdatum", "JobStartdatum", "ProgStopDatum", "JobStopDatum",
      "ProgLastTime", "JobLastTime", "ProgNextDate", "ProgNextTime", "JobNextDate", "JobNextTime", "ProgRetry",
      "JobRetry", "FreigabeVon", "FreigabeBis", "ProgDashboardTimeout", "CopyBlockSize", "CopyPause"},
     [](AppState& a, Option&) { ProgStartzeitChange(a); });
  // The monitor page's rules, then the mode display (which marks the change). A job
  // load sets the boxes one after the other: a rule that ran between two of them would
  // change what the job file holds (DoNew checked again before DoChanged is read).
  On(app, {"optFolderMon1"}, [](AppState& a, Option&) {
    if (!a.Session.RestoreActive) optFolderMon1PropertiesChange(a.Session.Model());
    OptTestChange(a);
  });
  On(app, {"optFolderMon2"}, [](AppState& a, Option&) {
    if (!a.Session.RestoreActive) optFolderMon2PropertiesChange(a.Session.Model());
    OptTestChange(a);
  });
  On(app, {"OptFolderMonDoNew", "OptFolderMonDoChanged", "OptFolderMonDoDeleted"}, [](AppState& a, Option&) {
    if (!a.Session.RestoreActive) OptFolderMonDoNewPropertiesChange(a.Session.Model());
    OptTestChange(a);
  });
  for (const PathField& f : PathFields())
    app.Session.Opt(f.field).Subscribe([&app](Option& o) { PathFieldChange(app, o.Name()); });

  JobSession& s = app.Session;
  // After a load the grouping box and both captions are derived again from the values now in the
  // model. The helpers are called without Changed, as a load is no edit.
  s.AfterJobLoaded.push_back([&app](JobSession&) {
    GroupingRule(app);
    AxxCaption(app);
  });
  s.RefreshButtonEditHints.push_back([&app](JobSession&) { RefreshButtonEditHints(app); });
  // The hook set earlier is kept in a copy and runs after the selector has been updated; it may be
  // empty, and calling an empty std::function would throw.
  auto previous = s.OnJobSelectorSync;
  s.OnJobSelectorSync = [&app, previous] {
    SyncJobSelector(app);
    if (previous) previous();
  };

  // The pages show the current state; nothing is marked as changed by that.
  const bool restore = s.RestoreActive;
  // ShowAll writes options whose rules are already subscribed and end in Changed, hence the
  // restore flag during it. The former value is put back instead of false, so a restore that is
  // already under way stays in force.
  s.RestoreActive = true;
  ShowAll(app);
  SyncJobSelector(app);
  s.RestoreActive = restore;
}

}  // namespace kv
