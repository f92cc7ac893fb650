#pragma once
// The commands of the job list ("Auftrag" page) and the folder list ("Filter" page):
// one set of list actions serves both, by the page shown (WindowHost::ActivePage);
// on any other page they do nothing. Jobs are selected by click, by the previous/next
// buttons and by the toolbar selector; the single start runs the selected job.
//
// A job's data are the sections "job" + N, "DirExcludeList" + N and "sqlStatement" + N
// of the job file. Deleting and moving renumber them in memory together with the job
// list and write the file once, so the file is never left half-renumbered; a failed
// write leaves the file and the list as they were.
#include <string>

#include "jobs/state/AppState.h"
#include "platform/Status.h"

namespace kv {

enum class ListTarget { Jobs, Folders, None };
// The list the list actions work on: the job list on "Auftrag", the folder list on
// "Filter".
ListTarget ActiveListTarget(AppState& app);

// Makes the selected item of the job list the current job: saves the old one first
// when it changed (under its old number), then loads the new one.
Status JobListeClick(AppState& app);
// The list's click handler.
inline Status JobListClick(AppState& app) { return JobListeClick(app); }

// "Neu": a new job "Neu " + time stamp at the end with the defaults (forced when the
// list was empty), or the folder "/" after the selected folder.
Status JobListEntryNewClick(AppState& app);
// "kopieren": a copy of the current job at the end, named after it with a time stamp,
// or EditExcludeDir's folder after the selected folder.
Status A_ListeAddExecute(AppState& app);
// The job part of A_ListeAddExecute whatever page is shown (Save's "Standardauftrag").
Status AddJobCopy(AppState& app);
// "löschen": the selected job (after a save and a silent backup copy; no question) or
// the selected folder.
Status A_ListeDelExecute(AppState& app);
// "nach oben" / "nach unten": the selected job or folder one place; nothing at the ends.
Status A_ListeUpExecute(AppState& app);
Status A_ListeDownExecute(AppState& app);
// "Übernehmen" (also Enter in EditJob): the selected job takes EditJob's text as its
// name (a blank text leaves the name), then the job file is saved; or the selected
// folder takes EditExcludeDir's text. A name that the job list would store under the
// same key as another job's (see JobListKeyClash) is refused with a warning.
Status A_ListeSaveExecute(AppState& app);
// Double click on a list.
enum class ClickedList { JobList, DirExcludeList };
void A_ListeEditExecute(AppState& app, ClickedList sender);
// A check mark clicked: the selection goes back to the current job; the job list is
// written at once.
Status JobListClickCheck(AppState& app);
// The previous and the next job.
Status A_JobUpExecute(AppState& app);
Status A_JobDownExecute(AppState& app);
// The toolbar job selector chose a position.
void AuftragsauswahlChange(AppState& app, int position);
// The single start: only the current job runs (A_Selected's Tag 1, then A_StartExecute
// through AppState::StartRun).
void A_SelectedExecute(AppState& app);
// After the run-status display changed its suffix: the menu's job-name item shows the
// expanded EditJob and the suffix ("Auftrag2" of AppState::Pages).
void EditJobChange(AppState& app);

// The position of another job whose stored job-list key (position + name, compared
// without regard to case) would equal that of job `position` named `name`: such a
// list loses a job when it is read again. -1 when there is none.
int JobListKeyClash(const CheckList& list, int position, const std::string& name);

}  // namespace kv
