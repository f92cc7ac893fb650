#include "jobs/lifecycle/FirstShow.h"

#include <chrono>
#include <exception>
#include <thread>
#include <vector>

#include "foundation/IniHelpers.h"
#include "foundation/ProgramFiles.h"
#include "foundation/SilentMode.h"
#include "foundation/StatusReporter.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "jobs/jobfile/JobFileLadder.h"
#include "jobs/lifecycle/InstanceLock.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/options/OptionDefaults.h"
#include "jobs/cmdline/OptionString.h"
#include "jobs/cmdline/Switches.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"

namespace kv {

namespace {

std::function<void(int)>& Pause() {
  static std::function<void(int)> pause;
  return pause;
}

void PauseMs(int ms) {
  if (Pause()) Pause()(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool Has(const AppState& app, std::string_view s) { return SwitchOccurs(s, app.Optionen); }

void Replace(AppState& app, std::string_view what, const std::vector<std::string>& with) {
  app.Optionen = app.Optionen.ReplacedAll(what, with);
}

// The job-list click on the current job: saved first when it changed, then read again.
void ReloadCurrentJob(AppState& app) {
  JobSession& s = app.Session;
  if (s.JobList.Count() == 0) return;
  if (s.HasChanged) (void)SaveForm(s, "JobListeClick");  // reported by the save itself
  const int n = s.JobIndex >= 0 && s.JobIndex < s.JobList.Count() ? s.JobIndex : 0;
  (void)LoadJob(s, n);  // an unreadable job shows its defaults; the last error says why
}

void DownDefaults(AppState& app) {
  JobSession& s = app.Session;
  Replace(app, "/down", {"/start", "/stop"});
  for (const char* box : {"OptExtern", "OptHtmlDownload", "SaveLog", "SummeLog"}) s.Opt(box).SetChecked(true);
  const std::string file = s.JobFileName();
  if (s.Opt("LogPfad").Text().empty()) s.Opt("LogPfad").SetText(IncludeTrailingPathDelimiter(ProtocolBaseFolder(file)));
  if (s.Opt("LogDatei").Text().empty()) s.Opt("LogDatei").SetText(ChangeFileExt(ExtractFileName(file), ".log"));
}

}  // namespace

void SetStartPauseForTesting(std::function<void(int ms)> pause) { Pause() = std::move(pause); }

void ArmSwitchRun(AppState& app, const std::string& reason) {
  SilentMode = true;
  app.Session.RunActive = true;
  (void)SaveForm(app.Session, reason);  // reported by the save itself; the run starts regardless
  app.A_Start.Tag = 1;
  app.Host().SetTimer1(true, 100);
}

bool HandleRunSwitches(AppState& app) {
  JobSession& s = app.Session;
  if (Has(app, "/run")) {
    if (Has(app, "/time")) {
      Replace(app, "/run", {"/start"});
      Replace(app, "/stop", {});
    } else {
      Replace(app, "/run", {"/start", "/stop"});
    }
  }
  app.JobFileSizeCheck = !Has(app, "/nocheck");
  if (Has(app, "/halt") && app.CloseAll) app.CloseAll();
  if (Has(app, "/check") && !CreateInstanceMutex(s.JobFileName())) {
    DebugTrace("/check: Auftragsdatei " + s.JobFileName() + " wird schon benutzt");
    return false;
  }
  if (Has(app, "/time")) {
    if (Has(app, "/start")) {
      app.MailingMode = s.Opt("JMLG").Checked();
      ArmSwitchRun(app, "/start");
      PauseMs(1000);
    }
    if (app.EnterAutomatic) app.EnterAutomatic();
  } else if (Has(app, "/down")) {
    DownDefaults(app);
    ArmSwitchRun(app, "/start");
  } else if (Has(app, "/mailing")) {
    app.MailingMode = true;
    ArmSwitchRun(app, "/mailing");
  } else if (Has(app, "/start")) {
    app.MailingMode = s.Opt("JMLG").Checked();
    ArmSwitchRun(app, "/start");
  } else {
    SilentMode = false;
    if (Has(app, "/stop")) {
      app.A_Start.Tag = -1;
      app.Host().SetTimer1(true, 100);
    }
  }
  return true;
}

FirstShowOutcome FormShow2(AppState& app, const FirstShowWindow& window) {
  JobSession& s = app.Session;
  if (!s.FirstTime) return FirstShowOutcome::AlreadyDone;
  // The status reporter's on-switch lives in the program INI, not in the job file.
  DashEnabled = LoadProgramSettings(".INI").ReadString("KVN", "dashboard", "0") == "1";
  s.RunStartTime = Now();
  if (window.beforeSwitches) window.beforeSwitches();
  s.RestoreActive = true;
  s.AttachChangeTracking();

  // Date defaults, before the job is read again, so stored values win.
  const TDateTime today = Today();
  for (const char* d : {"ProgStartdatum", "JobStartdatum", "ProgLastDate", "JobLastDate"}) s.Opt(d).SetDate(today);
  for (const char* d : {"ProgStopDatum", "JobStopDatum"}) s.Opt(d).SetDate(EncodeDate(2100, 12, 31));

  if (SwitchOccurs("/CLEAR", app.Optionen)) OptionsClear(s, true);
  ReloadCurrentJob(app);
  s.RestoreActive = true;
  ApplySwitchTable(app, app.Optionen);
  if (window.afterSwitches) window.afterSwitches();

  if (!HandleRunSwitches(app)) return FirstShowOutcome::CheckRefused;

  if (window.finish) window.finish();
  s.RestoreActive = false;
  s.FirstTime = false;
  s.HasChanged = true;
  (void)SaveForm(s, "FormShow2 FirstTime");  // reported by the save itself
  DebugTrace("FormShow Ende");
  return FirstShowOutcome::Done;
}

void Timer1Timer(AppState& app) {
  app.Host().SetTimer1(false, 100);
  if (app.A_Start.Tag == 1 && app.StartRun) app.StartRun();
  app.A_Selected.Tag = 0;
  if (app.A_Start.Tag == -1) app.Host().CloseMainWindow();
}

}  // namespace kv
