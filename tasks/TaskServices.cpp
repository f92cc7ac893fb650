/*
 * Wires the tasks layer's protocol, program and web services into an engine run. The constructor
 * fills a table with pointers to the object's own members, and AttachTo hands that table to the
 * run. Each save of the protocol then takes its start stamp and log folder from the run.
 */
#include "tasks/TaskServices.h"

#include "engine/services/RunContext.h"
#include "platform/FileIo.h"

namespace kv {

TaskServices::TaskServices() {
  services_.Protocol = &protocol_;
  services_.Programs = &programs_;
  services_.Web = &web_;
}

void TaskServices::AttachTo(RunContext& run) {
  run.SetServices(ForRun());
  run.OnNewLogBook = [this] { protocol_.Protocol().ClearJobDescription(); };
}

ProtocolRun ProtocolRunOf(const RunContext& run) {
  ProtocolRun when;
  when.RunStartStamp = run.RunStartStamp != 0 ? run.RunStartStamp : Now();
  if (!run.LogFolder.empty()) when.LogFolder = run.LogFolder;
  return when;
}

void ProtocolService::BuildProtocol(RunContext& run, ProtocolKind kind) {
  if (kind == ProtocolKind::JobDescription)
    protocol_.LogCreate(run, protocol_.ProtoInfoList, protocol_.ProtoInfoList2, kind);
  else
    protocol_.LogCreate(run, protocol_.ProtoList, protocol_.ProtoList2, kind);
}

void ProtocolService::SaveProtocol(RunContext& run) { protocol_.LogSaveBtnClick(run, ProtocolRunOf(run)); }

std::string ProtocolService::SavedProtocolFile() const {
  const std::string& file = protocol_.LastLogFileName2;
  // The file may have gone since the save, so a remembered name alone is not enough.
  return !file.empty() && FileExists(file) ? file : std::string();
}

}  // namespace kv
