#pragma once
// External programs and the program's own commands named in program lines.
#include <cstdint>
#include <string>

namespace kv {

class Engine;

enum class ProgramWait { NoWait, Wait };
enum class AfterWait { KeepRunning, EndProgram };

// One program line as the job holds it: the program (or a built-in command), its
// parameter text, and how long and whether the run waits for it.
struct ProgramLine {
  std::string Program;
  std::string Params;
  std::int64_t WaitSeconds = 0;
  AfterWait End = AfterWait::KeepRunning;
  ProgramWait Wait = ProgramWait::Wait;
};

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Extern: runs one program line; true when it ran successfully. An empty program is
  // nothing to run. Without a runner nothing can run, so the line is refused with a
  // line in the summary.
  virtual bool RunProgram(Engine& engine, const ProgramLine& line);
  // ExternProtokoll: copies a program's protocol file into the log book.
  virtual void JoinProgramProtocol(Engine& engine, const std::string& file) { (void)engine, (void)file; }
  // ExternProtokollFind: looks for the error texts in a program's protocol file.
  virtual void FindProgramProtocolErrors(Engine& engine, const std::string& file) { (void)engine, (void)file; }
};

}  // namespace kv
