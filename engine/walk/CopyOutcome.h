#pragma once
// What one write of the copier came to: a copy, a move, a folder made, a file deleted.
// The caller formats its protocol line from it once; nothing of it stays behind in the
// copier.
#include <string>
#include <utility>
#include <vector>

namespace kv {

enum class CopyResult {
  Ok,
  Failed,     // with the stage, the system error code (0 when there is none) and the text
  Cancelled,  // a progress handler cancelled it: no reason of its own
  Refused,    // source and target are one path: nothing happened, no reason of its own
  Kept,       // the end of a cut-short move: the target is no copy of the source, both stay
};

// Where a write failed.
enum class CopyStage {
  None,
  Folder,  // a folder below a root: opened or made
  Source,  // the source opened and looked at
  Target,  // the target looked at, its temporary file made
  Bytes,   // read or written
  Verify,  // the source changed while it was copied
  Finish,  // the copy dressed, flushed and closed
  Name,    // the copy renamed over its target, or a move renamed
  Remove,  // a file or folder removed (a move's source included)
};

// "Systemfehler: <code> <text>".
std::string SysFailureText(int code);

// What a write gave its file or folder of the source and the target's file system did
// not keep (it refused to set it: platform/FileAcl.h's NotKeptByFileSystem). The write
// stands; the bits of a set of these.
enum class NotKept : unsigned { None = 0, Mode = 1, Owner = 2, Time = 4, Acl = 8 };
constexpr NotKept operator|(NotKept a, NotKept b) {
  return static_cast<NotKept>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr NotKept operator&(NotKept a, NotKept b) {
  return static_cast<NotKept>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr NotKept Without(NotKept a, NotKept b) {
  return static_cast<NotKept>(static_cast<unsigned>(a) & ~static_cast<unsigned>(b));
}
// "Zugriffsrechte, Besitzer, Änderungszeit, ACL", of those in the set.
std::string NotKeptText(NotKept what);

// What was not kept in one of the trees a write went to (the root of that tree), with
// the first error its file system gave.
struct NotKeptNote {
  std::string tree;
  NotKept what = NotKept::None;
  int error = 0;
};

struct CopyOutcome {
  // Every outcome is made as what it came to (Done, Failure, Of): there is none by default.
  explicit CopyOutcome(CopyResult came, CopyStage where = CopyStage::None, int code = 0, std::string why = {})
      : result(came), stage(where), error(code), text(std::move(why)) {}

  CopyResult result;
  CopyStage stage;
  int error;
  std::string text;
  // Of a write that succeeded: what its trees' file systems did not keep (mostly none).
  std::vector<NotKeptNote> notKept = {};

  bool ok() const { return result == CopyResult::Ok; }
  // Whether it failed with a reason of its own (a cancel or a refusal has none).
  bool failed() const { return result == CopyResult::Failed; }

  // A failure: the system error's text where no text is given.
  static CopyOutcome Failure(CopyStage stage, int error, std::string text = {}) {
    return CopyOutcome{CopyResult::Failed, stage, error, text.empty() ? SysFailureText(error) : std::move(text)};
  }
  static CopyOutcome Done() { return CopyOutcome{CopyResult::Ok}; }
  static CopyOutcome Of(CopyResult result) { return CopyOutcome{result}; }
};

}  // namespace kv
