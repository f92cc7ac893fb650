#pragma once
// The run protocol as the engine sees it: build a protocol text, append it to the files.
#include <string>

namespace kv {

class RunContext;

class ProtocolSink {
 public:
  virtual ~ProtocolSink() = default;
  // LogCreate: kind 1 builds the job description, any other kind the full protocol.
  virtual void BuildProtocol(RunContext& run, int kind) { (void)run, (void)kind; }
  // LogSaveBtnClick: builds both texts and appends them to the protocol files.
  virtual void SaveProtocol(RunContext& run) { (void)run; }
  // The full protocol file the last save wrote; empty when it wrote none.
  virtual std::string SavedProtocolFile() const { return {}; }
};

}  // namespace kv
