/*
 * Passes a file to the data part through two session options.
 */
#include "engine/services/DataStep.h"

#include "engine/services/RunContext.h"
#include "foundation/FileHelpers.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

void DataStep::ImportFile(RunContext& run, const std::string& source) {
  JobSession& s = run.Session();
  s.Opt("sqlImpFolder").SetText(ExtractPathW(source));
  Option& file = s.Opt("sqlimpFile");
  file.SetText(ExtractFileName(source));
  // Both options are already overwritten here, even when no import follows.
  if (!Trim(file.Text()).empty()) RunDataPart(run, DataPhase::PerFile);
}

}  // namespace kv
