/*
 * Builds the log file names from folders, address, process id and times, and publishes them as
 * globals. BuildLogFileNames only computes and returns a struct; SetLogFileNames copies it into
 * the globals, so names can be built without touching them.
 */
#include "foundation/LogFiles.h"

#include "foundation/DateUtils.h"
#include "foundation/NumberFormat.h"
#include "platform/FileIo.h"

namespace kv {

std::string LogBase;
std::string JournalBase;
std::string DebugLogFile;
std::string MeldeLogFile;
std::string TimerLogFile;
std::string SqlLogFile;
std::string SqlJournalFile;
std::string CrashReportFile;
std::string TraceLogFile;

std::string LogProcessPart(std::uint32_t ipv4, int processId) {
  std::string part;
  // Highest octet first: for 0x0A000007 shift 24 yields 10, written "010_", and shift 0 yields 7,
  // written "007_".
  for (int shift = 24; shift >= 0; shift -= 8) {
    part += ZeroPadInt64(3, (ipv4 >> shift) & 0xFFu);
    part += "_";
  }
  return part + ZeroPadInt64(5, processId) + "_Process";
}

LogFileNames BuildLogFileNames(const std::string& baseFolder, const std::string& programFolder,
                               const std::string& programBaseName, std::uint32_t ipv4,
                               int processId, TDateTime startTime, TDateTime crashStamp) {
  // Dated by the start time, not the current time, so a process running past the end of a month
  // keeps its folder.
  const std::string dated = "/log/" + YearMonthText("/", startTime);
  const std::string tail = "/" + programBaseName + "/" + LogProcessPart(ipv4, processId) + "_";
  LogFileNames n;
  // The delimiter is dropped because the dated part begins with "/"; otherwise a folder given as
  // "/srv/" would yield "//log".
  n.LogBase = ExcludeTrailingPathDelimiter(baseFolder) + dated + "/exe" + tail;
  n.JournalBase = ExcludeTrailingPathDelimiter(programFolder) + dated + "/rgj" + tail;
  n.DebugLogFile = n.LogBase + "Debug" + "." + "Log";
  n.MeldeLogFile = n.LogBase + "Melde" + "." + "Log";
  n.TimerLogFile = n.LogBase + "Timer" + "." + "Log";
  n.SqlLogFile = n.LogBase + "SQL" + "." + "Log";
  n.SqlJournalFile = n.JournalBase + "SQL" + "_" + DateTextSep("-", startTime) + "." + "SQL";
  n.CrashReportFile = n.LogBase + "BUG" + "_" + FileStampText(crashStamp) + "." + "MBR";
  n.TraceLogFile = n.LogBase + "Trace" + "." + "Log";
  return n;
}

void SetLogFileNames(const LogFileNames& n) {
  LogBase = n.LogBase;
  JournalBase = n.JournalBase;
  DebugLogFile = n.DebugLogFile;
  MeldeLogFile = n.MeldeLogFile;
  TimerLogFile = n.TimerLogFile;
  SqlLogFile = n.SqlLogFile;
  SqlJournalFile = n.SqlJournalFile;
  CrashReportFile = n.CrashReportFile;
  TraceLogFile = n.TraceLogFile;
}

}  // namespace kv
