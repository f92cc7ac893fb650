#pragma once
// The program runner of a run: program lines (outside programs and built-in commands)
// and the programs' own protocol files joined into the log book.
#include "engine/services/ProgramRunner.h"

namespace kv {

class ProgramService : public ProgramRunner {
 public:
  bool RunProgram(RunContext& run, const ProgramLine& line) override;
  void JoinProgramProtocol(RunContext& run, const std::string& file) override;
  void FindProgramProtocolErrors(RunContext& run, const std::string& file) override;
};

// ExternProtokoll: the file framed by dot lines into dxMemoExt; a missing file is a
// line in the error memo, not an error of the run. The name comes expanded.
void ExternProtokoll(RunContext& run, const std::string& file);
// ExternProtokollFind: the search word of OptProtFindText as a whole word, with case;
// checked OptProtFind: a hit counts, grayed: a miss counts (in ErrorExtern alone).
void ExternProtokollFind(RunContext& run, const std::string& file);

}  // namespace kv
