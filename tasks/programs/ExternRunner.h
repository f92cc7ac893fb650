#pragma once
// The program runner (extern): one program line, which may be a chain of members
// joined by "&&", run as outside programs or built-in commands, with its start, end
// and wait lines in the summary, failures through FehlerOK and counted.
//
// The parameter text is split at "&&" before anything is expanded, and each member is
// expanded once: a file name that holds "&&", "%" or shell characters stays a value.
// A named program runs without a shell, its member split into words by shell rules and
// each word one argument. A line without a program, or whose program is a shell, is a
// shell line: there every expanded value is quoted for the shell.
#include <cstdint>
#include <string>

#include "engine/services/ProgramRunner.h"

namespace kv {

class RunContext;

bool Extern(RunContext& engine, const ProgramLine& line);

// The text with each %name% placeholder replaced by its expanded value quoted for
// /bin/sh; the text between placeholders is expanded as written.
std::string ExpandForShell(RunContext& engine, const std::string& text);

// The program the line names after its tool keywords: "x7zip" is 7z, "xFmpg" ffmpeg
// (from PATH; the name itself when not found, so the start reports it missing).
std::string ToolProgram(const std::string& program);

}  // namespace kv
