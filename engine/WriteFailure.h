#pragma once
// The reason the pass's copier last failed a write, since its walk last entered a
// folder. A write that ends without a reason of its own (a cancelled copy, a copy onto
// itself) is reported with this one, and so is the line that closes the walk.
#include <string>
#include <utility>

#include "engine/walk/CopyOutcome.h"

namespace kv {

class LastWriteFailure {
 public:
  // Keeps a failure's reason; answers the outcome as it came.
  CopyOutcome Note(CopyOutcome outcome) {
    if (outcome.failed()) last_ = outcome;
    return outcome;
  }
  // A folder-entered event threw: its text is the reason now (the error code stays).
  void NoteEventFailure(std::string text) { last_.text = std::move(text); }
  void Clear() { last_ = CopyOutcome{}; }
  const std::string& Text() const { return last_.text; }
  // The protocol reason of a write: the system's text for its error code, else its own
  // text; for a write without a reason of its own, the last failure's.
  std::string ReasonOf(const CopyOutcome& outcome) const;

 private:
  CopyOutcome last_;
};

}  // namespace kv
