#pragma once
// The reason the pass's copier last failed a write, since its walk last entered a
// folder. A write that ends without a reason of its own (a cancelled copy, a copy onto
// itself) is reported with this one, and so is the line that closes the walk.
#include <optional>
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
    if (last_)
      last_->text = std::move(text);
    else
      last_ = CopyOutcome::Failure(CopyStage::None, 0, std::move(text));
    counted_ = false;
  }
  void Clear() {
    last_.reset();
    counted_ = true;
  }
  const std::string& Text() const;
  // Whether the failure that Text() tells of was counted as an error where it happened.
  bool Counted() const { return counted_; }
  // The protocol reason of a write: the system's text for its error code, else its own
  // text; for a write without a reason of its own, the last failure's.
  std::string ReasonOf(const CopyOutcome& outcome) const;

 private:
  std::optional<CopyOutcome> last_;  // none since the walk entered its folder
  bool counted_ = true;
};

}  // namespace kv
