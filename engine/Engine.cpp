// The run of jobs: arming and running A_StartExecute, the run header and the end
// summary, the halt, quit and close-all actions.
#include "engine/Engine.h"

#include <cerrno>
#include <exception>
#include <new>

#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/Identity.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NetHelpers.h"
#include "foundation/StatusReporter.h"
#include "foundation/Stopwatch.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "jobs/state/ErrorLimits.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/state/StatusReport.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/options/JobVariables.h"
#include "jobs/cmdline/OptionString.h"
#include "jobs/state/RunLock.h"
#include "platform/EventPump.h"
#include "platform/Text.h"

namespace kv {

namespace {
const char* const kOutOfMemoryText = "Nicht genügend Arbeitsspeicher, Ausführung abgebrochen";
}  // namespace

namespace {

std::string DottedIp4(std::uint32_t a) {
  return std::to_string((a >> 24) & 255) + "." + std::to_string((a >> 16) & 255) + "." +
         std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
}

// The end lines of the log book: the duration, a halt, and why the run ended.
void AddRunEndLines(RunContext& run, StringList& all, int systemCommand) {
  const ErrorCounters& errors = run.Errors();
  MemoAdd(all, "|   Gesamt-Dauer : " + StopUhrDHMS(0));
  if (run.HaltRequested()) MemoAdd(all, "|   Ausführung wurde von Benutzer angehalten!");
  if (run.Flags().kvnBreak) {
    const LimitsReached reached = run.ReachedErrorLimits();
    if (systemCommand > 0) {
      static const char* const kCommands[] = {"", "Benutzer abmelden", "Windows neu starten",
                                              "Windows runterfahren"};
      if (systemCommand <= 3) MemoAdd(all, std::string("|   Systembefehl : ") + kCommands[systemCommand]);
    } else if (reached.job) {
      MemoAdd(all, "|   Ausführung wurde nach " + std::to_string(errors.ErrorCount) + " Fehler(n) abgebrochen!");
    } else if (reached.run) {
      MemoAdd(all, "|   Ausführung wurde nach " + std::to_string(errors.ErrorCountAll) + " Fehler(n) abgebrochen!");
    } else {
      MemoAdd(all, "|   Ausführung wurde mit " + std::to_string(errors.ErrorCountAll) + " Fehler(n) beendet!");
      if (errors.ErrorCount > 0) MemoAdd(all, "|   Datei Fehler : " + std::to_string(errors.ErrorCount));
      if (errors.ErrorHtml > 0) MemoAdd(all, "|   HTML  Fehler : " + std::to_string(errors.ErrorHtml));
      if (errors.ErrorSql > 0) MemoAdd(all, "|   Daten Fehler : " + std::to_string(errors.ErrorSql));
      if (errors.ErrorExtern > 0) MemoAdd(all, "|   Externe Fehler : " + std::to_string(errors.ErrorExtern));
    }
  }
  MemoAdd(all, "");
  MemoAdd(all, RunBanner());
}

// Whether the protocol is saved (else only built): a single-job run may leave it out.
bool ProtocolSaved(RunContext& run, bool single, long long processed) {
  bool save = run.Checked("SaveLog");
  if (save && single) {
    if (run.Checked("SaveLogSingleExclude"))
      save = false;
    else if (run.Checked("SaveLogSingle") && !run.Checked("OptExtern") && processed == 0)
      save = false;
  }
  return save;
}

// Whether the protocol mail goes out: the job's own rule (JMP), else the program's.
bool ProtocolMailWanted(RunContext& run, bool single, long long processed) {
  const long long errors = run.Errors().ErrorCountAll;
  bool mail;
  if (run.Checked("JMP") && run.Checked("JME1") && processed == 0)
    mail = false;
  else if (run.Checked("JMP"))
    mail = true;
  else if (!run.Checked("XMP"))
    mail = false;
  else if (!single)
    mail = run.Checked("XME2") ? errors > 0 : true;
  else if (run.Checked("XME0"))
    mail = false;
  else if (run.Checked("XME2"))
    mail = errors > 0;
  else if (run.Checked("XME1") && !run.Checked("OptExtern") && errors + processed <= 0)
    mail = false;
  else if (run.Checked("OptExtern") && run.Checked("OptHtmlDownload"))
    mail = run.Counted().CopyCount > 0;
  else
    mail = true;
  return mail;
}

// The outcome for the exit status and the line of a command-line run.
void ReportRunOutcome(RunContext& run, const RunState& state, const RunFileTotals& done,
                      const std::string& savedProtocol, bool mailFailed) {
  RunContext::RunSummary summary;
  RunFileTotals all = done;
  all.Add(run.Counted());
  summary.copied = all.copied;
  summary.skipped = all.skipped;
  summary.deleted = all.deleted;
  summary.dryRun = all.dryJobs > 0 && all.realJobs == 0;
  summary.errors = state.ErrorCountAll;
  summary.firstError = state.FirstError;
  summary.halted = state.HaltRequested() || state.JobHalted;
  summary.protocolFile = savedProtocol;
  summary.mailFailed = mailFailed;
  run.EndOfRun(summary);
}

// A test run's mark ("OptTest" tag 1: this run only; 2: kept) goes back after the run.
void EndTestRun(RunContext& run) {
  Option& test = run.O("OptTest");
  if (test.Tag() > 0) {
    if (test.Tag() == 2) {
      test.SetChecked(true);
    } else {
      test.SetChecked(false);
      run.Session().HasChanged = true;
      run.Session().SaveActionEnabled = true;
      (void)SaveForm(run.Session(), "SyncSuchen");  // a failed save is reported by the save itself
      run.Session().HasChanged = false;
      run.Session().SaveActionEnabled = false;
    }
    test.SetTag(0);
  }
}

}  // namespace

Engine::Engine(RunState& state, RunServices services)
    : RunContext(state, services) {
  // A pause between chunks ends on what ends the walk: halt, a broken job, a closed
  // release window.
  Copier1.StopQuery = [this] { return StopTest(false); };
  FileScan1.UseCopier(Copier1.ForWalk());
  // The stale temporary files a deleting pass's walk meets go as the clean-up before a
  // pass removes them: silently, a failure leaves the file.
  FileScan1.OnRemoveTemp = [this](const std::string& path) {
    return Write(copier::DeleteFile{path}, SilentFailure::Yes).ok();
  };
  FileScan1.OnChkDir = [this](const std::string& n, bool& c) { FileScan1ChkDir(n, c); };
  // The reasons start anew with each folder the walk enters; a failure of the event
  // itself, which the walk keeps and goes on, is the reason from then on.
  FileScan1.OnChDir = [this](const std::string& n, bool& c, bool& s) {
    writeFailure_.Clear();
    FileScan1ChDir(n, c, s);
  };
  FileScan1.OnWalkError = [this](const std::string& text) { writeFailure_.NoteEventFailure(text); };
  FileScan1.OnChDirBack = [this](const std::string& n) { FileScan1ChDirBack(n); };
  FileScan1.OnDoitFile = [this](const std::string& p, const FindRecord& d, bool& c) { FileScan1DoitFile(p, d, c); };
  FileScan1.OnSkipFile = [this](const std::string& p, const FindRecord& d, bool& c) { FileScan1SkipFile(p, d, c); };
  FileScan1.OnNotice = [this](const std::string& line) { MemoAdd(Log().dxMemoDir, line); };
  Copier1.OnCommitFailed = [this](const std::string& t, const CopyOutcome& failure, const CommitNote& n) {
    CommitFailed(t, failure, n);
  };
  FileScan1.OnPassedOver = [this](const std::string& p, PassedOver why, int err) { EntryPassedOver(p, why, err); };
  Copier1.OnReadFile = [this](std::int64_t l, std::int64_t n, bool& c) { FileScan1ReadFile(l, n, c); };
  Copier1.OnCopyFile = [this](std::int64_t l, std::int64_t n, std::int64_t s, bool& c) { FileScan1CopyFile(l, n, s, c); };
  Copier1.OnEndeFile = [this](std::int64_t l, std::int64_t n, std::int64_t s, bool& c) { FileScan1EndeFile(l, n, s, c); };
  FileScan2.OnChDir = [this](const std::string& n, bool& c, bool& s) { FileScan2ChDir(n, c, s); };
  FileScan2.OnNotice = [this](const std::string& line) { MemoAdd(Log().dxMemoDir, line); };
}

void Engine::ErrorEntry(const std::string& tag, const std::string& message) {
  MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " ." + tag + " " + message);
}

// ---- A_StartExecute ------------------------------------------------------------------

void Engine::A_StartExecute() {
  try {
    CursorHourglass();
    Session().RunActive = true;
    app_.kvnBreak = false;
    app_.BreakAll = false;
    app_.AllJobsHalted = false;
    app_.JobHalted = false;
    Session().RunStartTime = Now();
    app_.ErrorCountAll = 0;
    app_.FirstError.clear();
    MyDebugBlock("A_StartExecute begin " + DateTimeToStr(Session().RunStartTime));
    if (StatusReportOpen(Session(), DashEvent::RunStart)) MeldungStart();
    Services().SyncList->SyncListClear(*this);
    if (app_.A_Start.Tag == 0) {
      StartArm();
      return;
    }
    StartRunPhase();
  } catch (const std::bad_alloc&) {
    app_.SelectStartTag = 0;
    Session().RunActive = false;
    MemoAdd(Log().dxMemoErr, std::string("A_StartExecute : ") + kOutOfMemoryText);
    app_.A_Start.Tag = -1;
    app_.Host().SetTimer1(true, 100);
  } catch (const std::exception& e) {
    app_.SelectStartTag = 0;
    MemoAdd(Log().dxMemoErr, std::string("A_StartExecute : ") + e.what());
  }
}

void Engine::StartArm() {
  app_.A_Start.Tag = 1;
  app_.Commands().LockControls();
  ProcessMessages();
  if (Debug2) DebugTrace("Start HasChanged = " + BoolToJaNein(Session().HasChanged));
  if (Session().HasChanged) {
    if (Checked("SaveKonfig"))
      (void)app_.Commands().SaveJobFile();  // a failed save is reported by the save itself; the run goes on
    else if (Session().JobList.Count() == 0)
      (void)SaveForm(Session(), "A_StartExecute");  // a failed save is reported by the save itself; the run goes on
  }
  app_.Host().SetTimer1(true, 100);
}

void Engine::StartRunPhase() {
  if (app_.MailingMode) {
    Services().Mail->RunMassMailing(*this);
  } else {
    ProcessMessages();
    app_.Commands().LockControls();
    ProcessMessages();
    RunStartStamp = Now();
    // The foundation's run start: the date and week placeholders take it.
    ProgramStartTime = RunStartStamp;
    app_.A_Start.Tag = 0;
    StartUhr(0);
    Run(kv::PassMode::ClearLog);
    Run(kv::PassMode::ResetCounters);
    RunFiles = RunFileTotals{};  // the reset above added the counters of the run before
    Run(kv::PassMode::JobStart);
    if (SummeLog()) RunHeader();
    // Memory that ran out ends the run and the program: carrying on would only fail
    // again, and a command-line run would wait for a close that never comes.
    bool outOfMemory = false;
    try {
      RunJobs();
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
      app_.BreakAll = true;
      app_.Count(ErrorKind::RunOnly);
      MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " .A_Startexecute [001] " + kOutOfMemoryText);
    } catch (const std::exception& e) {
      MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " .A_Startexecute [001] " + e.what());
    }
    try {
      RunEnd();
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
      MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " .A_Startexecute [002] " + kOutOfMemoryText);
    } catch (const std::exception& e) {
      MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " .A_Startexecute [002] " + e.what());
    }
    // After "/stop" the window closes once the run is over, whatever ended it.
    if (outOfMemory || StopSwitchGiven()) {
      app_.A_Start.Tag = -1;
      app_.Host().SetTimer1(true, 100);
    }
    Services().Data->DisconnectAll(*this, DisconnectMode::WhenIdle);
  }
  // Closing steps (also after a mass mailing). The last job's limits go with the run.
  ForgetJobLimits(app_);
  MyDebugBlock("A_StartExecute end " + DateTimeToStr(Session().RunStartTime));
  MeldungFinal();
  PlaySound(app_, "final");
  Session().RunActive = false;
  app_.SelectStartTag = 0;
  if (SystemCommand >= 1 && SystemCommand <= 3) Services().System->SystemCommand(*this, SystemCommand);
}

void Engine::RunHeader() {
  StringList& all = Log().dxMemoAll;
  MemoAdd(all, RunBanner());
  MemoAdd(all, kCRLF + "+" + MinusLine() + kCRLF + "|  Hostname : " + getEnvVar("COMPUTERNAME") + kCRLF +
                   "|  Host-IP4 : " + DottedIp4(MyIP4Int()) + kCRLF + "|  Programm : " + GetExeFileName() +
                   kCRLF + "|  Auftrag  : " + Session().JobFileName() + kCRLF + "|  Logbuch  : " +
                   Expand(LogFolder));
  MemoAdd(all, "+" + MinusLine());
  if (Checked("XMP")) {
    MemoAdd(all, "|  Von Mail : " + Text("XMVA"));
    MemoAdd(all, "|   An Mail : " + Text("XMAA"));
    MemoAdd(all, "|   Cc Mail : " + Text("XMCA"));
    MemoAdd(all, "+" + MinusLine());
  }
  const Option& info = O("AuftragInfo");
  if (Checked("LogAuftraginfo") && info.Lines().Count() > 0) {
    MemoAdd(all, kCRLF + "+" + MinusLine() + kCRLF + "|  Auftragsbeschreibung" + kCRLF + "+" + MinusLine());
    for (const std::string& line : info.Lines()) MemoAdd(all, "|  " + Expand(line));
    MemoAdd(all, "+" + MinusLine() + kCRLF);
  }
  if (Checked("systemLog")) {
    Log().dxMemoSystem.Clear();
    Services().System->SystemInfo(*this, Log().dxMemoSystem);
    if (Log().dxMemoSystem.Count() > 0) {
      MemoAdd(all, kCRLF + "+" + MinusLine() + kCRLF + "|  Systeminformationen" + kCRLF + "+" + MinusLine());
      for (const std::string& line : Log().dxMemoSystem) MemoAdd(all, "|  " + line);
      MemoAdd(all, "+" + MinusLine() + kCRLF);
    }
  }
}

bool Engine::CallProgram(const ProgramLineOptions& row) {
  const ProgramLine line{Text(row.program), Text(row.params), Value(row.waitSeconds),
                         Checked(row.endAfterWait) ? AfterWait::EndProgram : AfterWait::KeepRunning,
                         Checked(row.wait) ? ProgramWait::Wait : ProgramWait::NoWait};
  return Services().Programs->RunProgram(*this, line);
}

bool Engine::RunJobProgram(const ProgramLineOptions& row, const char* trace) {
  const bool ok = CallProgram(row);
  if (!ok && trace) {
    DebugTrace(trace);
    app_.kvnBreak = true;
  }
  return ok;
}

// The runner expands the parameter text itself, member by member: expanded here, a
// file name with "&&" or "%" in it would be read again as a chain or a placeholder.
void Engine::FileProgram(bool before) {
  const bool ok = CallProgram(before ? kProgramBeforeFile : kProgramAfterFile);
  if (ok)
    Services().Programs->JoinProgramProtocol(*this, Expand(Text(before ? "APVDPL" : "APNDPL")));
  else if (Checked("APF"))
    app_.kvnBreak = true;
}

void Engine::GlobalProgram(bool before, const char* traceOnFail) {
  const bool ok = CallProgram(before ? kProgramBeforeRun : kProgramAfterRun);
  if (!ok && Checked("XPF")) {
    DebugTrace(traceOnFail);
    app_.kvnBreak = true;
    // The next job start clears the job's break mark: the remaining jobs of the run are
    // stopped by the mark of the whole run.
    if (before) {
      app_.BreakAll = true;
      MemoAdd(Log().dxMemoAll, "| " + FileStampText(Now()) + " : " +
                                   " Opt.[x] Bei Fehler alle Aufträge abbrechen, kein Auftrag wird ausgeführt");
    }
  }
}

void Engine::RunJobs() {
  JobSession& s = Session();
  StringList& all = Log().dxMemoAll;
  if (Debug1) DebugTrace("Try jobcount " + std::to_string(s.JobList.Count()));
  if (s.JobList.Count() == 0) {
    Run(kv::PassMode::ResetCounters);
    Run(kv::PassMode::JobStart);
    Services().Web->CheckSelfUpdate(*this);
    JobStart();
    return;
  }
  if (app_.A_Selected.Tag == 1) {
    MemoAdd(all, "|  StartTyp : Einzelauftrag");
    Services().Web->CheckSelfUpdate(*this);
    if (Checked("XPAllways")) {
      if (Checked("XPV")) GlobalProgram(true, "kvnBreak-7.1");
      Services().Programs->JoinProgramProtocol(*this, Expand(Text("XPLV")));
    }
    JobStart();
    if (Checked("XPAllways") && Checked("XPN")) GlobalProgram(false, "kvnBreak-8.1");
    return;
  }
  MemoAdd(all, "|  StartTyp : Alle Aufträge");
  if (Checked("XPV")) GlobalProgram(true, "kvnBreak-7");
  Services().Programs->JoinProgramProtocol(*this, Expand(Text("XPLV")));
  {
    // Each job saves the job file as it starts and ends, and with many jobs the file is
    // long: the saves are paced, and what waits is written before the program after the
    // jobs runs.
    const PacedJobFileSaves pacedSaves(s);
    for (int i = 0; i < s.JobList.Count(); ++i) {
      if (app_.HaltRequested()) break;
      if (!s.JobList.Checked(i)) continue;
      Run(kv::PassMode::ResetCounters);
      s.JobList.ItemIndex = i;
      s.EditJob = s.JobList.Items[static_cast<std::size_t>(i)].text;
      s.JobIndex = s.JobList.ItemIndex;
      s.JobSection = "job" + std::to_string(s.JobIndex);
      if (s.JobList.Count() > 1) {
        // The list in memory is the one being walked: the load must not read it anew.
        const int tag = s.JobListTag;
        s.JobListTag = 1;
        (void)RestoreForm(s);  // an unreadable job shows its defaults; the last error says why; the pass goes on
        s.JobListTag = tag;
      }
      Run(kv::PassMode::JobStart);
      if (O("AXX").State() == CheckState::Unchecked) JobStart();
    }
  }
  if (Checked("XPN")) GlobalProgram(false, "kvnBreak-8");
  Services().Programs->JoinProgramProtocol(*this, Expand(Text("XPLN")));
}

void Engine::RunEnd() {
  CursorDefault();
  if (!app_.Host().TrayAnimating()) app_.Commands().UnlockControls();
  Anzeige("A_StartExecute");
  if (CheckedOrGrayed("OptProtFind")) {
    Services().Programs->FindProgramProtocolErrors(*this, Expand(Text("XPLV")));
    Services().Programs->FindProgramProtocolErrors(*this, Expand(Text("XPLN")));
  }
  if (SummeLog()) AddRunEndLines(*this, Log().dxMemoAll, SystemCommand);

  // The protocol: build only, or save.
  const bool single = app_.A_Selected.Tag == 1;
  const long long processed = ProcessedFiles(Files);
  std::string savedProtocol;
  if (ProtocolSaved(*this, single, processed)) {
    Services().Protocol->SaveProtocol(*this);
    savedProtocol = Services().Protocol->SavedProtocolFile();
  } else {
    Services().Protocol->BuildProtocol(*this, ProtocolKind::JobDescription);
    Services().Protocol->BuildProtocol(*this, ProtocolKind::Full);
  }

  // The protocol mail.
  // A protocol mail that could not be sent ends the run as one with errors: the
  // protocol was the run's report, and nobody got it.
  bool mailFailed = false;
  if (ProtocolMailWanted(*this, single, processed)) {
    Services().Mail->SendProtocolMail(*this);
    mailFailed = Services().Mail->ProtocolMailFailed();
  }

  ReportRunOutcome(*this, app_, RunFiles, savedProtocol, mailFailed);

  StopUhr(0);
  StopUhr(1);
  StopUhr(2);

  EndTestRun(*this);
}

// ---- halt, quit, close all -----------------------------------------------------------

void Engine::A_HaltExecute() {
  try {
    if (Debug1) DebugTrace("Halt-1");
    app_.AutomatikActive = false;
    if (Debug1) DebugTrace("Halt-2");
    if (OnStopMonitors) OnStopMonitors();
    if (Debug1) DebugTrace("Halt-3");
    Services().Data->DisconnectAll(*this, DisconnectMode::WhenIdle);
    if (Debug1) DebugTrace("Halt-4");
    MeldungFinal();
    if (Debug1) DebugTrace("Halt-5");
    app_.A_Halt.Tag = 1;
    if (Debug1) DebugTrace("Halt-6");
    app_.Host().SetTimer2(false, 1000);
    if (Debug1) DebugTrace("Halt-7");
    app_.Commands().UnlockControls();
    if (Debug1) DebugTrace("Halt-8");
    app_.Host().SetTrayAnimating(false);
    if (Debug1) DebugTrace("Halt-9");
    JobSession& s = Session();
    if (s.JobList.Count() > 0) {
      const int i = s.JobList.ItemIndex;
      if (i >= 0 && i < s.JobList.Count()) s.EditJob = s.JobList.Items[static_cast<std::size_t>(i)].text;
      RunStatus(kv::PassMode::DeleteTargets);
    }
    if (Debug1) DebugTrace("Halt-10");
    // The halt forgets the change mark of a run, not the user's: while "Speichern" still
    // shows unsaved changes they stay marked, so the next save or the closing writes them.
    if (!s.SaveActionEnabled) s.HasChanged = false;
    if (OnClearPlan) OnClearPlan();
    if (Debug1) DebugTrace("Halt-11");
  } catch (const std::exception& e) {
    app_.A_Halt.Tag = 1;
    ErrorEntry("A_HaltExecute", e.what());
  }
}

void Engine::A_BeendenExecute() {
  DebugTraceAlways("### A_Beenden " + OptionsForDisplay(app_.Optionen));
  Services().Data->DisconnectAll(*this, DisconnectMode::EvenWhileQuerying);
  MemoAdd(Log().dxMemoSql, "DataBaseDisconnectAll Ende");
  app_.Host().CloseMainWindow();
}

void Engine::A_CloseAllExecute() {
  const std::string title = "KAR.VENO beenden";
  Session().SetWindowCaption(title);
  ProcessMessages();
  Services().System->CloseOtherCopies(*this, [&](int count) {
    Session().SetWindowCaption(title + " beenden senden " + std::to_string(count) + " bitte warten ...");
    ProcessMessages();
  });
  app_.Host().CloseMainWindow();
}

void Engine::A_SelectedExecute() {
  app_.A_Selected.Tag = 1;
  A_StartExecute();
}

void Engine::Timer1Timer() {
  app_.Host().SetTimer1(false, 100);
  if (app_.A_Start.Tag == 1) A_StartExecute();
  app_.A_Selected.Tag = 0;
  if (app_.A_Start.Tag == -1) app_.Host().CloseMainWindow();
}

}  // namespace kv
