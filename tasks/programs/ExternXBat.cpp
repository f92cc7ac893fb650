#include "tasks/programs/ExternXBat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/services/RunContext.h"
#include "foundation/DateUtils.h"
#include "foundation/Identity.h"
#include "foundation/SealedValues.h"
#include "foundation/ShellScript.h"
#include "foundation/ShellWords.h"
#include "foundation/TextUtils.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"
#include "tasks/programs/ExternLog.h"
#include "tasks/programs/ValueRefusal.h"

namespace kv {

void RemoveScript(const std::string& script) {
  // Already gone when the shell removed it itself.
  (void)::unlink(script.c_str());
}

Result<XBatLine> ExternXBat(RunContext& engine, const std::string& program, const std::string& member) {
  // The script refers to its values; they reach it through the environment.
  SealedValues seals;
  const ShellScript lines =
      BuildShellScript(ReplaceAllText(engine.ExpandSealed(member, seals), "\xC2\xB6", "\n", true), seals);
  const std::string rest = engine.Expand(ReplaceAllText(program, "xBat", "", false));
  if (!lines.refused.empty()) {
    XBatLine out;
    out.refusals = RefusalTexts(seals, lines.refused);
    out.shown = rest;
    return out;
  }
  std::string dir;
  if (Status s = UserPrivateTempDir(dir); !s.ok()) {
    (void)engine.ReportError(FileStampText(Now()) + " : " + s.text);  // the start failure below is counted
    return s;
  }
  std::string id = RunId;
  for (char& c : id)
    if (c == '/' || c == ' ') c = '_';
  const std::string script = dir + "/karveno-" + FileStampText(Now()) + "-" + id + ".sh";
  ExternLogInfo(engine, "", script, " anlegen");
  UniqueFd fd(::open(script.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700));
  Status written = fd ? WriteAll(fd.Get(), "rm -f -- \"$0\"\n" + lines.text + "\n") : Status::FromErrno(errno, script);
  if (written.ok() && fd.Close() != 0) written = Status::FromErrno(errno, script);
  if (!written.ok()) {
    (void)engine.ReportError(FileStampText(Now()) + " : " + script + " " + written.text);  // counted by the runner
    RemoveScript(script);
    return written;
  }
  Result<std::vector<std::string>> words = SplitShellWords(rest);
  if (!words.ok()) {
    RemoveScript(script);
    return words.status();
  }
  XBatLine out;
  out.line.program = "/bin/sh";
  out.line.env = lines.env;
  out.line.args.push_back(script);
  for (std::string& w : *words) out.line.args.push_back(std::move(w));
  out.shown = Trim(script + " " + rest);
  out.script = script;
  return out;
}

}  // namespace kv
