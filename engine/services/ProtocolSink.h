#pragma once
// The run protocol as the engine sees it: build a protocol text, append it to the files.
#include <string>

namespace kv {

class RunContext;

// What a protocol text holds: the job's description, or the full protocol of the run
// (the numbers are those of the protocol's debug line).
enum class ProtocolKind { JobDescription = 1, Full = 2 };

class ProtocolSink {
 public:
  virtual ~ProtocolSink() = default;
  // LogCreate: builds the text of the kind.
  virtual void BuildProtocol(RunContext& run, ProtocolKind kind) { (void)run, (void)kind; }
  // LogSaveBtnClick: builds both texts and appends them to the protocol files.
  virtual void SaveProtocol(RunContext& run) { (void)run; }
  // The full protocol file the last save wrote; empty when it wrote none.
  virtual std::string SavedProtocolFile() const { return {}; }
};

}  // namespace kv
