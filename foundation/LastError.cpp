/*
 * Keeps one error code and text per thread; the Fail routines and LastSysErrorText all store
 * through SetLastError.
 */
#include "foundation/LastError.h"

#include <cerrno>

#include "platform/Status.h"

namespace kv {

thread_local int LastErrorCode = 0;
thread_local std::string LastErrorText;

void SetLastError(int code, const std::string& text) {
  LastErrorCode = code;
  LastErrorText = text;
}

void ClearLastError() { SetLastError(0, {}); }

bool FailWith(const Status& status) {
  SetLastError(status.code, status.text);
  return false;
}

bool FailWithErrno(int err, const std::string& path) { return FailWith(Status::FromErrno(err, path)); }

std::string LastSysErrorText() {
  // Copied first, since the calls below may themselves change errno before the text is built.
  const int code = errno;
  SetLastError(code, SystemErrorText(code));
  return "Systemfehler:" + std::to_string(code) + " " + LastErrorText;
}

}  // namespace kv
