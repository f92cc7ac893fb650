#pragma once
// The file manager and the terminal at a folder (the keys F3 and F4 and the toolbar's
// "Explorer Auftragsordner"), and the folder a field's text leads to. Programs are
// started detached through one hook, which tests replace so that nothing opens.
#include <functional>
#include <string>
#include <vector>

#include "jobs/options/JobSession.h"

namespace kv {

struct ProcessStartRequest {
  std::string program;
  std::vector<std::string> args;
  std::string workingDir;  // empty: the program's own
};
// True when the program could be started.
using ProcessStarter = std::function<bool(const ProcessStartRequest&)>;

// Replaces the starter (an empty function puts back the real one, QProcess detached).
void SetProcessStarter(ProcessStarter starter);
bool StartDetached(const ProcessStartRequest& request);

// The folder a field's text names: the text with "¶" as a line break (one-line edits),
// expanded at the time given, trimmed, without any "\\?\"; the text itself when it is
// an existing folder, else its folder part when that exists; "" otherwise.
std::string FieldFolder(const std::string& text, bool oneLine, TDateTime time, const JobSession& session);

// "xdg-open folder".
bool OpenFileManagerAt(const std::string& folder);
// The terminal of $TERMINAL (a program name, no arguments), else x-terminal-emulator,
// else xterm, started in the folder. The folder is its working folder, never part of
// a command line.
bool OpenTerminalAt(const std::string& folder);
// The terminal program OpenTerminalAt starts.
std::string TerminalProgram();

}  // namespace kv
