#pragma once
// External programs and the program's own commands named in program lines.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class RunContext;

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

// Where a program line of the job stands in the run.
enum class ProgramPoint { BeforeJob, AfterJob, BeforeFile, AfterFile };

// What a line at its point names: one of the run's own steps, or a line for RunProgram.
enum class LineRoute {
  Program,   // RunProgram: an outside program or a built-in command
  HtmlPart,  // "xHtml": the HTML part of the job
  DataPart,  // "xDaten" before or after the job: the data part (phase 3)
  FileData,  // "xDaten", "run=daten", "xBlob" per file: the file goes to the data part
  Rename,    // "xRen" per file: the target gets the name of the parameter text
  Sepa,      // "xSepa" per file: the payment file is converted
};

struct RouteQuery {
  ProgramPoint point;
  std::string_view program;          // as written
  std::string_view expandedProgram;  // expanded
  std::string_view expandedParams;   // expanded
};

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // The route of a line: a table of keywords in the order they are looked for, the
  // first one contained (without regard to case) wins (ProgramRoutes.cpp).
  virtual LineRoute RouteOf(const RouteQuery& query) const;
  // Extern: runs one program line; true when it ran successfully. An empty program is
  // nothing to run. Without a runner nothing can run, so the line is refused with a
  // line in the summary.
  virtual bool RunProgram(RunContext& run, const ProgramLine& line);
  // ExternProtokoll: copies a program's protocol file into the log book.
  virtual void JoinProgramProtocol(RunContext& run, const std::string& file) { (void)run, (void)file; }
  // ExternProtokollFind: looks for the error texts in a program's protocol file.
  virtual void FindProgramProtocolErrors(RunContext& run, const std::string& file) { (void)run, (void)file; }
};

}  // namespace kv
