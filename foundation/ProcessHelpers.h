#pragma once
// Process and program helpers of the foundation: the running copies of a program, the
// manual's viewer process and the window-ghosting switch.
#include <string>
#include <vector>

#include "platform/StringList.h"

namespace kv {

// The viewer that shows the manual inside the main window. It runs in the program's own
// process (the window's PDF layer, app/PdfPanel.h), so ending it closes the document.
class PdfViewer {
 public:
  virtual ~PdfViewer() = default;
  virtual void Close() = 0;
};

// The running PDF viewer of the manual; null when none runs. The window owns the viewer
// and clears this when it goes.
extern PdfViewer* PdfViewerProcess;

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

// Closes the manual's viewer when one runs and forgets it; always false.
bool StopSumatraPdf();
// Hung windows are not ghosted on this platform: nothing to switch off.
void DisableGhosting();

}  // namespace kv
