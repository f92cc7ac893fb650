#pragma once
// The SEPA conversion of a program line ("xsepa", and "xSepa" as the per-file program):
// the engine's SepaConverter.
#include <string>

#include "engine/services/SepaConverter.h"
#include "tasks/sepa/SepaRun.h"

namespace kv {

class SepaService : public SepaConverter {
 public:
  // The library beside the program, unless a path is given (tests).
  explicit SepaService(std::string libraryPath = {}) : libraryPath_(std::move(libraryPath)), conversion_(library_) {}

  // ExternXSepa: checks the payment file the parameter text names, converts it into the
  // XML file beside it (extension ".xml") with its SEPA protocol file (the payment file's
  // name + "-" + file stamp + ".log") and the library's log; 0 on success, -888 for a
  // missing file, else the conversion's code.
  int ConvertPayments(RunContext& run, const std::string& program, const std::string& params) override;

 private:
  std::string libraryPath_;
  SepaToolsLibrary library_;  // stays loaded after a run
  SepaConversion conversion_;
};

}  // namespace kv
