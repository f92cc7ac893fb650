#pragma once
// Job variable expansion: a path, mask, program line, mail or SQL text of a job turned
// into its final form at the moment it is used.
//
// getkarvenovar replaces the job variables ("%quelle%", "%cnt3%", "%logbuch%",
// "%mvar_XMSI%" ...) from the job session's option model and job state, then the date,
// start, environment and text-function placeholders (foundation/Placeholders.h), and
// evaluates the formula forms. A value is final: nothing inside it is expanded (a file
// named "x%zdatei%y.txt" stays that name); an option text that is job text itself
// (the roots, protocol files, info fields) is expanded on its own first. "<%" and "%>" each end
// as "%%" (for batch lines: "<%i" gives "%%i").
//
// The expansion reads no window and no engine: the engine keeps the display options
// AktPfad, AktZiel and AktDatei and the counters of the model current; everything
// else of the system comes through JobVarEnvironment, whose empty members mean the
// real process (ProgramStartTime, the environment, this computer).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ExpandedText.h"
#include "foundation/Placeholders.h"
#include "foundation/ShareReachability.h"
#include "jobs/options/JobSession.h"
#include "platform/DateTime.h"
#include "platform/Status.h"

namespace kv {

// How "%mvar_<password control>%" expands. Masked is for every text that may be
// logged or shown; Clear only for a text handed straight to a program or a login.
enum class SecretForm { Masked, Clear };

// The value a password control gives in the masked form.
inline constexpr std::string_view kMaskedPassword = "********";

struct JobVarEnvironment {
  std::optional<TDateTime> programStart;           // ProgramStartTime
  EnvLookup env;                                   // getEnvVar
  std::function<std::string()> workgroup;          // GetWorkgroupName
  std::function<std::string()> programFolder;      // GetExeDir
  std::function<std::string()> freeMemoryText;     // free physical memory, "1.234 MB"
  std::function<std::string(std::string_view separator)> ip4Text;  // MyIP4Text(15, sep)
  std::function<ShareState(std::string_view path)> shareCheck;     // CheckShareReachable
  // Server, share and volume label of a path (%qhost%, %qshare%, %qlabel% ...).
  std::function<std::string(std::string_view path)> pathHost;
  std::function<std::string(std::string_view path)> pathShare;
  std::function<std::string(std::string_view path)> volumeLabel;
};

struct JobVarResult {
  // The expanded text; empty when the share of the text cannot be reached.
  std::string text;
  // Not ok: the server or mount of the text is unreachable. The status text is the
  // message for the log ("Server pc7 is offline or try ping pc7 or try \\ip"); it is
  // never a path, and nothing may be created under it.
  Status status;
  // The text holds a clear password (only with SecretForm::Clear): never log it.
  bool containsSecret = false;
  bool ok() const { return status.ok(); }
};

// Whether getkarvenovar could change the text at all: only a text holding one of its
// markers can. Most texts (a file's folder) hold none, and this test runs for every file.
bool MayHoldJobVariables(std::string_view text);

JobVarResult getkarvenovar(std::string_view text, TDateTime time, const JobSession& session,
                           const JobVarEnvironment& env = {}, SecretForm secrets = SecretForm::Masked);

// getkarvenovar with every value a piece of its own (ExpandedText::Open gives the text
// getkarvenovar gives, but for the limit: these pieces are not held to it).
struct JobVarPieces {
  ExpandedText text;
  Status status;  // as JobVarResult's
  bool containsSecret = false;
  bool ok() const { return status.ok(); }
};
JobVarPieces getkarvenovarPieces(std::string_view text, TDateTime time, const JobSession& session,
                                 const JobVarEnvironment& env = {}, SecretForm secrets = SecretForm::Masked);

// getkarvenovar at the run's time base (the session's RunStartTime).
JobVarResult ExpandJobText(std::string_view text, const JobSession& session, const JobVarEnvironment& env = {},
                           SecretForm secrets = SecretForm::Masked);

// Every occurrence of oldText replaced by newText (case-sensitively when caseSensitive),
// left to right, without looking into what was put in.
std::string changeStr2(std::string_view text, std::string_view oldText, std::string_view newText,
                       bool caseSensitive);
// changeStr2, then the formula forms of the whole result with protect text "%" and the
// width (the counter variables: xi[%cnt3%] with a counter of 7 gives 007).
std::string changeStr3(std::string_view text, std::string_view oldText, std::string_view newText,
                       bool caseSensitive, int width);

// The control names that "%mvar_<name>%" may name, in the order they are tried.
const std::vector<std::string>& ControlTextVariables();

}  // namespace kv
