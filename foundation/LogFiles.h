#pragma once
// The names of the process's log files, built once by the start-up.
//
// LogBase:     <base>/log/YYYY/MM/exe/<program>/<ip>_<pid>_Process_
// JournalBase: <program folder>/log/YYYY/MM/rgj/<program>/<ip>_<pid>_Process_
// where <base> is the "/log=" folder when it exists, else the program folder, <ip>
// the four octets as three digits joined by "_" and <pid> the process id with at
// least five digits. A process whose address and id repeat in the same month
// continues its predecessor's files.
#include <cstdint>
#include <string>

#include "platform/DateTime.h"

namespace kv {

extern std::string LogBase;
extern std::string JournalBase;
extern std::string DebugLogFile;     // LogBase + "Debug.Log"
extern std::string MeldeLogFile;     // LogBase + "Melde.Log"
extern std::string TimerLogFile;     // LogBase + "Timer.Log"
extern std::string SqlLogFile;       // LogBase + "SQL.Log"
extern std::string SqlJournalFile;   // JournalBase + "SQL_YYYY-MM-DD.SQL"
extern std::string CrashReportFile;  // LogBase + "BUG_" + file stamp + ".MBR"
// The debugger output of this platform while a trace switch is on (see Trace.h).
extern std::string TraceLogFile;     // LogBase + "Trace.Log"

struct LogFileNames {
  std::string LogBase, JournalBase;
  std::string DebugLogFile, MeldeLogFile, TimerLogFile, SqlLogFile, SqlJournalFile,
      CrashReportFile, TraceLogFile;
};

// "010_000_000_007_00123_Process" for 10.0.0.7 and process 123.
std::string LogProcessPart(std::uint32_t ipv4, int processId);

// baseFolder: the "/log=" folder or the program folder; startTime dates the folders
// and the journal; crashStamp is the moment in the crash report's name.
LogFileNames BuildLogFileNames(const std::string& baseFolder, const std::string& programFolder,
                               const std::string& programBaseName, std::uint32_t ipv4,
                               int processId, TDateTime startTime, TDateTime crashStamp);

// Sets the globals above.
void SetLogFileNames(const LogFileNames& names);

}  // namespace kv
