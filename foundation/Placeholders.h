#pragma once
// The foundation's placeholder expander. Job texts (paths, masks, program lines, mail
// and SQL texts) may hold placeholders between percent signs (%isodate%, %TEMP%) and
// small forms: formulas "xi[5*2+3]", "xf[5/2]", "xm(7,3)", "xl{5,3}", text functions
// "x_sl(abc,2)", "x_sr(abc,2)", "x_sm(abc,2,1)". The SQL value forms "x_euro(..)",
// "x_zahl(..)" and "x_date(..)" are the SQL room's (foundation/sql/SqlFormValues.h).
//
// Placeholder names match without regard to case. The formula forms are found
// case-sensitively (XI[..] stays), the text and SQL forms without regard to case.
// Date placeholders take the reference time the caller gives; the "%start..."
// placeholders and "%bak5%".."%bak7%" take the program start time of the context.
// Folder-like placeholders ("%dirdate%", "%dirtime%", ...) separate with "/".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace kv {

class ExpandedText;

// How the expansion puts a value in: as part of the text, which every later step reads
// (a value that names a further placeholder has it expanded), or as a value piece of its
// own (foundation/ExpandedText.h) that no later step looks into.
enum class ValuesAs { Text, Pieces };

// No expansion builds a text beyond this, in its result or in any step on the way: what
// would pass it stays unexpanded.
inline constexpr std::size_t kMaxExpansionBytes = 1u << 20;
// The bytes the expansion steps of this thread have built since the last reset: a test
// reads it to see that the work stays linear in the result, whatever the input.
std::uint64_t ExpansionWork();
void ResetExpansionWork();
void AddExpansionWork(std::size_t bytes);

// The value of an environment variable; empty when it is not set.
using EnvLookup = std::function<std::string(std::string_view name)>;

// The process environment through the replaceable reader. A name that is not set is
// also looked for without regard to case (old job files write %Temp%), and the
// Windows names TEMP, TMP, USERPROFILE, USERNAME and COMPUTERNAME fall back to this
// system's temp folder, home folder, user and computer name.
std::string getEnvVar(std::string_view name);
// Tests put their own environment in; an empty function restores the real one.
void SetEnvReaderForTesting(EnvLookup reader);

// The temp folder and the home folder with a trailing "/"; the folder of the system's
// programs (WINDIR/system32 when WINDIR is set, else /usr/bin).
std::string GetTempDir();
std::string GetUserProfileDir();
std::string GetSystem32Dir();

// What the expansion reads besides the text and the reference time.
struct PlaceholderContext {
  TDateTime programStart = 0.0;              // ProgramStartTime
  EnvLookup env;                             // getEnvVar when empty
  std::function<std::string()> workgroup;    // GetWorkgroupName when empty
  ValuesAs values = ValuesAs::Text;
};
// ProgramStartTime, the process environment and this computer's workgroup.
PlaceholderContext CurrentPlaceholderContext();

// ExpandDateVars, then ExpandEnvVars of its result. The forms of a text given as pieces
// read the values in their arguments.
std::string ExpandVars(std::string_view text, TDateTime reference);
std::string ExpandVars(std::string_view text, TDateTime reference, const PlaceholderContext& ctx);
void ExpandVars(ExpandedText& text, TDateTime reference, const PlaceholderContext& ctx);
// The date, time, start, backup and system placeholders (in eight groups, each only
// while a "%" is left), then ExpandFormulas with protect text "%" and width 0, then
// the text forms x_sl, x_sr and x_sm.
std::string ExpandDateVars(std::string_view text, TDateTime reference);
std::string ExpandDateVars(std::string_view text, TDateTime reference, const PlaceholderContext& ctx);
void ExpandDateVars(ExpandedText& text, TDateTime reference, const PlaceholderContext& ctx);
// Every %NAME% of a set environment variable, paired from left to right ("100%%"
// ends the scan). A value that brings in a name already replaced (its own placeholder,
// or a cycle of variables) is not expanded again: that name stays as written.
std::string ExpandEnvVars(std::string_view text);
std::string ExpandEnvVars(std::string_view text, const EnvLookup& env);
void ExpandEnvVars(ExpandedText& text, const EnvLookup& env, ValuesAs values);

// The formula forms: xm( first, then xi[ (rounded half up, zero-padded to width when
// width > 0), xf[ (FloatToStr), then xm( and xl{ again. A form whose text holds the
// protect text (when not empty) is kept for a later pass. A failed formula gives 0.
// Decimal commas in xi[ and xf[ are read as points.
// Of a text given as pieces, a form reads the values in its text (a value never protects,
// opens or closes a form) and gives the program's own text.
std::string ExpandFormulas(std::string_view text, std::string_view protect, int width);
void ExpandFormulas(ExpandedText& text, std::string_view protect, int width);
// xm(a,b): a mod b (sign of a), "0" when b is 0.
std::string ExpandModulo(std::string_view text, std::string_view protect = {});
// xl{value,digits}: ZeroPadInt64 (a missing or zero width gives 16 digits).
std::string ExpandZeroPad(std::string_view text, std::string_view protect = {});
// The integer before the first "," (the whole text without one) and after it (0 when
// there is none); 0 when the part is not an integer.
int IntBeforeComma(std::string_view text);
int IntAfterComma(std::string_view text);

// x_sl(text,n): the leftmost n characters; x_sr(text,n): the rightmost n; x_sm(text,
// from,count): count characters from position from (1-based). n, from or count of 0
// or less gives the whole argument text between the parentheses. Inner forms first.
// In an expansion with value pieces, the arguments' values are read as they are and a
// part taken of a value is a value again.
std::string ExpandXSl(std::string_view text);
std::string ExpandXSr(std::string_view text);
std::string ExpandXSm(std::string_view text);

}  // namespace kv
