#pragma once
// The commands of the file menu on the job file as a whole: open, save, save as, new
// and the time-stamped backup copy. Dialogs go through AppState::Dialogs(), questions
// and notes through the foundation's message boxes, errors through FehlerOK (all of
// them answer unseen in the silent mode).
#include <cstdint>
#include <string>

#include "jobs/state/AppState.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "platform/Status.h"

namespace kv {

// Files above this size are refused by the open command while JobFileSizeCheck is set.
inline constexpr std::int64_t kJobFileSizeLimit = 102400000;
// The filter of the open and save dialogs.
inline constexpr const char* kJobFileFilter =
    "KARVENO Konfiguration Neu|*.KVC|KARVENO Konfiguration Alt|*.INI|Alle Dateien (nicht empfohlen)|*.*";
// The question of Save and Save as when the job list is empty (two lines).
inline constexpr const char* kEmptyJobListQuestion =
    "Die Auftragsliste ist leer!\rSoll ein Standardauftrag angelegt werden?";

// "<job file's folder>/kvc.sik".
std::string BackupCopyFolder(const std::string& jobFile);
// The job file's name with its extension replaced by "_", FileStampText of t and ".KVC":
// jobs.kvc at 14:05:09.250 on 14.12.2026 gives "jobs_2026-12-14_14-05-09-250.KVC".
std::string BackupCopyName(const std::string& jobFile, TDateTime t);
// The name of a new job file: the temp folder, FileStampText of now and ".kvc" (the
// stamp moves on by a millisecond past a name that exists).
std::string NewJobFileName();
// The program's base name, " Auftrag = " and the job file.
std::string JobWindowCaption(const JobSession& s);

// "&Öffnen": the open dialog, then OpenJobFile.
Status A_OeffnenExecute(AppState& app);
// Checks the file (exists, readable, size, validity mark) and loads its first job.
// A failure before the load leaves the previous job file and the window as they were.
Status OpenJobFile(AppState& app, const std::string& path);
// Who asks for a save: the user's "Speichern" (menu, Ctrl+S, the question at exit) or
// one of the program's own saves (run, job list, scheduler, data and mail commands).
enum class SaveOrigin { Program, User };
// "&Speichern" (also Ctrl+S, and the save of the other commands): the empty-list
// question, the save, and on a failure outside a run the error and Save as. Returns the
// final save's status. The user's save of a temporary job file is Save as, since that
// file goes at exit. (A_SichernExecute(JobSession&) of jobs/jobfile/JobFile.h is the bare save.)
Status A_SichernExecute(AppState& app, SaveOrigin origin = SaveOrigin::Program);
// "Speichern &unter". For a temporary job file it proposes the default job file of the
// per-user program folder (its folder is made when missing), which the next start
// without a job file opens.
Status A_UnterExecute(AppState& app);
// Changes of the user that only a temporary job file holds: the exit would lose them.
bool ChangesOnlyInTempJobFile(const AppState& app);
// "&Neu": a new job file in the temp folder with "common" and no job.
Status A_NeuExecute(AppState& app);
// "Sicherheitskopie": a copy of the job file on disk into "kvc.sik"; silent while
// app.Unter2Tag is 1. Returns where the copy went (empty text on failure).
std::string Unter2Click(AppState& app);

// "Systemfehler:" + code + " " + the system's text of the status code.
std::string SysErrorText(const Status& st);
// An error of a file or list command: counted when a run is active, then FehlerOK.
bool ReportCommandError(AppState& app, const std::string& message);

}  // namespace kv
