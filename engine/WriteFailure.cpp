#include "engine/WriteFailure.h"

#include <cerrno>

#include "foundation/LastError.h"

namespace kv {

std::string LastWriteFailure::ReasonOf(const CopyOutcome& outcome) const {
  const CopyOutcome& reason = outcome.failed() ? outcome : last_;
  if (reason.error != 0) {
    errno = reason.error;
    return LastSysErrorText();
  }
  return reason.text;
}

}  // namespace kv
