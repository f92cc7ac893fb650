// The program's version information. Linux programs carry no version resource: the
// record is built into the program, its version from the project's version number.
#include <string>
#include <utility>
#include <vector>

#include "foundation/SecretSwitches.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "platform/DateTime.h"
#include "platform/EventPump.h"
#include "platform/FileTimes.h"

#ifndef KV_VERSION
#define KV_VERSION "0.0.0"
#endif

namespace kv {

std::string ProgCompanyName;
std::string ProgVersionFileName;
std::string ProgFileVersion;
std::string ProgVersionTitle;

namespace {

// Language 0409 (US English) with code page 04E4 (1252), as the old resource declared.
constexpr const char* kLangCharSet = "040904E4";

std::vector<std::pair<std::string, std::string>> VersionRecord() {
  return {
      {"CompanyName", kMakerFolderName},
      {"FileDescription", "KARVENO"},
      {"FileVersion", ProgramVersion()},
      {"InternalName", "karveno"},
      {"LegalCopyright", std::string("Copyright ") + kMakerFolderName},
      {"LegalTradeMarks", ""},
      {"OriginalFilename", "karveno"},
      {"ProductName", "KARVENO"},
      {"ProductVersion", ProgramVersion()},
      {"Comments", ""},
  };
}

}  // namespace

const char* ProgramVersion() { return KV_VERSION; }

// Lines are appended, not put in place of old ones, so the line numbers hold only for a list that
// starts empty. With a null list a local one takes the lines, and the call still sets the four
// globals and writes the trace.
void ProgramVersionInfo(StringList* list, bool names) {
  StringList own;
  StringList& l = list ? *list : own;
  const auto record = VersionRecord();
  std::size_t size = 0;
  // Counted from the record itself: name, value and 2 for each entry, so InternalName with
  // "karveno" adds 12 + 7 + 2 = 21.
  for (const auto& [k, v] : record) size += k.size() + v.size() + 2;
  l.Add("FileVersionInfoSize=" + std::to_string(size));
  l.Add(names ? std::string("LangCharSetID=") + kLangCharSet : std::string(kLangCharSet));
  for (const auto& [key, value] : record) {
    // The "?" is for the list only; the globals below take the value as it stands.
    const std::string v = value.empty() ? "?" : value;
    l.Add(names ? key + "=" + v : v);
    if (key == "CompanyName") ProgCompanyName = value;
    if (key == "FileVersion") ProgFileVersion = value;
    if (key == "OriginalFilename") ProgVersionFileName = value;
  }
  // Joined after the loop because it needs all three globals filled.
  ProgVersionTitle = ProgCompanyName + " - " + ProgVersionFileName + " - " + ProgFileVersion;

  const std::string exe = GetExeFileName();
  FileTimesInfo t;
  const bool haveTime = GetFileTimes(exe, t).ok();
  const std::string date = haveTime ? DateToStr(t.write) : std::string();
  const std::string time = haveTime ? TimeToStr(t.write) : std::string();
  l.Add(names ? "Program-FileDate=" + date : date);
  l.Add(names ? "Program-FileTime=" + time : time);
  l.Add("Program-FileName=" + exe);
  // Masked before it enters the list, since the whole list goes to the trace below.
  l.Add("Program-StartPar=" + MaskSecretSwitches(CommandLineParams(), " "));
  while (l.Count() < 15) l.Add("");
  DebugTraceLines(l);
  ProcessMessages();
}

}  // namespace kv
