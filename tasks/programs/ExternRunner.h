#pragma once
// The program runner (extern): one program line, which may be a chain of members
// joined by "&&", run as outside programs or built-in commands, with its start, end
// and wait lines in the summary, failures through FehlerOK and counted.
//
// The parameter text is split at "&&" before anything is expanded, and each member is
// expanded once: a file name that holds "&&", "%" or shell characters stays a value.
// A named program runs without a shell, its member split into words by shell rules and
// each word one argument. A line without a program is a shell line, and so is the
// script of a named shell ("sh -c ...", also behind env, nice, timeout, sudo ...): a
// value reaches the shell as an environment variable (KV_V1, KV_V2, ...) that the text
// refers to, where its place is proven; elsewhere only an inert value (in arithmetic a
// number) is put in, and any other refuses the call with a counted error
// (foundation/shell/ShellScript.h).
#include <cstdint>
#include <string>

#include "engine/services/ProgramRunner.h"

namespace kv {

class RunContext;

bool Extern(RunContext& run, const ProgramLine& line);

// The program the line names after its tool keywords: "x7zip" is 7z, "xFmpg" ffmpeg
// (from PATH; the name itself when not found, so the start reports it missing).
std::string ToolProgram(const std::string& program);

}  // namespace kv
