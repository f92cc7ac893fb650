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
  // Keeps a failure's reason.
  void Note(const CopyOutcome& outcome) {
    if (outcome.failed()) {
      last_ = outcome;
      counted_ = true;  // the write's caller counts its failure
    }
  }
  // A folder-entered event threw: its text is the reason now (the error code stays).
  // Nothing else counts that failure.
  void NoteEventFailure(std::string text) {
    last_.text = std::move(text);
    counted_ = false;
  }
  void Clear() {
    last_ = CopyOutcome{};
    counted_ = true;
  }
  const std::string& Text() const { return last_.text; }
  // Whether the failure that Text() tells of was counted as an error where it happened.
  bool Counted() const { return counted_; }
  // The protocol reason of a write: the system's text for its error code, else its own
  // text; for a write without a reason of its own, the last failure's.
  std::string ReasonOf(const CopyOutcome& outcome) const;

 private:
  CopyOutcome last_;
  bool counted_ = true;
};

}  // namespace kv
