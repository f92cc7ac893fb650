#pragma once
// What a run asks of the parts that are built on top of the engine: the protocol, the
// protocol mail and mass mailing, the HTML and data parts, external programs, the
// self-update, the system information and the system commands. The engine calls them
// at the places where the run needs them; the defaults do nothing (an external program
// is refused with a line in the summary, since nothing can run it), so the engine runs
// on its own in tests and before those parts exist.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/StringList.h"

namespace kv {

class Engine;

// One row of the Sync tab's file list: what a test run would do with one file. The
// "source" fields always describe the source tree, the "target" fields the target
// tree. Sizes are KB of 1000 bytes as currency values.
struct SyncRow {
  enum Todo { CopyToTarget = 0, CopyToSource = 1, DeleteTarget = 2 };
  bool Marked = true;
  int Todo = CopyToTarget;
  std::string SourceFolder, TargetFolder, Name;
  std::string SourceDate, TargetDate;
  std::int64_t SourceSize = 0, TargetSize = 0;
};

class RunServices {
 public:
  virtual ~RunServices() = default;

  // The run protocol: kind 1 builds the job description, kind 2 the full protocol;
  // LogSaveBtnClick builds both and appends them to the protocol files.
  virtual void LogCreate(Engine& engine, int kind) { (void)engine; (void)kind; }
  virtual void LogSaveBtnClick(Engine& engine) { (void)engine; }
  // The protocol mail (mode 0 at the end of a run) and the mass mailing.
  virtual void MailSendenButtonClick(Engine& engine, int mode) { (void)engine; (void)mode; }
  virtual void RunMailing(Engine& engine) { (void)engine; }
  // The HTML part (phase 0) and the data part (phase 0 in an external-only job, 3 from a
  // program line "xDaten") of the current job.
  virtual void JobHtmlRun(Engine& engine, int phase) { (void)engine; (void)phase; }
  virtual void JobDatenRun(Engine& engine, int phase) { (void)engine; (void)phase; }
  // Disconnects the databases (force: also while a query runs).
  virtual void DataBaseDisconnectAll(Engine& engine, bool force) { (void)engine; (void)force; }

  // One program line: true when it ran successfully. An empty program is nothing to run.
  virtual bool Extern(Engine& engine, const std::string& program, const std::string& params,
                      std::int64_t waitSeconds, bool endAfterWait, bool wait);
  // Copies a program's protocol file into the log book (empty name: nothing).
  virtual void ExternProtokoll(Engine& engine, const std::string& file) { (void)engine; (void)file; }
  // Looks for the error texts in a program's protocol file.
  virtual void ExternProtokollFind(Engine& engine, const std::string& file) { (void)engine; (void)file; }

  // Before a run: the self-update of the option AXX.
  virtual void CheckAutoUpdate(Engine& engine) { (void)engine; }
  // Fills the memo with the system-information listing.
  virtual void SystemInfo(Engine& engine, StringList& memo);
  // 1 log off, 2 restart, 3 shut down: carried out at the end of the run. The default
  // does not touch the machine; it writes a line into the summary.
  virtual void SystemCommand(Engine& engine, int command);
  // Asks every other running copy of the program to close; progress(count) is called
  // for each copy found. Answers how many were asked.
  virtual int CloseOtherCopies(Engine& engine, const std::function<void(int)>& progress) {
    (void)engine;
    (void)progress;
    return 0;
  }
  // The status reporter's run report (start of a run).
  virtual void StatusReportStart(Engine& engine, std::int64_t timeout, int state,
                                 const std::string& module, const std::string& type,
                                 const std::string& commandLine) {
    (void)engine, (void)timeout, (void)state, (void)module, (void)type, (void)commandLine;
  }
  // The Sync tab's file list (cleared at every run entry; rows added by test runs).
  virtual void SyncListClear(Engine& engine) { (void)engine; }
  virtual void SyncListAdd(Engine& engine, const SyncRow& row) { (void)engine; (void)row; }
  // The built-in SEPA conversion of a program line ("xSepa"): its result code, 0 on
  // success. The default has no SEPA library and answers 1 with a line in the summary.
  virtual int ExternXSepa(Engine& engine, const std::string& program, const std::string& params);
};

// The services used when none are given.
RunServices& DefaultRunServices();

}  // namespace kv
