#pragma once
// The program's update of itself: the date of the update package on the update server
// against the date of the program file, the download, the check of its signature, the
// silent install and the restart. Only HTTPS with a verified certificate is used and
// nothing downloaded runs unless its detached signature ("<address>.sig") is valid for
// the public key of the CFG file.
#include <functional>
#include <string>

#include "platform/DateTime.h"
#include "platform/Result.h"
#include "platform/Status.h"
#include "platform/StringList.h"

namespace kv {

class RunContext;

struct SelfUpdateHooks {
  // The boxes; empty: the foundation's (silent mode honoured).
  std::function<bool(const std::string&)> info, warning, ask;
  // The timed notes (5 seconds, shown also in the silent mode); empty: the debug trace.
  std::function<void(const std::string&)> timedNote;
  // Starts the program again and ends this instance; empty: RestartProgram, then the
  // halt mark and the window closed.
  std::function<Status(RunContext&)> restart;
  // The program file whose date counts and whose folder the package installs into;
  // empty: the running program.
  std::string programFile;
  int setupTimeoutSeconds = 180;
};

// GetUrlLastModified: the Last-Modified date of a HEAD request to the address (local
// time), 0 when the answer has none; a failed request is the error. Only HTTPS. halted:
// asked while the request waits (the window's events run meanwhile); true ends it.
Result<TDateTime> GetUrlLastModified(const std::string& url, const std::string& caFile,
                                     const std::function<bool()>& halted = {});

enum class UpdateOutcome { NothingInstalled, Installed };

class SelfUpdate {
 public:
  explicit SelfUpdate(SelfUpdateHooks hooks = {}) : hooks_(std::move(hooks)) {}
  SelfUpdateHooks& Hooks() { return hooks_; }

  // "Karveno aktualisieren": check, ask, download, verify, install and restart.
  // Installed once the setup has ended well (the restart may still fail).
  UpdateOutcome A_UpgradeExecute(RunContext& run);
  // Before a job started alone: AXX checked updates, grayed restarts.
  void CheckAutoUpdate(RunContext& run);

 private:
  void Upgrade(RunContext& run);
  // Downloads and verifies the package into the private temp folder; its path or why not.
  Result<std::string> FetchVerifiedPackage(RunContext& run, const std::function<bool()>& halted);
  void Install(RunContext& run, const std::string& package);
  enum class Told { Note, Refusal, Error };
  void Tell(RunContext& run, Told kind, const std::string& text);
  bool Ask(const std::string& t);
  void TimedNote(const std::string& t);
  Status Restart(RunContext& run);
  std::string ProgramFile() const;

  SelfUpdateHooks hooks_;
  bool installed_ = false;
  // The protocol of the run that asked for the update (CheckAutoUpdate); null otherwise.
  StringList* runLog_ = nullptr;
};

}  // namespace kv
