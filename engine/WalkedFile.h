#pragma once
// One file of a pass's walk as its per-file step handles it (DoCopyFile, DoDelFile): where
// the walk found it, the walk's record and stop mark for it, and the copies its action
// made beside its own. It lives in the walk's file event for the length of that event.
#include <string>

#include "engine/walk/FindRecord.h"

namespace kv {

struct WalkedFile {
  const std::string& folder;  // the walked folder, with its trailing "/"
  const FindRecord& record;
  bool& cancel;               // the walk's stop mark of this file's event
  std::string path;           // folder and name
  // The archive and version copies the action made (a test run counts the asked-for
  // ones as made).
  int archiveCopies = 0;
  int versionCopies = 0;
};

}  // namespace kv
