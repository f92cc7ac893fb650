#include "jobs/jobfile/JobListCommands.h"

#include <cerrno>
#include <exception>

#include "foundation/CheckListHelpers.h"
#include "foundation/DateUtils.h"
#include "foundation/ListStorage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Trace.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/jobfile/JobFileCommands.h"
#include "jobs/jobfile/JobFileSync.h"
#include "jobs/jobfile/JobSections.h"
#include "jobs/options/JobVariables.h"
#include "jobs/options/OptionDefaults.h"
#include "jobs/state/RunLock.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool Selected(const CheckList& list) { return list.ItemIndex >= 0 && list.ItemIndex < list.Count(); }

std::string JobFile(JobSession& s) {
  if (s.JobFileName().empty())
    s.SetJobFileName(ChangeFileExt(s.ProgramPath.empty() ? ExecutablePath() : s.ProgramPath, ".kvc"));
  return s.JobFileName();
}

// The key the job list stores an item under, as the reader sees it (trimmed, any case).
std::string StoredKey(int position, const std::string& name) {
  std::string text = name;
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  std::string escaped;
  for (char c : text) escaped += c == '=' ? std::string(kIniEqualsEscape) : std::string(1, c);
  return AnsiLowerCase(Trim(std::to_string(position) + escaped));
}

// Lets `change` work on the job file as it is on disk (under its lock, with this
// session's waiting saves on it) together with a copy of the job list, and writes both at
// once. The session's list takes the copy only after the write. A job list that another
// program changed meanwhile is not overwritten: the list is loaded again, and the user
// gives the command once more.
template <typename F>
Status RewriteJobFile(AppState& app, const char* what, F change) {
  JobSession& s = app.Session;
  const std::string file = JobFile(s);
  Status st;
  CheckList list = s.JobList;
  try {
    st = RewriteJobFile(s, [&](IniFile& ini) {
      change(ini, list);
      IniSaveList(list, ini, "");
    });
  } catch (const std::exception& e) {
    st = Status::Error(EIO, e.what());
  }
  if (st.code == kJobListChangedElsewhere) {
    DebugTrace(std::string(what) + " " + st.text);
    ReportCommandError(app, st.text + "\r\nSie wird neu geladen; bitte wiederholen Sie den Befehl.");
    const int tag = s.JobListTag;
    s.JobListTag = 0;
    (void)RestoreForm(s);  // an unreadable file shows the defaults; the last error says why
    s.JobListTag = tag;
    return st;
  }
  if (!st) {
    DebugTrace(std::string(what) + " " + st.text);
    ReportCommandError(app, "Datei " + file + " konnte nicht gespeichert werden.\r\n" + SysErrorText(st));
    return st;
  }
  s.JobList = std::move(list);
  return st;
}

// The job list written at once (check marks, names), with nothing else changed.
Status WriteJobList(AppState& app, const char* what) {
  return RewriteJobFile(app, what, [](IniFile&, CheckList&) {});
}

// The selected job loaded as the current one after its number changed (move, delete).
void LoadSelected(AppState& app) {
  JobSession& s = app.Session;
  s.JobIndex = s.JobList.ItemIndex >= 0 ? s.JobList.ItemIndex : 0;
  s.JobSection = "job" + std::to_string(s.JobIndex);
  (void)RestoreForm(s);  // an unreadable job shows its defaults; the last error says why
  s.EditJobTag = s.JobList.ItemIndex;
}

Status AddFolder(AppState& app, const std::string& folder, const char* reason) {
  JobSession& s = app.Session;
  CheckListInsert(s.DirExcludeList, folder, true);
  FormChange(s);
  s.HasChanged = true;
  return SaveForm(s, reason);
}

Status MoveJob(AppState& app, int delta, const char* reason) {
  JobSession& s = app.Session;
  const int n = s.JobList.ItemIndex;
  const int to = n + delta;
  if (!Selected(s.JobList) || to < 0 || to >= s.JobList.Count()) return Status::Ok();
  if (s.HasChanged) (void)SaveForm(s, reason);  // reported by the save itself; the move goes on
  Status st = RewriteJobFile(app, reason, [&](IniFile& ini, CheckList& list) {
    SwapJobSections(ini, n, to);
    if (delta < 0) CheckListMoveUp(list);
    else CheckListMoveDown(list);
  });
  if (st) LoadSelected(app);
  return st;
}

}  // namespace

ListTarget ActiveListTarget(AppState& app) {
  const std::string page = app.Host().ActivePage();
  if (page == "Auftrag") return ListTarget::Jobs;
  if (page == "Filter") return ListTarget::Folders;
  return ListTarget::None;
}

int JobListKeyClash(const CheckList& list, int position, const std::string& name) {
  const std::string key = StoredKey(position, name);
  for (int i = 0; i < list.Count(); ++i)
    if (i != position && StoredKey(i, list.Items[static_cast<std::size_t>(i)].text) == key) return i;
  return -1;
}

Status JobListeClick(AppState& app) {
  JobSession& s = app.Session;
  if (s.HasChanged) (void)SaveForm(s, "A_JobListClick");  // reported by the save itself; switching the job goes on
  s.RestoreActive = true;
  if (!Selected(s.JobList) && s.JobList.Count() > 0) s.JobList.ItemIndex = 0;
  const int p = s.JobList.ItemIndex;
  if (p >= 0) s.EditJob = s.JobList.Items[static_cast<std::size_t>(p)].text;
  s.JobIndex = p >= 0 ? p : 0;
  s.JobSection = "job" + std::to_string(s.JobIndex);
  s.JobListTag = 1;
  Status st = RestoreForm(s);
  s.JobListTag = 0;
  if (app.Host().ActivePage() == "Auftrag") app.Host().FocusJobList();
  if (p >= 0 && p < s.JobList.Count()) s.JobList.ItemIndex = p;
  s.EditJobTag = s.JobList.ItemIndex;
  return st;
}

Status JobListEntryNewClick(AppState& app) {
  JobSession& s = app.Session;
  DisableControls(app);
  const bool wasEmpty = s.JobList.Count() == 0;
  if (wasEmpty) app.Host().ShowPage("Auftrag");
  Status st;
  switch (ActiveListTarget(app)) {
    case ListTarget::Jobs: {
      if (s.HasChanged) (void)SaveForm(s, "On A_JobListEntryNewClick 1");  // reported by the save itself
      s.JobList.ItemIndex = s.JobList.Count() - 1;
      s.EditJob = "Neu " + DateTimeStampText(Now());
      CheckListInsert(s.JobList, s.EditJob, true);
      s.JobList.ItemIndex = s.JobList.Count() - 1;
      s.JobIndex = s.JobList.ItemIndex;
      EditClear(s, false);
      OptionsClear(s, false);
      OptSetDefaultExecute(s, wasEmpty);
      FormChange(s);
      s.HasChanged = true;
      st = SaveForm(s, "On A_JobListEntryNewClick 2");
      s.EditJob = s.JobList.Items[static_cast<std::size_t>(s.JobList.ItemIndex)].text;
      break;
    }
    case ListTarget::Folders:
      // The root folder takes the place of the old program's "C:\".
      st = AddFolder(app, "/", "On A_JobListEntryNewClick 3");
      break;
    case ListTarget::None:
      break;
  }
  EnableControls(app);
  (void)JobListClick(app);  // an unreadable job shows its defaults; the last error says why
  Status last = SaveForm(s, "On A_JobListEntryNewClick 4");
  return st ? last : st;
}

Status AddJobCopy(AppState& app) {
  JobSession& s = app.Session;
  if (s.HasChanged) (void)SaveForm(s, "A_ListeAddExecute 1");  // reported by the save itself
  s.JobList.ItemIndex = s.JobList.Count() - 1;
  s.EditJob = Trim(s.EditJob + " " + DateTimeStampText(Now()));
  CheckListInsert(s.JobList, s.EditJob, true);
  s.JobIndex = s.JobList.ItemIndex;
  FormChange(s);
  s.HasChanged = true;
  // The window still holds the values of the job that was current: the new job's
  // section, folder list and SQL text are written as a copy of it.
  return SaveForm(s, "A_ListeAddExecute 2");
}

Status A_ListeAddExecute(AppState& app) {
  JobSession& s = app.Session;
  DisableControls(app);
  Status st;
  switch (ActiveListTarget(app)) {
    case ListTarget::Jobs:
      st = AddJobCopy(app);
      break;
    case ListTarget::Folders:
      st = AddFolder(app, app.EditExcludeDir, "A_ListeAddExecute 3");
      break;
    case ListTarget::None:
      break;
  }
  EnableControls(app);
  (void)JobListClick(app);  // an unreadable job shows its defaults; the last error says why
  Status last = SaveForm(s, "A_ListeAddExecute 4");
  return st ? last : st;
}

Status A_ListeDelExecute(AppState& app) {
  JobSession& s = app.Session;
  RunLockScope lock(app);
  switch (ActiveListTarget(app)) {
    case ListTarget::Jobs: {
      if (s.JobList.Count() == 0) return Status::Ok();
      // A file that does not take the save would not take the renumbering either.
      if (Status st = A_SichernExecute(app); !st) return st;
      if (!Selected(s.JobList)) return Status::Ok();
      const int n = s.JobList.ItemIndex;
      const int count = s.JobList.Count();
      s.JobIndex = n;
      // The state before the deletion; there is no question before a job is deleted.
      app.Unter2Tag = 1;
      Unter2Click(app);
      app.Unter2Tag = 0;
      Status st = RewriteJobFile(app, "A_ListeDelExecute", [&](IniFile& ini, CheckList& list) {
        DeleteJobSections(ini, n, count);
        CheckListDelete(list);
      });
      if (!st) return st;
      s.JobList.ItemIndex = s.JobList.Count() > 0 ? 0 : -1;
      LoadSelected(app);
      return JobListeClick(app);
    }
    case ListTarget::Folders:
      CheckListDelete(s.DirExcludeList);
      if (s.DirExcludeList.Count() == 0) {
        s.Opt("OptDirInclude").SetChecked(false);
        s.Opt("OptDirExclude").SetChecked(false);
      }
      FormChange(s);
      return Status::Ok();
    case ListTarget::None:
      return Status::Ok();
  }
  return Status::Ok();
}

Status A_ListeUpExecute(AppState& app) {
  RunLockScope lock(app);
  switch (ActiveListTarget(app)) {
    case ListTarget::Jobs:
      return MoveJob(app, -1, "A_ListeUpExecute");
    case ListTarget::Folders:
      CheckListMoveUp(app.Session.DirExcludeList);
      FormChange(app.Session);
      return Status::Ok();
    case ListTarget::None:
      break;
  }
  return Status::Ok();
}

Status A_ListeDownExecute(AppState& app) {
  RunLockScope lock(app);
  switch (ActiveListTarget(app)) {
    case ListTarget::Jobs:
      return MoveJob(app, +1, "A_ListeDownExecute");
    case ListTarget::Folders:
      CheckListMoveDown(app.Session.DirExcludeList);
      FormChange(app.Session);
      return Status::Ok();
    case ListTarget::None:
      break;
  }
  return Status::Ok();
}

Status A_ListeSaveExecute(AppState& app) {
  JobSession& s = app.Session;
  switch (ActiveListTarget(app)) {
    case ListTarget::Jobs: {
      if (Selected(s.JobList) && !Trim(s.EditJob).empty()) {
        if (int other = JobListKeyClash(s.JobList, s.JobList.ItemIndex, s.EditJob); other >= 0) {
          MsgWarning("Der Auftragsname " + s.EditJob + " kann nicht \xC3\xBC" "bernommen werden: Auftrag " +
                     std::to_string(other + 1) + " " + s.JobList.Items[static_cast<std::size_t>(other)].text +
                     " hat in der Auftragsliste denselben Eintrag.");
          return Status::Error(EINVAL, "Auftragsname nicht eindeutig");
        }
        CheckListSetSelected(s.JobList, s.EditJob);
      }
      if (Status st = WriteJobList(app, "A_ListeSaveExecute"); !st) return st;
      FormChange(s);
      return SaveForm(s, "A_ListeSaveExecute");
    }
    case ListTarget::Folders:
      CheckListSetSelected(s.DirExcludeList, app.EditExcludeDir);
      FormChange(s);
      return Status::Ok();
    case ListTarget::None:
      break;
  }
  return Status::Ok();
}

void A_ListeEditExecute(AppState& app, ClickedList sender) {
  JobSession& s = app.Session;
  if (sender == ClickedList::JobList) {
    if (!Selected(s.JobList)) return;
    const int p = s.JobList.ItemIndex;
    s.EditJob = s.JobList.Items[static_cast<std::size_t>(p)].text;
    s.JobIndex = p;
    s.JobSection = "job" + std::to_string(p);
    (void)RestoreForm(s);  // an unreadable job shows its defaults; the last error says why
    app.Host().FocusJobList();
    if (p < s.JobList.Count()) s.JobList.ItemIndex = p;
    return;
  }
  app.EditExcludeDir = CheckListGetSelected(s.DirExcludeList);
  FormChange(s);
}

Status JobListClickCheck(AppState& app) {
  JobSession& s = app.Session;
  if (s.JobList.ItemIndex != s.EditJobTag && s.EditJobTag >= 0 && s.EditJobTag < s.JobList.Count())
    s.JobList.ItemIndex = s.EditJobTag;
  return WriteJobList(app, "JobListClickCheck");
}

Status A_JobUpExecute(AppState& app) {
  JobSession& s = app.Session;
  if (!Selected(s.JobList) || s.JobList.ItemIndex == 0) return Status::Ok();
  DisableControls(app);
  (void)SaveForm(s, "A_JobUpExecute");  // reported by the save itself; the move goes on
  --s.JobList.ItemIndex;
  EnableControls(app);
  return JobListeClick(app);
}

Status A_JobDownExecute(AppState& app) {
  JobSession& s = app.Session;
  if (!Selected(s.JobList) || s.JobList.ItemIndex >= s.JobList.Count() - 1) return Status::Ok();
  DisableControls(app);
  (void)SaveForm(s, "A_JobDownExecute");  // reported by the save itself; the move goes on
  ++s.JobList.ItemIndex;
  EnableControls(app);
  return JobListeClick(app);
}

void AuftragsauswahlChange(AppState& app, int position) {
  JobSession& s = app.Session;
  if (s.FirstTime || app.AuftragsauswahlTag == 1) return;
  if (position == s.JobList.ItemIndex || position < 0 || position >= s.JobList.Count()) return;
  app.AuftragsauswahlTag = 1;
  s.JobList.ItemIndex = position;
  (void)JobListeClick(app);  // an unreadable job shows its defaults; the last error says why
  app.AuftragsauswahlTag = 0;
}

void A_SelectedExecute(AppState& app) {
  app.A_Selected.Tag = 1;
  if (app.StartRun) app.StartRun();
}

void EditJobChange(AppState& app) {
  JobSession& s = app.Session;
  app.Pages.SetText("Auftrag2", getkarvenovar(s.EditJob, s.RunStartTime, s).text + app.RunStatusSuffix);
  FormChange(s);
}

}  // namespace kv
