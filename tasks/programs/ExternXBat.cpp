#include "tasks/programs/ExternXBat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/services/RunContext.h"
#include "foundation/DateUtils.h"
#include "foundation/Identity.h"
#include "foundation/ExpandedText.h"
#include "foundation/shell/ShellScript.h"
#include "foundation/shell/ShellWords.h"
#include "foundation/TextUtils.h"
#include "jobs/options/ProgramKeywords.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"
#include "tasks/programs/ExternLog.h"
#include "foundation/shell/ValueRefusal.h"

namespace kv {

void RemoveScript(const std::string& script) {
  // Already gone when the shell removed it itself.
  (void)::unlink(script.c_str());
}

namespace {

// Two runs (or two calls within the same millisecond) can arrive at one name: the next
// free name with a number gets the script, so that neither run writes or removes the
// other's.
UniqueFd CreateScriptFile(std::string& script, const std::string& stem) {
  constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  UniqueFd fd(::open(script.c_str(), kOpenFlags, 0700));
  for (int n = 2; !fd && errno == EEXIST && n < 1000; ++n) {
    const std::string next = stem + "-" + std::to_string(n) + ".sh";
    fd = UniqueFd(::open(next.c_str(), kOpenFlags, 0700));
    if (fd || errno != EEXIST) script = next;
  }
  return fd;
}

}  // namespace

Result<XBatLine> ExternXBat(RunContext& run, const std::string& program, const std::string& member) {
  // The script refers to its values; they reach it through the environment. Its lines
  // are the job's own "¶" signs.
  ExpandedText body;
  (void)ReplaceEachWithin(run.ExpandPieces(member), "\xC2\xB6", ExpandedText("\n"), true,
                          static_cast<std::size_t>(-1), body);  // no limit: it always fits
  const ShellScript lines = BuildShellScript(body);
  // The rest of the program text gives the script's arguments: split as written, a value
  // one argument.
  const ExpandedText restPieces =
      run.ExpandPieces(ReplaceAllText(program, KeywordText(ProgramKeyword::XBat), "", false));
  const std::string rest = restPieces.Open();
  if (!lines.refused.empty()) {
    XBatLine out;
    out.refusals = RefusalTexts(lines.refused);
    out.shown = rest;
    return out;
  }
  std::string dir;
  if (Status s = UserPrivateTempDir(dir); !s.ok()) {
    (void)run.ReportError(FileStampText(Now()) + " : " + s.text);  // the start failure below is counted
    return s;
  }
  std::string id = RunId;
  for (char& c : id)
    if (c == '/' || c == ' ') c = '_';
  const std::string stem = dir + "/karveno-" + FileStampText(Now()) + "-" + id;
  std::string script = stem + ".sh";
  UniqueFd fd = CreateScriptFile(script, stem);
  const int openErr = errno;
  const bool created = static_cast<bool>(fd);
  ExternLogInfo(run, "", script, " anlegen");
  Status written = created ? WriteAll(fd.Get(), "rm -f -- \"$0\"\n" + lines.text + "\n") : Status::FromErrno(openErr, script);
  if (written.ok() && fd.Close() != 0) written = Status::FromErrno(errno, script);
  if (!written.ok()) {
    (void)run.ReportError(FileStampText(Now()) + " : " + script + " " + written.text);  // counted by the runner
    // Only a script this call made is removed: a name it could not take is another run's.
    if (created) RemoveScript(script);
    return written;
  }
  Result<std::vector<ExpandedText>> words = SplitShellWords(restPieces);
  if (!words.ok()) {
    RemoveScript(script);
    return words.status();
  }
  XBatLine out;
  out.line.program = "/bin/sh";
  out.line.env = lines.env;
  out.line.args.push_back(script);
  for (const ExpandedText& w : *words) out.line.args.push_back(w.Open());
  out.shown = Trim(script + " " + rest);
  out.script = script;
  return out;
}

}  // namespace kv
