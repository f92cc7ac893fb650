#pragma once
// The services of the tasks layer for a run of the engine: the run protocol, the
// program runner, the HTML part and the self-update. The program's composition
// (app/host/AppRunServices) adds the other families and gives the engine all of them in one
// table; alone, these three are a run's families.
#include "engine/services/RunServices.h"
#include "tasks/programs/ProgramService.h"
#include "tasks/protocol/RunProtocol.h"
#include "tasks/web/WebService.h"

namespace kv {

// The run protocol as the engine's protocol sink.
class ProtocolService : public ProtocolSink {
 public:
  RunProtocol& Protocol() { return protocol_; }
  // Kind 1 into ProtoInfoList/ProtoInfoList2, any other kind into ProtoList/ProtoList2.
  void BuildProtocol(RunContext& run, ProtocolKind kind) override;
  // Both texts appended to the protocol files, at the run's start stamp and in the log
  // folder the pass driver expanded.
  void SaveProtocol(RunContext& run) override;
  std::string SavedProtocolFile() const override;

 private:
  RunProtocol protocol_;
};

class TaskServices {
 public:
  TaskServices();
  virtual ~TaskServices() = default;

  // Makes ForRun the engine's services and lets a new log book (pass mode -1) clear the
  // job-description lists. The services must outlive the engine's runs.
  virtual void AttachTo(RunContext& run);
  // The families a run is given: here the tasks layer's own, with what a caller replaced
  // in Services(); the program's composition (app/) gives every family in one table.
  virtual RunServices ForRun() { return services_; }

  // The protocol lists and the names of the last save (read by the protocol mail).
  RunProtocol& Protocol() { return protocol_.Protocol(); }
  ProtocolService& ProtocolStep() { return protocol_; }
  // The external programs and the built-in commands.
  ProgramService& Programs() { return programs_; }
  // The HTML part and the self-update.
  WebService& Web() { return web_; }

  // The tasks layer's families as ForRun gives them; a caller may replace one before
  // AttachTo (a test its own mail family).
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
ProtocolRun ProtocolRunOf(const RunContext& run);

}  // namespace kv
