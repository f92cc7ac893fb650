#include "tasks/programs/ExternLog.h"

#include "engine/services/RunContext.h"
#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/TextUtils.h"
#include "jobs/options/ProgramKeywords.h"

namespace kv {

namespace {

std::string Line(const std::string& first, const std::string& second, const std::string& message) {
  return FileStampText(Now()) + " : ( " + first + " " + second + " ) " + message;
}

}  // namespace

void ExternLogInfo(RunContext& run, const std::string& first, const std::string& second, const std::string& message) {
  if (run.SummeLog()) MemoAdd(run.Log().dxMemoAll, "| " + Line(first, second, message));
}

void ExternLogFehlerOK(RunContext& run, const std::string& first, const std::string& second,
                       const std::string& message) {
  // FehlerOK answers whether the run may go on; the break flags it sets carry that.
  (void)run.ReportError(Line(first, second, message));
}

void ExternLogErrLine(RunContext& run, const std::string& first, const std::string& second,
                      const std::string& message) {
  const std::string line = "| " + Line(first, second, message);
  if (run.Checked("ErrorLog")) MemoAdd(run.Log().dxMemoErr, line);
  if (run.SummeLog()) MemoAdd(run.Log().dxMemoAll, line);
}

void CountExternError(RunContext& run) {
  run.Errors().Count(ErrorKind::Extern);
}

void ExternSummary(RunContext& run, const std::string& text) {
  if (run.SummeLog()) MemoAdd(run.Log().dxMemoAll, "| " + FileStampText(Now()) + " : " + text);
}

std::string MaskedParams(const std::string& program, const std::string& params) {
  if (!MentionsKeyword(ProgramKeyword::XMap, program)) return params;
  // Words as xmap reads them: single blanks; the third word is the password.
  std::string out;
  std::size_t start = 0;
  int word = 0;
  while (start <= params.size()) {
    std::size_t end = params.find(' ', start);
    ++word;
    if (word == 3) {
      // From the third word on xmap may take the rest (two blanks end its split), so
      // everything up to the "/user:" word is hidden.
      std::size_t user = params.size();
      for (std::size_t i = start; i + 7 <= params.size(); ++i)
        if (ContainsText(" /user:", std::string_view(params).substr(i, 7), false)) {
          user = i;
          break;
        }
      if (user > start) out += std::string(8, '*');
      out += params.substr(user);
      return out;
    }
    if (end == std::string::npos) {
      out += params.substr(start);
      return out;
    }
    out += params.substr(start, end - start + 1);
    start = end + 1;
  }
  return out;
}

}  // namespace kv
