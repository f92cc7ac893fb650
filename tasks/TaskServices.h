#pragma once
// The services of the tasks layer for a run of the engine: the run protocol now; the
// protocol mail, the HTML and data parts and the programs join as they are built.
// The program entry makes one TaskServices per AppState and hands it to the Engine.
#include "engine/RunServices.h"
#include "jobs/AppState.h"
#include "tasks/protocol/RunProtocol.h"

namespace kv {

class TaskServices : public RunServices {
 public:
  explicit TaskServices(AppState& app);

  // Makes these the engine's services and lets a new log book (pass mode -1) clear the
  // job-description lists. The services must outlive the engine's runs.
  void AttachTo(Engine& engine);

  // The protocol lists and the names of the last save (read by the protocol mail).
  RunProtocol& Protocol() { return protocol_; }

  // Kind 1 into ProtoInfoList/ProtoInfoList2, any other kind into ProtoList/ProtoList2.
  void LogCreate(Engine& engine, int kind) override;
  // Both texts appended to the protocol files, at the run's start stamp and in the log
  // folder the pass driver expanded.
  void LogSaveBtnClick(Engine& engine) override;

 private:
  RunProtocol protocol_;
};

// What a save takes of the engine: its RunStartStamp (now when no run has started
// yet) and its LogFolder (when no pass has expanded one, LogPfad is expanded by the
// protocol itself).
ProtocolRun ProtocolRunOf(const Engine& engine);

}  // namespace kv
