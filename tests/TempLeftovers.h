#pragma once
// Temporary files as other runs leave them: a killed run's (its process is gone) and an
// older version's (its name records no writer).
#include <string>
#include <string_view>

#include "platform/FileIo.h"
#include "platform/TempOwner.h"

namespace kv::test {

// A run of this computer before its last start: provably gone.
inline TempOwner GoneTempOwner() {
  TempOwner o = ThisProcessTempOwner();
  o.boot = o.boot == "zzzzzz" ? "zzzzzy" : "zzzzzz";
  return o;
}
// A temporary name beside path left by a killed run.
inline std::string LeftoverTempPath(std::string_view path) {
  const TempOwner gone = GoneTempOwner();
  return NewTempFilePath(path, &gone);
}
// A temporary name beside path in the unmarked form of older versions.
inline std::string UnmarkedTempPath(std::string_view path) { return NewTempFilePath(path, nullptr); }

}  // namespace kv::test
