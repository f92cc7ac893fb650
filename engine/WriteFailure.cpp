/*
 * Chooses the text a failed write is reported with.
 */
#include "engine/WriteFailure.h"

#include "platform/Status.h"

namespace kv {

const std::string& LastWriteFailure::Text() const {
  // The returned reference needs an empty string that outlives the call, hence the static.
  static const std::string kNone;
  return last_ ? last_->text : kNone;
}

std::string LastWriteFailure::ReasonOf(const CopyOutcome& outcome) const {
  const CopyOutcome* reason = outcome.failed() ? &outcome : last_ ? &*last_ : nullptr;
  if (!reason) return {};
  if (reason->error != 0) return Status::FromErrno(reason->error).text;
  return reason->text;
}

}  // namespace kv
