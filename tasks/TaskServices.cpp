#include "tasks/TaskServices.h"

#include "engine/Engine.h"
#include "platform/FileIo.h"

namespace kv {

TaskServices::TaskServices(AppState& app) : protocol_(app) {
  services_.Protocol = &protocol_;
  services_.Programs = &programs_;
  services_.Web = &web_;
}

void TaskServices::AttachTo(Engine& engine) {
  engine.SetServices(services_);
  engine.OnNewLogBook = [this] { protocol_.Protocol().ClearJobDescription(); };
}

ProtocolRun ProtocolRunOf(const Engine& engine) {
  ProtocolRun run;
  run.RunStartStamp = engine.RunStartStamp != 0 ? engine.RunStartStamp : Now();
  if (!engine.LogFolder.empty()) run.LogFolder = engine.LogFolder;
  return run;
}

void ProtocolService::BuildProtocol(Engine& engine, int kind) {
  (void)engine;
  if (kind == kLogJobDescription)
    protocol_.LogCreate(protocol_.ProtoInfoList, protocol_.ProtoInfoList2, kind);
  else
    protocol_.LogCreate(protocol_.ProtoList, protocol_.ProtoList2, kind);
}

void ProtocolService::SaveProtocol(Engine& engine) { protocol_.LogSaveBtnClick(ProtocolRunOf(engine)); }

std::string ProtocolService::SavedProtocolFile() const {
  const std::string& file = protocol_.LastLogFileName2;
  return !file.empty() && FileExists(file) ? file : std::string();
}

}  // namespace kv
