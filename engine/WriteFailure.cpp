#include "engine/WriteFailure.h"

#include <cerrno>

#include "foundation/LastError.h"

namespace kv {

const std::string& LastWriteFailure::Text() const {
  static const std::string kNone;
  return last_ ? last_->text : kNone;
}

std::string LastWriteFailure::ReasonOf(const CopyOutcome& outcome) const {
  const CopyOutcome* reason = outcome.failed() ? &outcome : last_ ? &*last_ : nullptr;
  if (!reason) return {};
  if (reason->error != 0) {
    errno = reason->error;
    return LastSysErrorText();
  }
  return reason->text;
}

}  // namespace kv
