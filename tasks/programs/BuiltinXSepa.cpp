// "xsepa": the payment file goes to the SEPA conversion (the engine's SEPA service).
#include "engine/services/RunContext.h"
#include "platform/Text.h"
#include "tasks/programs/BuiltinCommands.h"

namespace kv {

BuiltinResult ExternXSepa(BuiltinCall& c) {
  const int code = c.run.Services().Sepa->ConvertPayments(c.run, c.program, c.params);
  if (code == kSepaHalted) return {false, 0, true};
  return {code == 0, code};
}

}  // namespace kv
