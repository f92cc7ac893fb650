#include "tasks/TaskServices.h"

#include "engine/Runner.h"

namespace kv {

TaskServices::TaskServices(AppState& app) : protocol_(app) {}

void TaskServices::AttachTo(Engine& engine) {
  engine.SetServices(this);
  engine.OnNewLogBook = [this] { protocol_.ClearJobDescription(); };
}

ProtocolRun ProtocolRunOf(const Engine& engine) {
  ProtocolRun run;
  run.RunStartStamp = engine.RunStartStamp != 0 ? engine.RunStartStamp : Now();
  if (!engine.LogFolder.empty()) run.LogFolder = engine.LogFolder;
  return run;
}

void TaskServices::LogCreate(Engine& engine, int kind) {
  (void)engine;
  if (kind == kLogJobDescription)
    protocol_.LogCreate(protocol_.ProtoInfoList, protocol_.ProtoInfoList2, kind);
  else
    protocol_.LogCreate(protocol_.ProtoList, protocol_.ProtoList2, kind);
}

void TaskServices::LogSaveBtnClick(Engine& engine) { protocol_.LogSaveBtnClick(ProtocolRunOf(engine)); }

}  // namespace kv
