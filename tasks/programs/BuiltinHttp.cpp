// "http": the program text is an address, the parameter text the file to save it in.
#include "engine/services/RunContext.h"
#include "foundation/net/UrlDownload.h"
#include "tasks/programs/BuiltinCommands.h"
#include "tasks/programs/ExternLog.h"

namespace kv {

BuiltinResult ExternHttp(BuiltinCall& c) {
  // The CA file of the program CFG, as the web part and the update trust it.
  const Status loaded = DownloadUrlToFile(c.address, c.params, c.run.CaFile(), c.halted);
  if (loaded) {
    ExternLogInfo(c.run, c.program, c.params, " ausgeführt");
    return {true, 0};
  }
  // Broken off by the halt: no error, and the file stays as it was.
  if (c.halted && c.halted()) {
    ExternLogInfo(c.run, c.program, c.params, " beim Anhalten abgebrochen");
    return {false, 0, true};
  }
  CountExternError(c.run);
  ExternLogErrLine(c.run, c.program, c.params, loaded.text);
  return {};
}

}  // namespace kv
