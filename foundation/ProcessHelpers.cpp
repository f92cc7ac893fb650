#include "foundation/ProcessHelpers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "foundation/Identity.h"
#include "foundation/Trace.h"
#include "platform/FileIo.h"
#include "platform/Status.h"
#include "platform/Text.h"
#include "platform/UniqueDir.h"

namespace kv {

PdfViewer* PdfViewerProcess = nullptr;

namespace {

bool AllDigits(const char* s) {
  if (*s == '\0') return false;
  for (; *s; ++s)
    if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  return true;
}

std::string ReadLink(const std::string& path) {
  char buf[4096];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

// The arguments of /proc/<pid>/cmdline joined as CommandLineText joins them: by
// blanks, an argument that holds a blank or is empty in double quotes.
bool ReadCommandLine(const std::string& procDir, std::string& out) {
  std::string raw;
  if (!ReadFileBytes(procDir + "/cmdline", raw).ok()) return false;
  // A copy that masked its passwords left zero bytes behind its arguments.
  while (raw.size() > 1 && raw.back() == '\0' && raw[raw.size() - 2] == '\0') raw.pop_back();
  out.clear();
  std::size_t start = 0;
  bool first = true;
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    const std::string arg = raw.substr(start, end - start);
    if (!first) out += ' ';
    first = false;
    if (arg.empty() || arg.find_first_of(" \t") != std::string::npos)
      out += "\"" + arg + "\"";
    else
      out += arg;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::vector<RunningProcess> RunningCopies(const std::string& programFile) {
  std::vector<RunningProcess> found;
  const UniqueDir dir(::opendir("/proc"));
  if (dir == nullptr) {
    DebugTrace("ProcessCommandLines:" + Status::FromErrno(errno, "/proc").text);
    return found;
  }
  const std::string wanted = AnsiUpperCase(programFile);
  const std::string wantedName = AnsiUpperCase(ExtractFileName(programFile));
  const uid_t me = ::getuid();
  while (dirent* e = ::readdir(dir.get())) {
    if (!AllDigits(e->d_name)) continue;
    const std::string procDir = std::string("/proc/") + e->d_name;
    struct stat st {};
    if (::stat(procDir.c_str(), &st) != 0 || st.st_uid != me) continue;
    const std::string exe = ReadLink(procDir + "/exe");
    bool match;
    if (!exe.empty()) {
      match = AnsiUpperCase(exe) == wanted;
    } else {
      // Without a readable program path only the program's name is compared.
      std::string comm;
      if (!ReadFileBytes(procDir + "/comm", comm).ok()) continue;
      while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
      match = !wantedName.empty() && AnsiUpperCase(comm) == wantedName;
    }
    if (!match) continue;
    RunningProcess p;
    p.pid = std::atoi(e->d_name);
    // A process that has ended but is not reaped yet (or a kernel thread) has no
    // command line and no program any more: it is no running copy.
    if (!ReadCommandLine(procDir, p.commandLine) || p.commandLine.empty()) continue;
    found.push_back(std::move(p));
  }
  return found;
}

bool ProcessCommandLines(const std::string& programFile, StringList& list) {
  list.Clear();
  for (const auto& p : RunningCopies(programFile)) list.Add(p.commandLine);
  return !list.Empty();
}

bool StopSumatraPdf() {
  // These lines bypass the trace switches. The viewer has no process handle of its own:
  // 1 stands for a shown manual.
  DebuggerOutput(ProgramBaseName + " . " + "fu" + " . SumatraPdfHandle : " + (PdfViewerProcess ? "1" : "0"));
  if (!PdfViewerProcess) return false;
  PdfViewerProcess->Close();
  PdfViewerProcess = nullptr;
  DebuggerOutput(ProgramBaseName + " . " + "fu" + " . TerminateProcess : 0 0:" + SystemErrorText(0));
  return false;
}

void DisableGhosting() {}

}  // namespace kv
