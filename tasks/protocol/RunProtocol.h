#pragma once
// The run protocol: the log book of a run turned into two texts, the job description
// and the full protocol, appended run by run to two protocol files (each optionally
// with an HTML copy), and the lists the protocol mail sends.
//
// Files: the job-description file is named by LogDatei (placeholders expanded at the
// run's start stamp), by default the job file's path without extension + "_V" + the
// run's file stamp + ".LOG"; it lies in the expanded log folder, else in
// "log/<year>/<month>/" beside that name. The full protocol has the same name without
// extension + "_V.LOG". When the folder cannot be made or written, both go to the temp
// folder for this save. The HTML copies are the file names + ".html".
//
// Nothing here stops a run: every failure becomes one line in dxMemoErr.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/ProtocolSink.h"
#include "jobs/options/JobVariables.h"
#include "platform/DateTime.h"
#include "platform/FileBatch.h"
#include "platform/StringList.h"

namespace kv {

class RunContext;

// What a save takes of the run besides the options and the log book.
struct ProtocolRun {
  // The moment the run started (time base of the file names and of LogDatei).
  TDateTime RunStartStamp = 0.0;
  // LogPfad as the pass driver expanded it; without one LogPfad is expanded here at
  // RunStartTime (a save by hand before any pass ran).
  std::optional<std::string> LogFolder;
};

class RunProtocol {
 public:
  RunProtocol() = default;
  RunProtocol(const RunProtocol&) = delete;
  RunProtocol& operator=(const RunProtocol&) = delete;

  // The first list of each pair gets the new text, the second the file's old content.
  StringList ProtoInfoList;
  StringList ProtoInfoList2;
  StringList ProtoList;
  StringList ProtoList2;
  // The two files of the last save (read by the protocol mail).
  std::string LastLogFileName;
  std::string LastLogFileName2;
  // The program's version listing (key, TAB, value); filled on first use when empty.
  StringList VersionInfo;
  // How the expansion reaches the system (tests put their own in).
  JobVarEnvironment Env;

  // The job description from AuftragInfo (else the computer name and the version
  // listing), or the full protocol from the summary, error, folder, file, HTML, SQL and
  // external memos. Passwords of the options are masked.
  void LogCreate(RunContext& run, StringList& list, StringList& second, ProtocolKind kind);
  // Saves the list to the file; with SaveLogHtml also the framed, escaped copy to
  // fileName + ".html", and the list keeps the framed text. False when a write failed.
  bool LogAsHtml(RunContext& run, StringList& list, const std::string& fileName);
  // The same, staged in the batch (written, not yet flushed nor renamed).
  bool LogAsHtml(RunContext& run, StringList& list, const std::string& fileName, FileBatch& batch);
  // Builds both texts and appends them to the two protocol files.
  void LogSaveBtnClick(RunContext& run, const ProtocolRun& when);

  // Both texts built, nothing saved (for the mail when the run does not save).
  void BuildTexts(RunContext& run);
  // The pass driver's reset (mode -1) clears the job-description lists.
  void ClearJobDescription();
  // The protocol mail's lines into the full protocol file: the full protocol is built
  // again from the log book and replaces what this run appended to LastLogFileName2;
  // the earlier runs in the file stay. Nothing when this run saved no full protocol.
  void RewriteFullProtocol(RunContext& run);

  // The two names a save for these options and this run would use, before any
  // fallback (first the job-description file, then the full protocol).
  std::pair<std::string, std::string> ProtocolFileNames(RunContext& run, const ProtocolRun& when);

 private:
  std::string Expand(RunContext& run, const std::string& text, TDateTime time) const;
  void ErrLine(RunContext& run, const std::string& text);
  void DebugNames(RunContext& run, const char* step);
  void MoveToTemp();
  // The error line of a protocol file whose save failed, once per save (reported: the
  // protocol files that have theirs).
  void SaveFailed(RunContext& run, const std::string& name, std::vector<std::string>& reported);
  // Commits the batch of a save; a file that failed adds the error line of its protocol
  // file (owners: the protocol file of each staged file).
  void CommitSave(RunContext& run, FileBatch& batch, const std::vector<std::string>& owners,
                  std::vector<std::string>& reported);
  const StringList& VersionListing();

  // What the full protocol file held before this run's save (RewriteFullProtocol).
  bool fullSavedThisRun_ = false;
  StringList fullOldContent_;
};

// The name with its extension (the last ".xxx" of the file-name part) replaced by
// "_V.LOG": the full protocol beside the job-description file.
std::string FullProtocolName(const std::string& jobDescriptionName);

// Attaches the rules between the single-start save options: SaveLogSingleExclude
// checked unchecks SaveLogSingle; SaveLogSingle checked (also on a change of
// SaveLogHtml) unchecks SaveLogSingleExclude.
void AttachProtocolOptionRules(JobSession& session);

}  // namespace kv
