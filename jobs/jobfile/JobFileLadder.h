#pragma once
// Choosing the job file at start: the default job file, the temporary job file, and
// the ladder of folders a job file named without a folder is looked for and made in.
#include <string>
#include <vector>

#include "jobs/options/JobFilePlace.h"
#include "platform/FileIo.h"
#include "platform/Status.h"

namespace kv {

struct AppState;

// The folders of the start, each with a trailing "/".
struct StartFolders {
  std::string current;  // the current folder
  std::string program;  // the program's folder
  std::string temp;     // the per-user private temporary folder (0700); empty when it cannot be made
  std::string appData;  // the per-user program folder
  // The per-user program folders of earlier versions, in the order they are looked in
  // after appData for the default job file.
  std::vector<std::string> earlierAppData;
  std::string programBaseName = "karveno";
};
// The folders of this process.
StartFolders CurrentStartFolders();

// Where the default job file (program base name + ".kvc") is looked for: in the per-user
// program folder, then in those of earlier versions, whether or not the first exists.
std::vector<std::string> DefaultJobFileCandidates(const StartFolders& f);
// The first of them that exists; empty when none does.
std::string FindDefaultJobFile(const StartFolders& f);
// The report of a start that runs jobs with neither a job file nor a job given by
// switches: the default job file was looked for and not found (German).
std::string MissingDefaultJobFileReport(const StartFolders& f);
// A new name for a temporary job file in the private temporary folder: the file time
// stamp of now with ".TMP"; a name that exists is skipped. Empty without the folder.
std::string NewTempJobFileName(const StartFolders& f);

// IsTempJobFile and ProtocolBaseFolder: jobs/options/JobFilePlace.h.

// How the saves of a job file are written: Scratch for a temporary job file.
Durability JobFileDurability(const std::string& jobFile);

// Makes the folder chain and an empty file; an existing file is left alone.
Status CreateEmptyJobFile(const std::string& path);

// Settles the job file from the "/INI=" value of app.Optionen (the name keeps its
// case): sets JobFileFolder, JobFileBaseName and the session's job file name, and
// makes the file when it is missing. A name with a folder is used there (its folders
// are made); a bare name is looked for in the current, program and temp folders and
// else made in the first of them that allows it. On failure the error report is
// returned in the status text ("Die erforderliche INI Datei ..." or "Die erforderliche
// Temp-Datei ..."); the program must then end.
Status SettleJobFile(AppState& app, const StartFolders& f);

// Whether an existing file can be used as a job file: a missing or empty file can; a
// folder, a device, an unreadable file, a binary file and a file of another program
// (text without any section of a job file) cannot. The text says why (German).
Status CheckJobFileContent(const std::string& path);

}  // namespace kv
