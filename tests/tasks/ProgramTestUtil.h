#pragma once
// A job for the program-runner tests: the engine fixture with the real program
// service, an expander that knows a few placeholders of the test, and small helpers
// that write scripts and read what they left.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/EngineFixture.h"
#include "foundation/FoundationLists.h"
#include "foundation/ExpandedText.h"
#include "platform/FileIo.h"
#include "support/EnvGuard.h"
#include "support/WorkingFolderGuard.h"
#include "tasks/programs/ExternRunner.h"
#include "tasks/programs/ProgramService.h"

namespace kv::test {

class ProgramTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RunServices s;
    s.Programs = &programs;
    engine.SetServices(s);
    Check("APW2", false);
    // %name% of the table, else the engine's own expansion is not needed here.
    engine.SetExpander([this](RunState&, std::string_view text, TDateTime) {
      ExpandedText out(text);
      for (const auto& [name, plain] : vars) {
        ExpandedText value;
        value.AddValue(plain, "%" + name + "%");
        ExpandedText next;
        if (ReplaceEachWithin(out, "%" + name + "%", value, true, static_cast<std::size_t>(-1), next))
          out = std::move(next);
      }
      return out;
    });
  }

  bool Run(const std::string& program, const std::string& params, long long seconds = 10,
           AfterWait end = AfterWait::KeepRunning, ProgramWait wait = ProgramWait::Wait) {
    return programs.RunProgram(engine, ProgramLine{program, params, seconds, end, wait});
  }
  // A shell script in the temporary folder, executable.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string p = tmp.Path(name);
    WriteFile(p, "#!/bin/sh\n" + body + "\n");
    ::chmod(p.c_str(), 0755);
    return p;
  }
  std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static bool HasPart(const StringList& memo, const std::string& part) {
    for (const std::string& l : memo)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  static bool AnyHas(const AppState& a, const std::string& part) {
    return HasPart(a.Log.dxMemoAll, part) || HasPart(a.Log.dxMemoErr, part) || HasPart(a.Log.dxMemoExt, part);
  }
  // Waits up to two seconds for the process to be gone (a zombie that the container's
  // first process does not reap counts as gone).
  static bool Gone(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
      if (::kill(pid, 0) != 0) return true;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string pidText, comm, state;
      if (stat >> pidText >> comm >> state && state == "Z") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Makes the temporary folder the working folder, for a relative path in a line; the
  // fixture changes back when it ends.
  [[nodiscard]] bool MoveIntoTemp() { return ::chdir(tmp.Path("").c_str()) == 0; }

  ProgramService programs;
  std::map<std::string, std::string> vars;

 private:
  // Some tests move into the temporary folder, which goes away after them (made before
  // it is entered, destroyed before the folder is removed).
  WorkingFolderGuard cwd_;
};

}  // namespace kv::test
