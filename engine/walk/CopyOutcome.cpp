#include "engine/walk/CopyOutcome.h"

#include "platform/Status.h"

namespace kv {

std::string SysFailureText(int code) {
  return "Systemfehler: " + std::to_string(code) + " " + SystemErrorText(code);
}

}  // namespace kv
