#include "jobs/lifecycle/ProgramStart.h"

#include <exception>

#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/ListSave.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Placeholders.h"
#include "foundation/ProgramFiles.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "jobs/cmdline/CommandLineChecks.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/state/ExitStatus.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/cmdline/OptionString.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"

namespace kv {

namespace {

// Loads the first job: job 0 of the job list (RestoreForm creates "job0" when the list
// is empty and converts an older file's section "karveno").
void LoadFirstJob(AppState& app) {
  JobSession& s = app.Session;
  if (!PathExists(s.JobFileName())) return;
  s.JobList.Clear();
  s.JobList.ItemIndex = 0;
  s.JobIndex = 0;
  s.JobSection = "job0";
  s.JobListTag = 0;
  (void)RestoreForm(s);  // an unreadable job shows its defaults; the last error says why
}

// A file that is not a job file is never written: the start goes on with a temporary
// job file and says so in the error memo. A start that runs the user's jobs and ends
// ends here instead when the file cannot be read at all or is a folder, as it does for a
// job file that is missing: an empty temporary job would only report its missing
// folders.
Status RefuseUnreadableJobFile(AppState& app, const StartFolders& f) {
  JobSession& s = app.Session;
  const std::string file = s.JobFileName();
  const Status check = CheckJobFileContent(file);
  if (check) return Status::Ok();
  // A folder, a link into nothing, a pipe or device, or no read (the content tests say
  // EINVAL): a run ends as for a missing job file, in one sentence.
  const bool unusable = check.code != EINVAL;
  if (unusable && RunSwitchGiven(app.Optionen))
    return Status::Error(check.code, "Die Auftragsdatei " + file + " " + check.text + "; das Programm wird beendet.");
  app.RefusedJobFile = file;
  const std::string temp = NewTempJobFileName(f);
  (void)FehlerExit(app, "Die Auftragsdatei " + file + " " + check.text +
                            " und wird nicht verändert.\r\nEs wird die temporäre Auftragsdatei " + temp +
                            " benutzt.");
  app.ExitCode = Code(ExitStatus::JobFileRefused);
  app.TempJobFile = true;
  app.JobFileFolder = ExtractPathW(temp);
  app.JobFileBaseName = ExtractFileName(temp);
  s.SetJobFileName(temp);
  if (Status st = CreateEmptyJobFile(temp); !st)
    FehlerOK(app, "Die erforderliche Temp-Datei \r\n  " + temp + "\r\nkonnte dort nicht angelegt werden.\r\n" + st.text);
  return Status::Ok();
}

}  // namespace

StartInput CurrentStartInput() {
  StartInput in;
  in.environment = getEnvVar("karveno");
  const auto& all = CommandLineArgs();
  if (all.size() > 1) in.args.assign(all.begin() + 1, all.end());
  in.folders = CurrentStartFolders();
  return in;
}

OptionList BuildOptionString(AppState& app, const StartInput& in, bool& twoArgumentForm, std::string* argumentError) {
  CommandLineInput cl;
  cl.environment = in.environment;
  cl.args = in.args;
  cl.currentDir = in.folders.current.empty() ? "/" : in.folders.current;
  cl.newTempJobFile = [&] { return NewTempJobFileName(in.folders); };
  JoinedCommandLine joined = JoinCommandLine(cl);
  if (argumentError) *argumentError = joined.error;
  twoArgumentForm = joined.twoArgumentForm;
  NulTarget = joined.twoArgumentForm && joined.nulTarget;
  app.TempJobFile = joined.tempJobFile;
  OptionList text = joined.options;

  if (!text.Contains("/INI=")) {
    const std::string def = FindDefaultJobFile(in.folders);
    if (!def.empty()) {
      text.Add("/INI=" + def);
    } else if (argumentError && argumentError->empty() && JobRunAsked(text) && !text.Contains("/Q=")) {
      // The user's jobs were expected: an empty temporary job would run nothing and
      // report its missing folders instead.
      *argumentError = MissingDefaultJobFileReport(in.folders);
    } else {
      // A missing default job file is never made at start.
      text.Add("/INI=" + NewTempJobFileName(in.folders));
      app.TempJobFile = true;
    }
  }
  app.HtmlUrlValue = HtmlUrlArgument(in.args);
  return RemoveHtmlUrl(text, app.HtmlUrlValue);
}

void ReadProgramCfg(AppState& app, const std::string& cfgFile) {
  if (app.UpdateUrl.empty()) app.UpdateUrl = kBuiltInUpdateUrl;
  if (!FileExists(cfgFile)) return;
  IniFile ini(cfgFile);
  if (!ini.LoadStatus()) return;
  ReadProgramCfg(app, ini);
}

void ReadProgramCfg(AppState& app, const IniFile& ini) {
  if (app.UpdateUrl.empty()) app.UpdateUrl = kBuiltInUpdateUrl;
  app.UpdateUrl = ini.ReadString("karveno", "UpdateUrl", app.UpdateUrl);
  app.UpdatePublicKey = ini.ReadString("karveno", "UpdatePublicKey", app.UpdatePublicKey);
  app.CaFile = ini.ReadString("karveno", "CaFile", app.CaFile);
}

FormNewResult FormNew(AppState& app, const StartInput& in) {
  FormNewResult result;
  HourglassScope hourglass;
  JobSession& s = app.Session;
  try {
    MyDebugStep(1, "FormNew");
    s.RestoreActive = true;
    SaveDebugLog = false;
    SaveMeldeLog = false;
    app.TempJobFile = false;
    app.CmdLineText = CommandLineText();

    MyDebugStep(2, "Optionen");
    if (const auto defaults = DefaultJobFileCandidates(in.folders); !defaults.empty()) app.DefaultJobFile = defaults.front();
    std::string argumentError;
    app.Optionen = BuildOptionString(app, in, result.twoArgumentForm, &argumentError);
    DebugTrace("Optionen = " + OptionsForDisplay(app.Optionen));
    if (!argumentError.empty()) {
      // Nothing is made of an argument that has no place: no job file, no folder.
      FehlerOK(app, argumentError);
      result.endProgram = true;
      result.report = argumentError;
      app.ExitCode = 1;
      return result;
    }
    // Ignored as always, but a typo in a script must not pass unseen.
    for (const std::string& unknown : UnknownSwitches(app.Optionen))
      if (app.Notice) app.Notice(UnknownSwitchNotice(unknown));

    MyDebugStep(3, "Auftragsdatei");
    Status st = SettleJobFile(app, in.folders);
    if (st) st = RefuseUnreadableJobFile(app, in.folders);
    if (!st) {
      FehlerOK(app, st.text);
      result.endProgram = true;
      result.report = st.text;
      app.ExitCode = Code(ExitStatus::StartFailed);
      return result;
    }

    MyDebugStep(4, "Auftrag laden");
    LoadFirstJob(app);

    MyDebugStep(5, "UpdateUrl");
    ReadProgramCfg(app, LoadProgramSettings(".CFG"));
  } catch (const std::exception& e) {
    app.Log.dxMemoErr.Add(DateTimeStampText(Now()) + " .FormNew Step:" + std::to_string(LastDebugStep) + " Fehler " +
                          e.what());
  }
  return result;
}

}  // namespace kv
