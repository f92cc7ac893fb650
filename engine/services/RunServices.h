#pragma once
// What a run asks of the parts built on top of the engine, one narrow interface per
// family. The engine calls them where the run needs them; a family that is not given
// gets its null default (which does nothing, or refuses with a line in the summary), so
// the engine runs on its own in tests. The pointers are not owned: whoever fills them
// keeps the services alive for the engine's runs.
#include "engine/services/DataStep.h"
#include "engine/services/MailStep.h"
#include "engine/services/ProgramRunner.h"
#include "engine/services/ProtocolSink.h"
#include "engine/services/SepaConverter.h"
#include "engine/services/SyncListSink.h"
#include "engine/services/SystemStep.h"
#include "engine/services/WebStep.h"

namespace kv {

struct RunServices {
  ProtocolSink* Protocol = nullptr;
  ProgramRunner* Programs = nullptr;
  SepaConverter* Sepa = nullptr;
  DataStep* Data = nullptr;
  MailStep* Mail = nullptr;
  WebStep* Web = nullptr;
  SystemStep* System = nullptr;
  SyncListSink* SyncList = nullptr;
};

// The same services with every missing family replaced by its null default, so that
// each pointer may be called.
RunServices WithNullDefaults(RunServices services);

}  // namespace kv
