#pragma once
// The four log operations of the program runner, used by every built-in command for
// its lines. Each line is "( first second ) message" behind a file-name time stamp.
#include <string>

namespace kv {

class RunContext;

// Into the summary when SummeLog is checked or grayed.
void ExternLogInfo(RunContext& run, const std::string& first, const std::string& second, const std::string& message);
// Through FehlerOK (which writes its own error line and applies the error limits).
void ExternLogFehlerOK(RunContext& run, const std::string& first, const std::string& second,
                       const std::string& message);
// Into the error memo (ErrorLog checked), then the summary (SummeLog checked or
// grayed); nothing is counted.
void ExternLogErrLine(RunContext& run, const std::string& first, const std::string& second,
                      const std::string& message);
// ErrorExtern and ErrorCountAll each grow by 1.
void CountExternError(RunContext& run);

// A summary line "| " + stamp + " : " + text (when SummeLog is checked or grayed).
void ExternSummary(RunContext& run, const std::string& text);

// The parameter text of an "xmap" line with its password word (the third) shown as
// asterisks; every other text unchanged.
std::string MaskedParams(const std::string& program, const std::string& params);

}  // namespace kv
