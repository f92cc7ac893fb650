#pragma once
// The lock folder of the embedded Firebird engine for a test program and the programs
// it starts: an engine keeps the first folder it was given for the life of its process,
// so one folder serves every test; it is removed when the test program ends.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/EnvGuard.h"

namespace kv::test {

inline const std::string& FirebirdTestLock() {
  struct Lock {
    Lock() {
      char tmpl[] = "/tmp/kv-fblock-XXXXXX";
      path = ::mkdtemp(tmpl) ? tmpl : "";
      if (!path.empty()) env.emplace("FIREBIRD_LOCK", path);
    }
    ~Lock() {
      env.reset();
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
    std::optional<EnvGuard> env;
  };
  static const Lock lock;
  return lock.path;
}

}  // namespace kv::test
