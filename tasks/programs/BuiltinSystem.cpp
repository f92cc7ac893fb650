// "xfrei" (enough free memory?) and "xservice" (stop, start or restart a service).
#include <exception>

#include "engine/services/RunContext.h"
#include "foundation/ServiceControl.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/Text.h"
#include "tasks/programs/BuiltinCommands.h"
#include "tasks/programs/BuiltinFields.h"
#include "tasks/programs/ExternLog.h"

namespace kv {

BuiltinResult ExternXFrei(BuiltinCall& c) {
  RunContext& e = c.run;
  const std::string prog = Trim(c.program);
  // The job's own blanks around the text go; a value keeps its own.
  const std::string wantedText = ExpandField(e, Trim(c.rawParams));
  std::int64_t wanted = 0;
  if (!TryStrToInt64Trim(wantedText, wanted)) {
    CountExternError(e);
    ExternLogErrLine(e, prog, c.params,
                     " falscher Parameter, Angabe Speicher in MB, z.B.  512  prüft auf 512MB freien Speicher");
    return {};
  }
  // Memory that cannot be read counts as none free: the check fails and says "Frei=0MB".
  const std::int64_t free = GetMemoryMB().value_or(0);
  if (free >= wanted) {
    ExternLogInfo(e, prog, c.params,
                  "Freier Speicher ist OK, Soll=" + wantedText + "MB Frei=" + std::to_string(free) + "MB");
    return {true, 0};
  }
  CountExternError(e);
  ExternLogErrLine(e, c.program, c.params,
                   "Zu wenig freier Speicher, Soll=" + wantedText + "MB Frei=" + std::to_string(free) + "MB");
  return {};
}

BuiltinResult ExternXService(BuiltinCall& c) {
  RunContext& e = c.run;
  const std::string prog = Trim(c.program);
  bool out = false;
  std::string computer, service;
  try {
    // The words of the text as written, each without the job's blanks around it and
    // then expanded: a value is one word and keeps its own blanks.
    std::vector<std::string> words = SplitArgWords(Trim(c.rawParams));
    for (std::string& w : words) w = ExpandField(e, Trim(w));
    if (words.size() < 2) {
      ExternLogFehlerOK(e, prog, c.params, "Bitte angeben : Befehl ServiceName [MaschinenName]");
    } else {
      const std::string command = AsciiLowerCase(words[0]);
      service = words[1];
      computer = words.size() > 2 ? words[2] : std::string();
      if (!computer.empty()) {
        computer = "\\\\" + computer;
        if (computer.rfind("\\\\\\\\", 0) == 0) computer.erase(0, 2);
      }
      auto step = [&](bool start) {
        const char* doing = start ? "wird gestartet" : "wird angehalten";
        const char* done = start ? "wurde gestartet" : "wurde angehalten";
        const char* failed = start ? "konnte nicht gestartet werden" : "konnte nicht angehalten werden";
        ExternLogInfo(e, computer, service, doing);
        try {
          const Status asked = start ? ServiceStart(computer, service) : ServiceStop(computer, service);
          out = asked.ok();
          if (!out && !asked.text.empty()) ExternLogFehlerOK(e, computer, service, asked.text);
        } catch (const std::exception& ex) {
          ExternLogFehlerOK(e, prog, c.params, std::string("Fehler ") + ex.what());
        }
        if (out)
          ExternLogInfo(e, computer, service, done);
        else
          ExternLogFehlerOK(e, computer, service, failed);
      };
      if (command == "stop") {
        step(false);
      } else if (command == "start") {
        step(true);
      } else if (command == "restart") {
        step(false);
        step(true);
      } else {
        ExternLogFehlerOK(e, prog, c.params, "Bitte einen Befehl angeben : stop start restart");
      }
    }
  } catch (const std::exception& ex) {
    ExternLogFehlerOK(e, prog, c.params, std::string("Fehler ") + ex.what());
  }
  // The state at the end, always.
  int state = 0;
  try {
    state = ServiceState(computer, service);
  } catch (const std::exception& ex) {
    ExternLogFehlerOK(e, prog, c.params, std::string("Fehler ") + ex.what());
  }
  if (state != 0)
    ExternLogInfo(e, computer, service, "Status : " + std::to_string(static_cast<std::uint32_t>(state)));
  else
    ExternLogFehlerOK(e, computer, service, "Status : 0");
  return {out, 0};
}

}  // namespace kv
