#pragma once
// The services of the tasks layer for a run of the engine: the run protocol, the
// program runner, the HTML part and the self-update; the protocol mail and the data
// part join as they are built.
// The program entry makes one TaskServices per RunState and hands it to the Engine.
#include "engine/services/RunServices.h"
#include "jobs/state/RunState.h"
#include "tasks/programs/ProgramService.h"
#include "tasks/protocol/RunProtocol.h"
#include "tasks/web/WebService.h"

namespace kv {

// The run protocol as the engine's protocol sink.
class ProtocolService : public ProtocolSink {
 public:
  explicit ProtocolService(RunState& app) : protocol_(app) {}
  RunProtocol& Protocol() { return protocol_; }
  // Kind 1 into ProtoInfoList/ProtoInfoList2, any other kind into ProtoList/ProtoList2.
  void BuildProtocol(RunContext& engine, int kind) override;
  // Both texts appended to the protocol files, at the run's start stamp and in the log
  // folder the pass driver expanded.
  void SaveProtocol(RunContext& engine) override;
  std::string SavedProtocolFile() const override;

 private:
  RunProtocol protocol_;
};

class TaskServices {
 public:
  explicit TaskServices(RunState& app);
  virtual ~TaskServices() = default;

  // Makes these the engine's services and lets a new log book (pass mode -1) clear the
  // job-description lists. The services must outlive the engine's runs.
  void AttachTo(RunContext& engine);

  // The protocol lists and the names of the last save (read by the protocol mail).
  RunProtocol& Protocol() { return protocol_.Protocol(); }
  ProtocolService& ProtocolStep() { return protocol_; }
  // The HTML part and the self-update.
  WebService& Web() { return web_; }

  // The families as the engine sees them; a caller above may replace one before
  // AttachTo (the window adds its system step).
  RunServices& Services() { return services_; }

 private:
  ProtocolService protocol_;
  ProgramService programs_;
  WebService web_;
  RunServices services_;
};

// What a save takes of the engine: its RunStartStamp (now when no run has started
// yet) and its LogFolder (when no pass has expanded one, LogPfad is expanded by the
// protocol itself).
ProtocolRun ProtocolRunOf(const RunContext& engine);

}  // namespace kv
