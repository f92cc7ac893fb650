// The folder monitors of the automatic mode: their plan rows, their starts in the due
// check, their events and log lines.
#include <algorithm>
#include <cerrno>
#include <exception>

#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/Trace.h"
#include "foundation/Waits.h"
#include "jobs/auto/AutoMode.h"
#include "jobs/auto/MonitorOptionRules.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/options/JobVariables.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/Text.h"

namespace kv {
namespace {

std::string Stamp(TDateTime now) { return DateTimeStampText(now); }

std::string AwaitingFolderText(const TFolderMon& m) {
  return "Monitor " + std::to_string(m.Index) + " wartet auf den Ordner " + m.Folder() +
         " (nicht vorhanden oder nicht eingeh\xC3\xA4ngt); er wird \xC3\xBC" "berwacht, sobald es ihn gibt";
}


}  // namespace

std::string AutoMode::Expand(const std::string& text) {
  if (hooks_.expand) return hooks_.expand(text);
  // An unreachable share expands to nothing, which the monitor reports as a missing folder.
  return getkarvenovar(text, Clock(), app_.Session).text;
}

bool AutoMode::MonitorProtocol() { return M().Checked("optFolderMonLog"); }

void AutoMode::MonitorLog(const std::string& text, bool protocol) {
  DebugTrace(text);
  dxMemoMonitorTest.Add(text);
  if (protocol) app_.Log.dxMemoMonitor.Add(text);
}

void AutoMode::MonitorError(const std::string& text, bool protocol) {
  MonitorLog("Fehler: " + text, protocol);
  app_.Count(ErrorKind::File);
  FehlerOK(app_, text);
}

std::string AutoMode::WaitingText() const {
  std::string text = "Automatik wartet auf: ";
  for (int k = 0; k < TimeView.Count(); ++k) {
    const PlanRow& row = TimeView.Row(k);
    if (k > 0) text += "; ";
    if (!row.IsMonitor()) {
      text += row.Nr == "0" ? std::string("alle Auftr\xC3\xA4ge") : "Auftrag " + row.Nr + " \"" + row.Auftrag + "\"";
      text += " am " + row.Tag + " " + row.Datum + " um " + row.Zeit;
      continue;
    }
    const TFolderMon* mon = nullptr;
    for (const auto& m : FolderMons)
      if (m->Job >= 0 && m->PlanEntry == row.Id) mon = m.get();
    if (!mon) {
      text += "Auftrag " + row.Nr + " " + row.Auftrag;
      if (!row.Idle.empty()) text += " " + row.Idle;
      continue;
    }
    // The row reads "name (folder/mask)"; the line names the folder first.
    const std::string shown = IncludeTrailingPathDelimiter(mon->Folder()) + mon->Mask;
    std::string name = row.Auftrag;
    const std::string suffix = " (" + shown + ")";
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      name.erase(name.size() - suffix.size());
    text += "\xC3\x84nderungen in " + shown + " (Auftrag " + row.Nr + " \"" + name + "\"";
    text += mon->AwaitingFolder ? std::string(", sobald es den Ordner gibt)") : std::string(")");
    if (!row.Idle.empty()) text += " " + row.Idle;
  }
  return text;
}

void AutoMode::AddMonitorRow(int i) {
  if (app_.HaltRequested() || !JobActive(i)) return;
  OptionModel& m = M();
  if (TimeView.Empty()) app_.Log.dxMemoMonitor.Clear();
  const std::string folder = Expand(m.Text("SuchPfad"));
  const std::string mask = Expand(m.Text("SuchDatei"));
  const std::string shown = IncludeTrailingPathDelimiter(folder) + mask;

  PlanRow row;
  row.Datum = "Ordner";
  row.Zeit = "Monitor";
  row.Tag = "--";
  row.Nr = std::to_string(i + 1);
  row.Auftrag = app_.Session.EditJob + " (" + shown + ")";
  row.Flag = "0";
  if (const MonitorIdle why = MonitorIdleReason(m); why != MonitorIdle::None) row.Idle = "inaktiv: " + MonitorIdleText(why);
  // Once per entry into the mode the first job whose folder already holds a matching
  // file is started as if an event had come.
  if (m.Checked("optFolderMon3") && AutomatikState == 1 && HasFileMatching(WatchedPlace(folder), mask)) {
    row.Flag = "2";
    AutomatikState = 2;
    MonitorLog(Stamp(Clock()) + " Monitor - " + shown + " - Datei(en) gefunden", MonitorProtocol());
  }
  const int id = TimeView.Add(std::move(row));
  FolderMonStart(i, id);
  Save();
}

void AutoMode::FolderMonStart(int job, int planEntry) {
  // A monitor of this row that watches, or waits for its folder, is there already. One
  // that was refused before (nothing to watch) is free again: the user may have mended
  // the cause since, and a second "starten" must take the options as they are now.
  for (auto& m : FolderMons)
    if (m->Job == job && m->PlanEntry == planEntry && (m->IsActive() || m->AwaitingFolder)) return;
  TFolderMon* mon = nullptr;
  for (auto& m : FolderMons) {
    // A monitor waiting for its folder keeps its slot.
    if (m->IsActive() || m->AwaitingFolder) continue;
    if (m->Job == job && m->PlanEntry == planEntry) m->Job = -1;
    if (!mon) mon = m.get();
  }
  if (!mon) {  // all 100 busy: the job keeps its row but gets no monitor
    MonitorLog(Stamp(Clock()) + " Monitor nicht gestartet: alle " + std::to_string(kMonitorCount) +
                   " Monitore sind belegt",
               MonitorProtocol());
    return;
  }
  OptionModel& opts = M();
  mon->Job = job;
  mon->PlanEntry = planEntry;
  mon->SetFolder(Expand(opts.Text("SuchPfad")));
  mon->Mask = Expand(opts.Text("SuchDatei"));
  mon->DoNew = opts.Checked("OptFolderMonDoNew");
  mon->DoChanged = opts.Checked("OptFolderMonDoChanged");
  mon->DoDeleted = opts.Checked("OptFolderMonDoDeleted");
  const TFolderChangeKinds filter = MonitorChangeKinds(opts);
  mon->SetFilter(filter);
  mon->SetWatchSubtree(opts.Checked("optFolderMon2"));
  // A monitor that cannot start its job says why, where its starts and events show.
  const MonitorIdle why = MonitorIdleReason(opts);
  const auto sayIdle = [&](const char* state) {
    MonitorLog(Stamp(Clock()) + " Monitor " + std::to_string(mon->Index) + state + MonitorIdleText(why) + " (" +
                   MonitorIdleRemedy(why) + ")",
               MonitorProtocol());
  };
  if (filter == 0) {  // nothing to watch: the monitor stays off
    sayIdle(" nicht gestartet: ");
    return;
  }
  if (!MonitorLogin(*mon)) return;
  const bool held = mon->HoldsWatch();
  Status st = mon->Start();
  if (st && why == MonitorIdle::NoStartEvent) sayIdle(" startet den Auftrag nie: ");
  const std::pair<int, std::string> key{job, mon->Folder()};
  const bool awaitedBefore =
      std::find(awaitedBeforeRebuild_.begin(), awaitedBeforeRebuild_.end(), key) != awaitedBeforeRebuild_.end();
  if (st) {
    // Its folder came back during the run before this rebuild: the due check's rearm
    // never saw it, so its files would go unseen.
    if (awaitedBefore)
      WatchesAgain(*mon);
    else if (held && !mon->ResumedHeldWatch())
      LookIntoFolder(*mon);  // its held watch lost the folder during the run (replaced, or gone and back)
    return;
  }
  MonitorError(st.text, MonitorProtocol());
  // A folder that is not there yet (a disk not plugged in, a share not mounted) is
  // watched once it appears.
  if (st.code == ENOENT) {
    mon->AwaitingFolder = true;
    if (!awaitedBefore) Notice(AwaitingFolderText(*mon));
  }
}

void AutoMode::FolderMonStop(int job) {
  for (auto& m : FolderMons) {
    if (m->Job != job) continue;
    m->Stop();
    m->Job = -1;
    m->AwaitingFolder = false;
    return;
  }
}

void AutoMode::FolderMonTestButtonsClick(int button) {
  switch (button) {
    case 0: FolderMonStart(app_.Session.JobIndex, 0); break;
    case 1: FolderMonStop(app_.Session.JobIndex); break;
    case 2: dxMemoMonitorTest.Clear(); break;
    default: break;
  }
}

bool AutoMode::IsJobFileEvent(const std::string& path) const {
  const std::string& jobFile = app_.Session.JobFileName();
  if (jobFile.empty()) return false;
  if (AnsiSameText(path, jobFile)) return true;
  // Saving writes a temporary file beside the job file and renames it over it; those
  // names are part of the save as well.
  const std::string tmpPrefix = "." + ExtractFileName(jobFile) + ".kvtmp-";
  const std::string name = ExtractFileName(path);
  return AnsiSameText(ExtractFileDir(path), ExtractFileDir(jobFile)) && name.size() > tmpPrefix.size() &&
         AnsiSameText(name.substr(0, tmpPrefix.size()), tmpPrefix);
}

void AutoMode::FolderMonChange(TFolderMon& m, const TFolderItemInfo& item) {
  try {
    const TDateTime now = Clock();
    const std::string full = item.FileName.empty() ? m.Folder() : JoinPath(m.Folder(), item.FileName);
    LastEventTime = DateTimeToStr(now);
    LastEventFile = full;
    // Saving the job file never starts a job.
    if (IsJobFileEvent(item.FileName.empty() ? m.WatchedFolder() : JoinPath(m.WatchedFolder(), item.FileName))) return;

    const std::string line = Stamp(now) + " Monitor " + std::to_string(m.Index) + " Ereignis: " + full +
                             " - " + std::string(FolderActionText[item.Action]);
    DebugTrace(line);
    while (dxMemoMonitorTest.Count() > 100) dxMemoMonitorTest.Delete(1);
    DebugTrace(Stamp(now) + " Monitor " + std::to_string(m.Index) + " TimeList: " + std::to_string(m.PlanEntry));

    const TFolderAction a = item.Action;
    // Lost events may hide any change, so they start the job whatever the filter asks.
    const bool match = (m.DoChanged && (a == faModified || a == faRenamedOld || a == faRenamedNew)) ||
                       (m.DoDeleted && a == faRemoved) || (m.DoNew && a == faAdded) ||
                       (a == faLost && (m.DoNew || m.DoChanged || m.DoDeleted));
    const bool protocol = MonitorProtocol();
    if (match) {
      MonitorLog(line + " - Start OK" + (M().Checked("optFolderMonStartAll") ? " : Alle Auftr\xC3\xA4ge" : ""),
                 protocol);
      if (!TimeView.Empty())
        if (PlanRow* row = TimeView.FindById(m.PlanEntry)) row->Flag = "1";
      MarkPending();
    } else {
      MonitorLog(line + " - gefiltert", protocol);
    }
  } catch (const std::exception& e) {
    MonitorError(e.what(), MonitorProtocol());
  }
}

void AutoMode::FolderMonActivated(TFolderMon& m) {
  if (m.Index == 0) dxMemoMonitorTest.Clear();
  MonitorLog(Stamp(Clock()) + " Monitor " + std::to_string(m.Index) + " eingeschaltet", MonitorProtocol());
}

void AutoMode::FolderMonDeactivated(TFolderMon& m) {
  MonitorLog(Stamp(Clock()) + " Monitor " + std::to_string(m.Index) + " ausgeschaltet", MonitorProtocol());
}

void AutoMode::FolderMonError(TFolderMon& m, const Status& st) {
  // The monitor stops itself after this; its row stays. A folder that went away is
  // watched again from the due check once it is back.
  MonitorError("Monitor " + std::to_string(m.Index) + " " + m.Folder() + " : " + st.text, MonitorProtocol());
  if (st.code == ENOENT && !m.AwaitingFolder) {
    m.AwaitingFolder = true;
    Notice(AwaitingFolderText(m));
  }
}

void AutoMode::MarkPending() {
  if (firstPendingTick_ < 0) firstPendingTick_ = ticks_;
  // Each event gives a busy folder one more tick to settle, but only within the bound:
  // after it the due check comes at the next tick, whatever arrives meanwhile.
  PlanCountdown = ticks_ - firstPendingTick_ < kMaxSettleTicks ? 1 : 0;
}

void AutoMode::RearmMonitors() {
  for (auto& mon : FolderMons) {
    TFolderMon& m = *mon;
    if (m.Job < 0) continue;
    if (m.IsActive() && !m.StillWatchesFolder() && DirectoryExists(m.WatchedFolder())) {
      // Reported like a folder that went away, and watched again below.
      FolderMonError(m, Status::Error(ENOENT, "Der überwachte Ordner wurde ersetzt oder neu eingehängt"));
      m.Stop();
    }
    if (m.AwaitingFolder && !m.IsActive() && Rearm(m)) WatchesAgain(m);
  }
}

void AutoMode::WatchesAgain(TFolderMon& m) {
  const bool protocol = MonitorProtocol();
  MonitorLog(Stamp(Clock()) + " Monitor " + std::to_string(m.Index) + " überwacht wieder: " + m.Folder(), protocol);
  Notice("Monitor " + std::to_string(m.Index) + " \xC3\xBC" "berwacht wieder den Ordner " + m.Folder());
  LookIntoFolder(m);
}

void AutoMode::LookIntoFolder(TFolderMon& m) {
  const bool protocol = MonitorProtocol();
  // What changed while nothing watched is unknown: the folder is looked at as on
  // entering the mode, and a matching file starts the job.
  PlanRow* row = TimeView.FindById(m.PlanEntry);
  if (row && row->Flag == "0" && HasFileMatching(m.WatchedFolder(), m.Mask)) {
    row->Flag = "2";
    MonitorLog(Stamp(Clock()) + " Monitor - " + IncludeTrailingPathDelimiter(m.Folder()) + m.Mask +
                   " - Datei(en) gefunden",
               protocol);
  }
}

bool AutoMode::MonitorLogin(TFolderMon& m) {
  if (!hooks_.sourceLogin || !IsNetworkPath(Trim(m.Folder()))) return true;
  const Status st = hooks_.sourceLogin();
  if (st.ok()) {
    loginRefusals_.erase(m.Job);
    return true;
  }
  m.AwaitingFolder = true;
  if (st.code == ECANCELED) return false;  // broken off by the halt: nothing to report
  const auto [it, first] = loginRefusals_.try_emplace(m.Job, st.text);
  if (!first && it->second == st.text) return false;  // said already
  it->second = st.text;
  const std::string text = "Monitor " + std::to_string(m.Index) + " " + m.Folder() + " : " + st.text +
                           "; die Anmeldung wird bei jeder Planpr\xC3\xBC" "fung wiederholt";
  if (first)
    MonitorError(text, MonitorProtocol());
  else
    MonitorLog(Stamp(Clock()) + " " + text, MonitorProtocol());
  Notice(text);
  return false;
}

bool AutoMode::Rearm(TFolderMon& m) {
  if (loginRefusals_.count(m.Job) > 0) {
    // The login is its job's: that job is loaded for it, and the one loaded before again.
    const int loaded = app_.Session.JobIndex;
    const bool loggedIn = SelectJob(m.Job) && MonitorLogin(m);
    if (loaded != m.Job) (void)SelectJob(loaded);  // a job that cannot be loaded is traced there
    if (!loggedIn) return false;
  }
  if (!DirectoryExists(m.WatchedFolder())) return false;
  Status st = m.Start();
  if (st) {
    m.AwaitingFolder = false;
    return true;
  }
  // Gone again in the meantime: the next due check tries again. Any other reason is
  // reported once, and the monitor stays off.
  if (st.code != ENOENT) {
    m.AwaitingFolder = false;
    FolderMonError(m, st);
  }
  return false;
}

void AutoMode::MonitorPass(TDateTime today, TDateTime nowTime, bool& started) {
  // By index: a halt during a run clears the list, and the pass then ends.
  for (int k = 0; k < TimeView.Count() && !Halted(); ++k) {
    DebugTrace("Planungsliste - Monitor " + std::to_string(k) + " - Check ");
    if (!TimeView.Row(k).IsMonitor()) continue;
    DebugTrace("Planungsliste - Monitor " + std::to_string(k) + " - Status " + TimeView.Row(k).Flag);
    const std::string flag = TimeView.Row(k).Flag;
    if (flag == "0") continue;
    const std::string jobText = TimeView.Row(k).Auftrag;
    const std::string nr = TimeView.Row(k).Nr;
    const std::string entry = " Planungsliste-Eintrag " + std::to_string(k);
    if (flag == "2")
      MonitorLog(Stamp(Clock()) + entry + ":" + jobText + " beim Start wurde eine Datei gefunden", MonitorProtocol());
    MonitorLog(Stamp(Clock()) + entry + " gestartet: " + jobText, MonitorProtocol());
    TimeView.Row(k).Flag = "0";
    Save();

    int job = -1;
    try {
      job = std::stoi(nr) - 1;
    } catch (const std::exception&) {
      continue;
    }
    SelectJob(job);
    OptionModel& m = M();
    m.SetDate("JobNextDate", today);
    m.SetDate("JobLastDate", today);
    m.SetTime("JobNextTime", nowTime);
    m.SetTime("JobLastTime", nowTime);
    // Recorded before the run, so a crash during it still finds the start.
    Save();
    app_.A_Selected.Tag = m.Checked("optFolderMonStartAll") ? 0 : 1;
    app_.A_Start.Tag = 1;
    StatusReport(DashEvent::RunStart, true);
    const long long waitSec = m.Value("OptFolderMonWait");
    if (waitSec > 0) {
      MonitorLog(Stamp(Clock()) + entry + " Monitoring-Wartezeit: " + std::to_string(waitSec) + " Sekunden ...",
                 MonitorProtocol());
      if (hooks_.wait)
        hooks_.wait(static_cast<int>(waitSec * 1000));
      else
        WaitTicks(waitSec * 1000);
      MonitorLog(Stamp(Clock()) + entry + " Monitoring-Wartezeit abgelaufen", MonitorProtocol());
      if (Halted()) break;
    }
    if (app_.StartRun) app_.StartRun();
    StatusReport(DashEvent::AutoStart, true);
    started = true;
  }
}

}  // namespace kv
