#pragma once
// "xbat": the parameter text is a shell script ("¶" between its lines), written into
// the per-user private temporary folder and run by /bin/sh with the rest of the program
// text as its arguments. The script refers to the values of its placeholders, which
// reach the shell through its environment (foundation/shell/ShellScript.h).
#include <string>
#include <vector>

#include "foundation/ProcessRun.h"
#include "platform/Result.h"

namespace kv {

class RunContext;

struct XBatLine {
  ProcessLine line;     // /bin/sh script args...
  std::string shown;    // script path and arguments, for the log lines
  std::string script;   // the script file
  std::vector<std::string> refusals;  // values the script may not take: nothing is written
};

// Writes the script (created exclusively, mode 0700; its first line removes it as soon
// as the shell has opened it) and answers how to start it; with a value the script may
// not take where it stands, it writes nothing and answers the refusal. Fails with a German text
// when the script cannot be written. The program text and the member are as written:
// both are expanded here, the rest of the program text split into words before.
Result<XBatLine> ExternXBat(RunContext& run, const std::string& program, const std::string& member);
// Removes a script that was not started or whose shell ended before it opened it.
void RemoveScript(const std::string& script);

}  // namespace kv
