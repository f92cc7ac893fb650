#pragma once
// Process and program helpers of the foundation: the running copies of a program, the
// manual's viewer process and the window-ghosting switch.
#include <string>
#include <vector>

#include "platform/StringList.h"

namespace kv {

// The running PDF viewer of the manual (its process id); 0 when none runs.
extern int PdfViewerProcess;

struct RunningProcess {
  int pid = 0;
  std::string commandLine;  // the arguments joined by blanks, as CommandLineText joins them
};

// Every process of this user whose program file is the given path (same path, or, when
// the path cannot be read, the same file name), with its command line; in the order of
// /proc. Processes that end while they are read are skipped.
std::vector<RunningProcess> RunningCopies(const std::string& programFile);
// Fills the list with the command lines of RunningCopies; true when it is not empty.
bool ProcessCommandLines(const std::string& programFile, StringList& list);

// Ends the manual's viewer when one runs; always false.
bool StopSumatraPdf();
// Hung windows are not ghosted on this platform: nothing to switch off.
void DisableGhosting();

}  // namespace kv
