/*
 * Brings the options of a session back to known values by walking the whole model and then writing
 * a few fixed values by name. The walk comes first, so that the fixed values and a preset's own
 * boxes are not overwritten by it. Each write goes through the Option setters, so subscribers are
 * told of every real change while the reset is still under way. The force flag decides whether the
 * walk also reaches program-wide options.
 */
#include "jobs/options/OptionDefaults.h"

#include <initializer_list>
#include <string_view>

#include "platform/DateTime.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool IsJobOption(const JobSession& s, const Option& o) { return !s.Model().IsProgramWide(o); }

// The data, HTML and folder-monitor boxes are set by their own page rules only.
bool SkippedByDefaults(const Option& o) {
  // Lowercased because the catalogue writes both "optFolder" and "OptFolder"; the match counts
  // anywhere in the name.
  const std::string n = AnsiLowerCase(o.Name());
  return n.find("optsql") != std::string::npos || n.find("opthtml") != std::string::npos ||
         n.find("optfolder") != std::string::npos;
}

void ProtocolTexts(JobSession& s) {
  struct Fixed {
    const char* name;
    const char* text;
  };
  for (const Fixed& f : {Fixed{"LogPfad", "%logbuch%"}, Fixed{"LogDatei", "%logbuchdatei%"},
                         Fixed{"LogBetreff", "%protokollbetreff%"}}) {
    Option& o = s.Opt(f.name);
    // Only blank texts are filled, so a path or subject the user entered stays.
    if (Trim(o.Text()).empty()) o.SetText(f.text);
  }
}

void Numbers(JobSession& s) {
  s.Opt("diffSekunden").SetValue(2);
  s.Opt("MaxErrors").SetValue(100);
  s.Opt("ZielBlock").SetValue(512);
}

void AttributeBoxes(JobSession& s) {
  for (const char* n : {"OptAQR", "OptAQH", "OptAQA", "OptAQY"}) s.Opt(n).SetState(CheckState::Grayed);
  for (const char* n : {"OptAKR", "OptAKH", "OptAKY", "OptAKA"}) s.Opt(n).SetChecked(true);
  for (const char* n : {"OptAZR", "OptAZH", "OptAZY", "OptAZA"}) s.Opt(n).SetState(CheckState::Grayed);
  for (const char* n : {"OptAUR", "OptAUH", "OptAUY", "OptAUA"}) s.Opt(n).SetChecked(true);
}

void UncheckItems(Option& o) {
  // SetEditValue(0) would turn "no value" into the value 0, so a list without a value is left
  // alone.
  if (o.HasEditValue()) o.SetEditValue(0);
}

// The fixed dates; the old program read them from text in the short date format.
TDateTime Date2100() { return EncodeDate(2100, 12, 31); }
TDateTime Date2002() { return EncodeDate(2002, 12, 31); }

}  // namespace

void OptSetDefaultExecute(JobSession& s, bool force) {
  for (auto& p : s.Model()) {
    Option& o = *p;
    if (!o.IsCheckBox()) continue;
    if (!(IsJobOption(s, o) || force) || o.Tag() < 0 || SkippedByDefaults(o)) continue;
    o.SetChecked(o.Tag() == 1);
    // A box with Tag 2 was unchecked one line above, so it stays unchecked where grayed is not
    // allowed.
    if (o.AllowGrayed() && o.Tag() == 2) o.SetState(CheckState::Grayed);
  }
  ProtocolTexts(s);
  s.Opt("diffSekunden").SetValue(2);
  s.Opt("OptDSTignore").SetChecked(true);
  s.Opt("MaxErrors").SetValue(100);
  s.Opt("ZielBlock").SetValue(512);
  AttributeBoxes(s);
}

void OptSetDefaultClick(JobSession& s) { OptSetDefaultExecute(s, false); }

void OptSetAbgleichClick(JobSession& s) {
  // The defaults must run first, as they would reset OptAbgleich again.
  OptSetDefaultClick(s);
  s.Opt("OptAbgleich").SetChecked(true);
}

void OptSetUpdateClick(JobSession& s) {
  OptSetDefaultClick(s);
  s.Opt("OptSubPfad").SetChecked(true);
  s.Opt("OptEmptyFolderCopy").SetChecked(true);
}

void OptSetCloneClick(JobSession& s) {
  OptSetDefaultClick(s);
  s.Opt("OptAbgleich").SetChecked(true);
  s.Opt("OptSubPfad").SetChecked(true);
  s.Opt("OptEmptyFolderCopy").SetChecked(true);
}

void OptStandardClick(JobSession& s) { OptSetDefaultExecute(s, true); }

void OptionsClear(JobSession& s, bool force) {
  // The grouping mode first: the grouping rule checks OptGrpPfad again while its mode
  // is above 0, so a mode cleared after the boxes would leave the box checked.
  s.Opt("OptGrpPfad").SetTag(0);
  for (auto& p : s.Model()) {
    Option& o = *p;
    if (o.IsCheckBox() && (IsJobOption(s, o) || force)) o.SetChecked(false);
  }
  ProtocolTexts(s);
  if (force) UncheckItems(s.Opt("ProgWochentag"));
  UncheckItems(s.Opt("JobWochentag"));
  UncheckItems(s.Opt("FreigabeWochentag"));
  Numbers(s);
  s.Opt("OptDSTignore").SetChecked(true);
  AttributeBoxes(s);
}

void OptClearClick(JobSession& s) { OptionsClear(s, false); }

void EditClear(JobSession& s, bool force) {
  for (auto& p : s.Model()) {
    Option& o = *p;
    if (o.IsTextEdit() && (IsJobOption(s, o) || force)) o.SetText(std::string());
  }
  s.DirExcludeList.Clear();
  s.SqlStatement.Clear();
  // Set after the loop, which has just emptied this text too.
  s.Opt("SuchDatei").SetText("*");
  s.Opt("JobStartdatum").SetDate(Today());
  s.Opt("JobStopDatum").SetDate(Date2100());
  s.Opt("JobLastDate").SetDate(Today());
  Numbers(s);
  // Without force, the program dates are renewed only while the stop date is still 31.12.2002.
  if (force || s.Opt("ProgStopDatum").Date() == Date2002()) {
    s.Opt("ProgStartdatum").SetDate(Today());
    s.Opt("ProgStopDatum").SetDate(Date2100());
    s.Opt("ProgLastDate").SetDate(Today());
  }
}

}  // namespace kv
