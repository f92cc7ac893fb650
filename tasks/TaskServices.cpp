#include "tasks/TaskServices.h"

#include "engine/services/RunContext.h"
#include "platform/FileIo.h"

namespace kv {

TaskServices::TaskServices(RunState& app) : protocol_(app) {
  services_.Protocol = &protocol_;
  services_.Programs = &programs_;
  services_.Web = &web_;
}

void TaskServices::AttachTo(RunContext& engine) {
  engine.SetServices(ForRun());
  engine.OnNewLogBook = [this] { protocol_.Protocol().ClearJobDescription(); };
}

ProtocolRun ProtocolRunOf(const RunContext& engine) {
  ProtocolRun run;
  run.RunStartStamp = engine.RunStartStamp != 0 ? engine.RunStartStamp : Now();
  if (!engine.LogFolder.empty()) run.LogFolder = engine.LogFolder;
  return run;
}

void ProtocolService::BuildProtocol(RunContext& engine, int kind) {
  (void)engine;
  if (kind == kLogJobDescription)
    protocol_.LogCreate(protocol_.ProtoInfoList, protocol_.ProtoInfoList2, kind);
  else
    protocol_.LogCreate(protocol_.ProtoList, protocol_.ProtoList2, kind);
}

void ProtocolService::SaveProtocol(RunContext& engine) { protocol_.LogSaveBtnClick(ProtocolRunOf(engine)); }

std::string ProtocolService::SavedProtocolFile() const {
  const std::string& file = protocol_.LastLogFileName2;
  return !file.empty() && FileExists(file) ? file : std::string();
}

}  // namespace kv
