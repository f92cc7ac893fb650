#include "jobs/cmdline/Switches.h"

#include <cctype>

#include "foundation/CheckListHelpers.h"
#include "foundation/SecretSwitches.h"
#include "foundation/TextUtils.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/options/OptionDefaults.h"
#include "jobs/cmdline/OptionString.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

namespace {

void FormatError(AppState& app, std::string_view s, const std::string& value) {
  FehlerExit(app, "Format-Fehler im Parameter:\r\r" + std::string(s) + value);
}

// Integer, date and time values are read without the blanks around them: a value
// from the environment variable keeps the blank that stood before the next switch.
std::string NumberText(const std::string& value) { return Trim(value); }

std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void ApplyPreset(AppState& app, const OptionList& options) {
  JobSession& s = app.Session;
  if (SwitchOccurs("/KA", options)) OptSetAbgleichClick(s);
  else if (SwitchOccurs("/KS", options)) OptSetCloneClick(s);
  else if (SwitchOccurs("/KX", options)) OptSetUpdateClick(s);
  else OptSetDefaultClick(s);
}

void ApplyRow(AppState& app, const SwitchRow& row, const OptionList& options) {
  JobSession& s = app.Session;
  switch (row.kind) {
    case SwitchKind::Check: SwitchToCheckBox(row.text, options, s.Opt(row.control)); break;
    case SwitchKind::Text: SwitchToTextEdit(row.text, options, s.Opt(row.control)); break;
    case SwitchKind::Integer: SwitchToSpinEdit(app, row.text, options, s.Opt(row.control)); break;
    case SwitchKind::Date: SwitchToDate(app, row.text, options, s.Opt(row.control)); break;
    case SwitchKind::Time: SwitchToTime(app, row.text, options, s.Opt(row.control)); break;
    case SwitchKind::Folder: SwitchToFolder(row.text, options, s.Opt(row.control)); break;
    case SwitchKind::FileName: SwitchToFileName(row.text, options, s.Opt(row.control)); break;
    case SwitchKind::Prepend: {
      std::string value;
      SwitchToText(row.text, options, value);
      if (!Trim(value).empty()) {
        Option& o = s.Opt(row.control);
        o.SetText(Trim(value + " " + o.Text()));
      }
      break;
    }
    case SwitchKind::CheckList: SwitchToCheckList(row.text, options, s.DirExcludeList); break;
    case SwitchKind::Preset: ApplyPreset(app, options); break;
    case SwitchKind::HtmlUrl:
      if (!app.HtmlUrlValue.empty()) s.Opt(row.control).SetText(app.HtmlUrlValue);
      break;
    case SwitchKind::Reduced:
      if (SwitchOccurs(row.text, options)) app.Host().ApplyReducedWindow();
      break;
  }
}

}  // namespace

bool SwitchOccurs(std::string_view switchText, const OptionList& options) { return options.Contains(switchText); }

std::string SwitchValueText(std::string_view switchText, const OptionList& options) {
  return options.Value(switchText);
}

void SwitchToCheckBox(std::string_view s, const OptionList& options, Option& box) {
  if (!SwitchOccurs(s, options)) return;
  const std::string str(s);
  if (SwitchOccurs(str + "_", options) && box.AllowGrayed()) {
    box.SetState(CheckState::Grayed);
    return;
  }
  box.SetChecked(!SwitchOccurs(str + "-", options));
}

void SwitchToTextEdit(std::string_view s, const OptionList& options, Option& edit) {
  if (SwitchOccurs(s, options)) edit.SetText(SwitchValueText(s, options));
}

void SwitchToButtonEdit(std::string_view s, const OptionList& options, Option& edit) {
  SwitchToTextEdit(s, options, edit);
}

void SwitchToSpinEdit(AppState& app, std::string_view s, const OptionList& options, Option& spin) {
  if (!SwitchOccurs(s, options)) return;
  const std::string value = SwitchValueText(s, options);
  int v = 0;
  if (TryStrToIntTrim(NumberText(value), v) && !NumberText(value).empty()) spin.SetValue(v);
  else FormatError(app, s, value);
}

void SwitchToDate(AppState& app, std::string_view s, const OptionList& options, Option& date) {
  if (!SwitchOccurs(s, options)) return;
  const std::string value = SwitchValueText(s, options);
  TDateTime d = 0;
  if (TryStrToDate(NumberText(value), d)) date.SetDate(d);
  else FormatError(app, s, value);
}

void SwitchToTime(AppState& app, std::string_view s, const OptionList& options, Option& time) {
  if (!SwitchOccurs(s, options)) return;
  const std::string value = SwitchValueText(s, options);
  TDateTime t = 0;
  if (TryStrToTime(NumberText(value), t)) time.SetTime(t);
  else FormatError(app, s, value);
}

void SwitchToFolder(std::string_view s, const OptionList& options, Option& edit) {
  if (SwitchOccurs(s, options)) edit.SetText(FolderPart(SwitchValueText(s, options)));
}

void SwitchToFileName(std::string_view s, const OptionList& options, Option& edit) {
  if (SwitchOccurs(s, options)) edit.SetText(ExtractFileName(SwitchValueText(s, options)));
}

void SwitchToText(std::string_view s, const OptionList& options, std::string& variable) {
  if (SwitchOccurs(s, options)) variable = SwitchValueText(s, options);
}

void SwitchToCheckList(std::string_view s, const OptionList& options, CheckList& list) {
  if (!SwitchOccurs(s, options)) return;
  const std::string value = SwitchValueText(s, options);
  // Each item goes after the one inserted before it; empty items ("a;;b") are skipped.
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = value.find(';', start);
    const std::string item = value.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    if (!item.empty()) CheckListInsert(list, item, true);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
}

void ApplySwitchTable(AppState& app, const OptionList& options) {
  for (const SwitchStep& step : SwitchTable()) {
    if (step.prefix && !SwitchOccurs(step.prefix, options)) continue;
    for (const SwitchRow& row : step.rows) ApplyRow(app, row, options);
  }
}

bool IsKnownSwitchArgument(std::string_view arg) {
  auto matches = [arg](std::string_view text) {
    if (text.empty()) return false;
    const char last = text.back();
    if (last == '=' || last == ':') return AnsiStartsText(text, arg);
    if (arg.size() == text.size()) return AnsiSameText(arg, text);
    if (arg.size() == text.size() + 1 && (arg.back() == '-' || arg.back() == '_'))
      return AnsiSameText(arg.substr(0, text.size()), text);
    return false;
  };
  for (const SwitchStep& step : SwitchTable())
    for (const SwitchRow& row : step.rows)
      if (matches(row.text)) return true;
  for (std::string_view text : FlowSwitchTexts())
    if (matches(text)) return true;
  // "/K" with any one letter acts as the default preset.
  return arg.size() == 3 && AnsiStartsText("/K", arg) && std::isalpha(static_cast<unsigned char>(arg[2]));
}

namespace {
// The foundation masks the password switches in every command line it shows or traces,
// from the first trace line of the start-up on. It asks for them when it first masks:
// the list comes from the whole option catalogue, which a start that shows the usage
// text never needs.
[[maybe_unused]] const bool kSecretSwitchesKnown = [] {
  SetSecretSwitchSource(&PasswordSwitchTexts);
  return true;
}();
}  // namespace

const std::vector<std::string>& PasswordSwitchTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    const OptionCatalog& catalog = OptionCatalog::Instance();
    for (const SwitchStep& step : SwitchTable())
      for (const SwitchRow& row : step.rows)
        if (const OptionSpec* entry = catalog.Find(row.control); entry && entry->password) out.push_back(row.text);
    return out;
  }();
  return texts;
}

}  // namespace kv
