#include "tasks/programs/ExternPage.h"

#include "engine/services/RunContext.h"
#include "engine/MemoText.h"
#include "foundation/FloatText.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TextUtils.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/options/ProgramKeywords.h"
#include "jobs/state/PageDisplay.h"
#include "jobs/state/RunLock.h"

namespace kv {

ExternPage::ExternPage(PageDisplay& pages, RunContext& run)
    : pages_(pages), engine_(run) {}

namespace {

const ExternLineSpec* LineOf(const std::string& edit, int* part) {
  for (const ExternLineSpec& l : ExternLines()) {
    const char* parts[] = {l.program, l.params, l.protocol};
    for (int i = 0; i < 3; ++i)
      if (edit == parts[i]) {
        *part = i;
        return &l;
      }
  }
  return nullptr;
}

bool PerFile(const ExternLineSpec& l) { return *l.overview == '\0'; }

}  // namespace

const std::vector<ExternLineSpec>& ExternLines() {
  static const std::vector<ExternLineSpec> kLines = {
      {"XPRV", "XPAV", "XPLV", "XPW", "XPX", "XPZ", 20, 6, 14, "XPRV2"},
      {"XPRN", "XPAN", "XPLN", "XPW", "XPX", "XPZ", 21, 7, 15, "XPRN2"},
      {"APRV", "APAV", "APLV", "APW1", "APX1", "APZ1", 22, 8, 16, "APRV2"},
      {"APRN", "APAN", "APLN", "APW", "APX", "APZ", 23, 9, 17, "APRN2"},
      {"APVDPR", "APVDPP", "APVDPL", "APVDW", "APVDX", "APVDZ", 24, 18, 19, ""},
      {"APNDPR", "APNDPP", "APNDPL", "APNDW", "APNDX", "APNDZ", 25, 28, 29, ""},
  };
  return kLines;
}

std::string WaitTimeHint(const std::string& control, const std::string& hint, long long seconds) {
  if (control != "XPZ" && control != "APZ") return hint;
  const double s = static_cast<double>(seconds);
  return hint + " " + std::to_string(seconds) + " Sek. | " + FloatToStr(s / 60) + " Min. |" + FloatToStr(s / 3600) +
         " Std.";
}

void ExternPage::Wire() {
  for (const ExternLineSpec& l : ExternLines()) {
    if (PerFile(l)) continue;
    for (const char* edit : {l.program, l.params})
      engine_.O(edit).Subscribe([this, &l](Option&) { UpdateOverview(l); });
    UpdateOverview(l);
  }
}

void ExternPage::UpdateOverview(const ExternLineSpec& l) {
  // The raw texts, a blank between them even when the program is empty.
  pages_.SetText(l.overview, engine_.O(l.program).Text() + " " + engine_.O(l.params).Text());
}

bool ExternPage::ButtonClick(const std::string& edit, int button) {
  int part = 0;
  const ExternLineSpec* l = LineOf(edit, &part);
  if (!l) return false;
  if (button == VariableButton(edit)) {
    VariableMenu(edit, part == 0 ? l->programTag : part == 1 ? l->paramsTag : l->protocolTag);
    return true;
  }
  const bool perFileParams = part == 1 && PerFile(*l);
  if (part == 0) {
    if (button == 0) ChooseFile(edit);
    else if (button == 2) RunNow(*l);
  } else if (part == 1 && !perFileParams) {
    if (button == 1) (void)MsgInfo(ExpandedLineText(*l));  // an OK box: nothing to answer
  } else if (perFileParams) {
    if (button == 0) engine_.O(l->program).SetText(std::string(KeywordText(ProgramKeyword::XDaten)));
    else if (button == 2) (void)MsgInfo(ExpandedLineText(*l));  // an OK box: nothing to answer
  } else {
    if (button == 0) ChooseFile(edit);
    else if (button == 2) (void)MsgInfo(engine_.Expand(engine_.O(edit).Text()));  // an OK box: nothing to answer
  }
  return true;
}

int ExternPage::VariableButton(const std::string& edit) const {
  int part = 0;
  const ExternLineSpec* l = LineOf(edit, &part);
  if (!l) return -1;
  // The program, the per-file parameters and the protocol: the second button; the
  // parameters of the other lines: the first.
  return part == 1 && !PerFile(*l) ? 0 : 1;
}

void ExternPage::ChooseFile(const std::string& edit) {
  FileDialogRequest req;
  req.title = "Datei/Ordner auswählen";
  req.fileName = engine_.O(edit).Text();
  std::vector<std::string> files;
  // Cancelled: the edit keeps its text.
  if (engine_.Dialogs().ChooseOpenFiles(req, files) && !files.empty()) engine_.O(edit).SetText(files.front());
}

void ExternPage::VariableMenu(const std::string& edit, int tag) {
  VariableTag = tag;
  if (OnVariableMenu) OnVariableMenu(edit);
}

std::string ExternPage::ExpandedLineText(const ExternLineSpec& l) {
  const std::string text = engine_.Expand(engine_.O(l.program).Text()) + "\r\n" +
                           engine_.Expand(engine_.O(l.params).Text());
  return WordsToLines(text);
}

void ExternPage::RunNow(const ExternLineSpec& l) {
  if (!AskYesNo("Externes Programm starten ?")) return;
  JobSession& s = engine_.Session();
  ProgramLine line{engine_.O(l.program).Text(), engine_.O(l.params).Text(), engine_.O(l.seconds).Value(),
                   engine_.O(l.end).Checked() ? AfterWait::EndProgram : AfterWait::KeepRunning,
                   engine_.O(l.wait).Checked() ? ProgramWait::Wait : ProgramWait::NoWait};
  // The window stays responsive while the program is waited for; the lock and the run
  // mark keep a run (also one of the automatic mode) from starting meanwhile.
  if (s.RunActive) return;
  RunLockScope lock(engine_.Commands());
  s.RunActive = true;
  // The answer is not used: no protocol is joined and no break flag is set.
  (void)engine_.Services().Programs->RunProgram(engine_, line);
  s.RunActive = false;
}

std::string ExternPage::ShowHint(const std::string& control, const std::string& hint) {
  MemoAdd(engine_.Log().dxMemoSystem, "ApplicationEvents1ShowHint " + control);
  if (control != "XPZ" && control != "APZ") return hint;
  return WaitTimeHint(control, hint, engine_.O(control).Value());
}

}  // namespace kv
