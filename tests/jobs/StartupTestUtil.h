#pragma once
// A temporary world for start-up tests: current, program, private temp and per-user
// program folders inside one temporary folder, its own runtime folder for the locks and
// the instance sockets, a fixed clock and a key file of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/SilentMode.h"
#include "jobs/state/AppState.h"
#include "jobs/lifecycle/FirstShow.h"
#include "jobs/lifecycle/InstanceLock.h"
#include "jobs/jobfile/PasswordEnvelope.h"
#include "jobs/lifecycle/ProgramStart.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "platform/TempDir.h"
#include "support/EnvGuard.h"

namespace kv::test {

inline TDateTime StartClock() { return EncodeDateTime(2026, 12, 14, 10, 0, 0, 0); }

class StartupWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tempRoot.Root().empty());
    root = tempRoot.Root();
    for (const char* d : {"cwd", "prog", "tmp", "data/karveno", "run"})
      std::filesystem::create_directories(root + "/" + d);
    ::chmod((root + "/run").c_str(), 0700);
    ::chmod((root + "/tmp").c_str(), 0700);
    runtime.Set(root + "/run");
    SetPasswordKeyFileForTesting(root + "/key/password.key");
    SetClockForTesting(&StartClock);
    SetStartPauseForTesting([this](int ms) { pausedMs += ms; });
    in.folders.current = root + "/cwd/";
    in.folders.program = root + "/prog/";
    in.folders.temp = root + "/tmp/";
    in.folders.appData = root + "/data/karveno/";
    in.folders.programBaseName = "karveno";
    app.Session.ProgramPath = root + "/prog/karveno";
  }
  void TearDown() override {
    ReleaseInstanceLocksForTesting();
    SetStartPauseForTesting({});
    SetClockForTesting(nullptr);
    SetPasswordKeyFileForTesting("");
    SilentMode = false;
  }
  // FormNew with these arguments (and environment value).
  FormNewResult Start(std::vector<std::string> args, std::string env = {}) {
    in.args = std::move(args);
    in.environment = std::move(env);
    return FormNew(app, in);
  }
  HeadlessWindowHost& Host() { return static_cast<HeadlessWindowHost&>(app.Host()); }
  static std::string Read(const std::string& path) {
    std::string bytes;
    (void)ReadFileBytes(path, bytes);
    return bytes;
  }
  static IniFile Ini(const std::string& path) { return IniFile(path); }

  test::TempDir tempRoot;
  std::string root;
  test::EnvGuard runtime{"XDG_RUNTIME_DIR"};
  StartInput in;
  AppState app;
  int pausedMs = 0;
};

}  // namespace kv::test
