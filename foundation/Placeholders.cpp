#include "foundation/Placeholders.h"

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "foundation/DateUtils.h"
#include "foundation/FloatText.h"
#include "foundation/Identity.h"
#include "foundation/NumberFormat.h"
#include "foundation/Parser1.h"
#include "foundation/SealedValues.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/ProcessIdentity.h"
#include "platform/Text.h"

extern char** environ;

namespace kv {

namespace {

thread_local std::uint64_t t_expansionWork = 0;

std::mutex g_envMutex;
EnvLookup g_envReader;  // empty: the process environment

std::string ProcessEnv(std::string_view name) {
  std::string n(name);
  if (const char* v = std::getenv(n.c_str())) return v;
  // Windows names are case-insensitive; old job files rely on it. Only an entry's name is
  // read, never its whole value: a long text asks for many names, and one large value
  // measured for each of them made the expansion quadratic.
  for (char** e = environ; e && *e; ++e) {
    const char* entry = *e;
    if (::strnlen(entry, name.size() + 1) <= name.size() || entry[name.size()] != '=') continue;
    const std::string_view entryName(entry, name.size());
    if (entryName.find('=') == std::string_view::npos && AnsiSameText(entryName, name)) {
      return std::string(entry + name.size() + 1);
    }
  }

  std::string upper = AsciiUpperCase(name);
  if (upper == "TEMP" || upper == "TMP") return TempDir();
  if (upper == "USERPROFILE") return HomeDir();
  if (upper == "USERNAME") {
    if (const char* u = std::getenv("USER")) return u;
    return {};
  }
  if (upper == "COMPUTERNAME") return ComputerName();
  return {};
}

std::string Lookup(const EnvLookup& env, std::string_view name) { return env ? env(name) : getEnvVar(name); }

// Byte offset of the code point with the 0-based index (the end when there are fewer).
std::size_t Utf8Offset(std::string_view s, std::size_t index) {
  std::size_t i = 0;
  while (i < s.size() && index > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --index;
  }
  return i;
}

std::string Utf8Mid(std::string_view s, int from, int count) {
  if (from < 1 || count < 1) return {};
  std::size_t a = Utf8Offset(s, static_cast<std::size_t>(from - 1));
  std::size_t b = a + Utf8Offset(s.substr(a), static_cast<std::size_t>(count));
  return std::string(s.substr(a, b - a));
}

// ---- date placeholders -----------------------------------------------------------

struct DateVar {
  const char* name;
  std::string (*value)(TDateTime ref, const PlaceholderContext& ctx);
};

std::string Two(int v) { return ZeroPad(2, v); }
TDateTime PrevMonthDay(TDateTime ref) { return LastOfPrevMonth(ref); }

const std::vector<std::vector<DateVar>>& DateGroups() {
  using C = const PlaceholderContext&;
  static const std::vector<std::vector<DateVar>> groups = {
      {
          {"%datum%", [](TDateTime r, C) { return DateToStr(r); }},
          {"%date%", [](TDateTime r, C) { return DateToStr(r); }},
          {"%isodate%", [](TDateTime r, C) { return DateTextCompact(r); }},
          {"%dirdate%", [](TDateTime r, C) { return DateTextSep("/", r); }},
          {"%logdate%", [](TDateTime r, C) { return DateTextSep("-", r); }},
          {"%isojahrmonat%", [](TDateTime r, C) { return YearMonthCompact(r); }},
          {"%dirjahrmonat%", [](TDateTime r, C) { return YearMonthText("/", r); }},
          {"%logjahrmonat%", [](TDateTime r, C) { return YearMonthText("-", r); }},
      },
      {
          {"%gestern%", [](TDateTime r, C) { return DateToStr(r - 1.0); }},
          {"%yesterday%", [](TDateTime r, C) { return DateToStr(r - 1.0); }},
          {"%morgen%", [](TDateTime r, C) { return DateToStr(r + 1.0); }},
          {"%tomorrow%", [](TDateTime r, C) { return DateToStr(r + 1.0); }},
      },
      {
          {"%wtag%", [](TDateTime r, C) { return std::to_string(IsoDayOfWeek(r)); }},
          {"%wday%", [](TDateTime r, C) { return std::to_string(IsoDayOfWeek(r)); }},
          {"%tag%", [](TDateTime r, C) { return DayText(r); }},
          {"%day%", [](TDateTime r, C) { return DayText(r); }},
          {"%woche%", [](TDateTime r, C) { return Two(WeekNumber(r)); }},
          {"%week%", [](TDateTime r, C) { return Two(WeekNumber(r)); }},
          {"%month%", [](TDateTime r, C) { return MonthText(r); }},
          {"%monat%", [](TDateTime r, C) { return MonthText(r); }},
          {"%vortag%", [](TDateTime r, C) { return DayText(r - 1.0); }},
          {"%vormonat%", [](TDateTime r, C) { return MonthText(PrevMonthDay(r)); }},
      },
      {
          {"%year%", [](TDateTime r, C) { return Two(YearOfDate(r)); }},
          {"%jahr%", [](TDateTime r, C) { return Two(YearOfDate(r)); }},
          {"%vorjahr%", [](TDateTime r, C) { return std::to_string(YearOfDate(r) - 1); }},
          {"%vormonatjahr%", [](TDateTime r, C) { return std::to_string(YearOfDate(PrevMonthDay(r))); }},
          {"%vormonatltag%", [](TDateTime r, C) { return DayText(PrevMonthDay(r)); }},
      },
      {
          {"%wtagKurz%", [](TDateTime r, C) { return DayNameShort(r); }},
          {"%wdayShort%", [](TDateTime r, C) { return DayNameShort(r); }},
          {"%wtagLang%", [](TDateTime r, C) { return DayNameLong(r); }},
          {"%wdayLong%", [](TDateTime r, C) { return DayNameLong(r); }},
          {"%monatKurz%", [](TDateTime r, C) { return MonthNameShort(r); }},
          {"%monthShort%", [](TDateTime r, C) { return MonthNameShort(r); }},
          {"%monatLang%", [](TDateTime r, C) { return MonthNameLong(r); }},
          {"%monthLong%", [](TDateTime r, C) { return MonthNameLong(r); }},
      },
      {
          {"%zeit%", [](TDateTime r, C) { return TimeToStr(r); }},
          {"%time%", [](TDateTime r, C) { return TimeToStr(r); }},
          {"%isotime%", [](TDateTime r, C) { return TimeTextCompact(r); }},
          {"%dirtime%", [](TDateTime r, C) { return TimeMsTextSep("/", r); }},
          {"%logtime%", [](TDateTime r, C) { return TimeMsTextSep("-", r); }},
          {"%startisotime%", [](TDateTime, C c) { return TimeTextCompact(c.programStart); }},
          {"%startdirtime%", [](TDateTime, C c) { return TimeMsTextSep("/", c.programStart); }},
          {"%startlogtime%", [](TDateTime, C c) { return TimeMsTextSep("-", c.programStart); }},
          {"%startisodate%", [](TDateTime, C c) { return DateTextCompact(c.programStart); }},
          {"%startdirdate%", [](TDateTime, C c) { return DateTextSep("/", c.programStart); }},
          {"%startlogdate%", [](TDateTime, C c) { return DateTextSep("-", c.programStart); }},
          {"%startisojahrmonat%", [](TDateTime, C c) { return YearMonthCompact(c.programStart); }},
          {"%startdirjahrmonat%", [](TDateTime, C c) { return YearMonthText("/", c.programStart); }},
          {"%startlogjahrmonat%", [](TDateTime, C c) { return YearMonthText("-", c.programStart); }},
      },
      {
          {"%stunde%", [](TDateTime r, C) { return HourText(r); }},
          {"%hour%", [](TDateTime r, C) { return HourText(r); }},
          {"%minute%", [](TDateTime r, C) { return MinuteText(r); }},
          {"%sekunde%", [](TDateTime r, C) { return SecondText(r); }},
          {"%second%", [](TDateTime r, C) { return SecondText(r); }},
          {"%milli%", [](TDateTime r, C) { return MilliText(r); }},
          {"%bak5%", [](TDateTime, C c) { return RotationCode(5, c.programStart); }},
          {"%bak6%", [](TDateTime, C c) { return RotationCode(6, c.programStart); }},
          {"%bak7%", [](TDateTime, C c) { return RotationCode(7, c.programStart); }},
      },
      {
          {"%system32%", [](TDateTime, C) { return GetSystem32Dir(); }},
          {"%pipe%", [](TDateTime, C) { return std::string(" > temp.log 2>&1"); }},
          {"%workgroup%", [](TDateTime, C c) { return c.workgroup ? c.workgroup() : GetWorkgroupName(); }},
      },
  };
  return groups;
}

// The letters (folded) that follow a "%" somewhere in the text: a placeholder name can
// only be there when its first letter is among them, so a text of many signs is not
// searched once for every name.
std::bitset<26> LettersAfterPercent(std::string_view text) {
  std::bitset<26> seen;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    const char c = static_cast<char>(text[i + 1] | 0x20);
    if (c >= 'a' && c <= 'z') seen.set(static_cast<std::size_t>(c - 'a'));
  }
  return seen;
}

bool MayHold(const std::bitset<26>& letters, std::string_view name) {
  const char c = name.size() > 1 ? static_cast<char>(name[1] | 0x20) : '\0';
  return c < 'a' || c > 'z' || letters.test(static_cast<std::size_t>(c - 'a'));
}

// ---- formula forms ---------------------------------------------------------------

// One kind of form: opening, closing, the mark that hides a kept form, and what the
// form's text is replaced by.
struct FormKind {
  std::string_view open;
  std::string_view close;
  std::string_view mark;
};

constexpr FormKind kIntForm{"xi[", "]", "x.i.["};
constexpr FormKind kFloatForm{"xf[", "]", "x.f.["};
constexpr FormKind kModForm{"xm(", ")", "x.m.("};
constexpr FormKind kPadForm{"xl{", "}", "x.l.{"};

// Built anew rather than replaced in place: every mark shortened in place moved the rest
// of the text.
std::string Unmark(const std::string& text, const FormKind& kind) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t p; (p = text.find(kind.mark, from)) != std::string::npos; from = p + kind.mark.size()) {
    out.append(text, from, p - from);
    out += kind.open;
  }
  out.append(text, from, std::string::npos);
  return out;
}

// Runs the forms of one kind from left to right. The text between the first opening and
// the next closing is the form's text; an empty one ends the pass. Returns whether a
// form was kept (marked) because it held the protect text.
// One pass: a form's result is a number, which never makes a new opening with what is
// around it, so the text before the next opening is done and is not searched again.
// Nested openings share their closing and their protect text, so both are found once
// and kept until the search has passed them.
template <typename Eval>
bool RunForms(std::string& text, const FormKind& kind, std::string_view protect, Eval eval,
              const SealedValues* seals = nullptr) {
  constexpr std::size_t npos = std::string::npos;
  bool kept = false;
  std::string out;
  std::size_t done = 0;   // text[0, done) is in out
  std::size_t close = 0;  // the next closing at or after the last form's text
  std::size_t guard = 0;  // the next protect text at or after it
  for (std::size_t at = 0;;) {
    const std::size_t open = text.find(kind.open, at);
    if (open == npos) break;
    const std::size_t from = open + kind.open.size();
    if (close < from) close = text.find(kind.close, from);
    if (close == npos || close == from) break;
    out.append(text, done, open - done);
    if (!protect.empty()) {
      if (guard != npos && guard < from) guard = text.find(protect, from);
      if (guard != npos && guard + protect.size() <= close) {
        out += kind.mark;
        kept = true;
        done = at = from;
        continue;
      }
    }
    const std::string inner = text.substr(from, close - from);
    out += eval(seals ? seals->Open(inner) : inner);
    done = at = close + kind.close.size();
  }
  if (done == 0) return kept;
  out.append(text, done, npos);
  AddExpansionWork(out.size());
  text.swap(out);
  return kept;
}

std::string CommasToPoints(std::string s) {
  for (char& c : s) {
    if (c == ',') c = '.';
  }
  return s;
}

bool ModuloPass(std::string& text, std::string_view protect, const SealedValues* seals = nullptr) {
  return RunForms(
      text, kModForm, protect,
      [](const std::string& inner) {
        long long a = IntBeforeComma(inner), b = IntAfterComma(inner);
        // b of -1 would overflow for the smallest a; the remainder is 0 anyway.
        if (b == 0 || b == -1) return std::string("0");
        return std::to_string(a % b);
      },
      seals);
}

bool ZeroPadPass(std::string& text, std::string_view protect, const SealedValues* seals = nullptr) {
  return RunForms(
      text, kPadForm, protect,
      [](const std::string& inner) { return ZeroPadInt64(IntAfterComma(inner), IntBeforeComma(inner)); }, seals);
}

// ---- text forms ------------------------------------------------------------------

enum class TextForm { Left, Right, Mid };

std::string ExpandTextForm(std::string_view input, std::string_view opening, TextForm form, SealedValues* seals) {
  std::string text(input);
  auto valueOf = [seals](const std::string& part) { return seals ? seals->Open(part) : part; };
  for (;;) {
    int open = LastPosCase(opening, text, false);
    if (open == 0) break;
    std::size_t o = static_cast<std::size_t>(open - 1);
    std::size_t close = text.find(')', o + opening.size());
    if (close == std::string::npos) break;
    std::size_t argFrom = o + opening.size();
    std::string whole = text.substr(o, close + 1 - o);
    std::string inner = text.substr(argFrom, close - argFrom);
    std::size_t c1 = inner.find(',');
    const std::string sealedArg = inner.substr(0, c1);
    const std::string arg = valueOf(sealedArg);
    std::string replacement;
    if (form == TextForm::Mid) {
      std::size_t c2 = c1 == std::string::npos ? std::string::npos : inner.find(',', c1 + 1);
      std::size_t cl = inner.rfind(',');
      std::string fromText = c1 == std::string::npos ? "" : inner.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
      std::string countText = cl == std::string::npos ? "" : inner.substr(cl + 1);
      int from = StrToIntTrim(valueOf(fromText), 0), count = StrToIntTrim(valueOf(countText), 0);
      replacement = from <= 0 || count <= 0 ? inner : Utf8Mid(arg, from, count);
    } else {
      int n = c1 == std::string::npos ? 0 : StrToIntTrim(valueOf(inner.substr(c1 + 1)), 0);
      if (n <= 0) {
        replacement = inner;
      } else {
        replacement = form == TextForm::Left ? TruncateText(arg, n) : RightText(arg, n);
      }
    }
    // A part of a value is a value.
    if (seals && replacement != inner && SealedValues::HasMarks(sealedArg)) replacement = seals->Seal(replacement);
    // The form is shorter than before after every round, so the loop ends.
    int first = PosCase(whole, text, false);
    std::size_t at = first > 0 ? static_cast<std::size_t>(first - 1) : o;
    text.replace(at, whole.size(), replacement);
  }
  return text;
}

}  // namespace

std::string getEnvVar(std::string_view name) {
  EnvLookup reader;
  {
    std::lock_guard<std::mutex> lock(g_envMutex);
    reader = g_envReader;
  }
  if (name.empty()) return {};
  return reader ? reader(name) : ProcessEnv(name);
}

void SetEnvReaderForTesting(EnvLookup reader) {
  std::lock_guard<std::mutex> lock(g_envMutex);
  g_envReader = std::move(reader);
}

std::uint64_t ExpansionWork() { return t_expansionWork; }
void ResetExpansionWork() { t_expansionWork = 0; }
void AddExpansionWork(std::size_t bytes) { t_expansionWork += bytes; }

std::string GetTempDir() { return IncludeTrailingPathDelimiter(TempDir()); }
std::string GetUserProfileDir() { return IncludeTrailingPathDelimiter(HomeDir()); }

std::string GetSystem32Dir() {
  std::string windir = getEnvVar("WINDIR");
  if (!windir.empty()) return windir + "/system32";
  return "/usr/bin";
}

PlaceholderContext CurrentPlaceholderContext() {
  PlaceholderContext ctx;
  ctx.programStart = ProgramStartTime;
  return ctx;
}

std::string ExpandVars(std::string_view text, TDateTime reference) {
  return ExpandVars(text, reference, CurrentPlaceholderContext());
}

std::string ExpandVars(std::string_view text, TDateTime reference, const PlaceholderContext& ctx) {
  return ExpandEnvVars(ExpandDateVars(text, reference, ctx), ctx.env, ctx.seals);
}

std::string ExpandDateVars(std::string_view text, TDateTime reference) {
  return ExpandDateVars(text, reference, CurrentPlaceholderContext());
}

std::string ExpandDateVars(std::string_view input, TDateTime reference, const PlaceholderContext& ctx) {
  std::string text(input);
  std::string next;
  for (const auto& group : DateGroups()) {
    if (text.find('%') == std::string::npos) break;
    std::bitset<26> letters = LettersAfterPercent(text);
    for (const DateVar& v : group) {
      // Each occurrence once, left to right, and never past the limit: linear in the result.
      if (!MayHold(letters, v.name) || !ContainsText(v.name, text, false)) continue;
      std::string value = v.value(reference, ctx);
      // "%pipe%" is shell syntax by its purpose, not a value.
      if (ctx.seals && std::string_view(v.name) != "%pipe%") {
        // The system folder and the workgroup come from this computer, the rest are the
        // program's own date and time forms.
        const bool outside = std::string_view(v.name) == "%system32%" || std::string_view(v.name) == "%workgroup%";
        value = ctx.seals->Seal(std::move(value), v.name, outside ? ValueSource::Outside : ValueSource::Program);
      }
      if (ReplaceEachTextWithin(text, v.name, value, false, kMaxExpansionBytes, next)) {
        AddExpansionWork(next.size());
        text.swap(next);
        // A value may begin a further name with the sign before it.
        letters = LettersAfterPercent(text);
      }
    }
  }
  text = ExpandFormulas(text, "%", 0, ctx.seals);
  text = ExpandXSl(text, ctx.seals);
  text = ExpandXSr(text, ctx.seals);
  return ExpandXSm(text, ctx.seals);
}

std::string ExpandEnvVars(std::string_view text) { return ExpandEnvVars(text, EnvLookup{}); }

std::string ExpandEnvVars(std::string_view text, const EnvLookup& env, SealedValues* seals) {
  // Left to right over one text: rest[0, pos) is done. A name that is set is replaced
  // in all of what follows at once, and the scan goes on at its first value, so a value
  // that names further variables has them expanded as well.
  std::string rest(text);
  std::size_t pos = 0;
  // Names already put in; finding one again means a value brought its own name back.
  std::set<std::string> replaced;
  // A name asked for once is not asked for again: a long text names the same few often.
  std::unordered_map<std::string, std::string> known;
  std::string next;
  for (;;) {
    const std::size_t open = rest.find('%', pos);
    if (open == std::string::npos) break;
    const std::size_t close = rest.find('%', open + 1);
    if (close == std::string::npos || close == open + 1) break;
    const std::string name = rest.substr(open + 1, close - open - 1);
    const std::string folded = AnsiLowerCase(name);
    std::string value;
    if (!replaced.count(folded)) {
      auto found = known.find(name);
      if (found == known.end()) found = known.emplace(name, Lookup(env, name)).first;
      value = found->second;
    }
    if (!value.empty()) {
      if (seals) value = seals->Seal(std::move(value), "%" + name + "%");
      const std::string_view tail = std::string_view(rest).substr(open);
      const std::size_t room = open < kMaxExpansionBytes ? kMaxExpansionBytes - open : 0;
      if (ReplaceEachTextWithin(tail, "%" + name + "%", value, false, room, next)) {
        AddExpansionWork(next.size());
        replaced.insert(folded);
        rest.resize(open);
        rest += next;
        pos = open;
        continue;
      }
    }
    // Not set (or not to be expanded): keep it and scan on behind its closing "%".
    pos = close + 1;
  }
  return rest;
}

std::string ExpandFormulas(std::string_view input, std::string_view protect, int width, const SealedValues* seals) {
  std::string text(input);
  bool keptMod = ModuloPass(text, protect, seals);
  bool keptInt = RunForms(
      text, kIntForm, protect,
      [width](const std::string& inner) {
        std::int64_t v = RoundHalfUp(FormulaValue(CommasToPoints(inner)));
        return width > 0 ? ZeroPadInt64(width, v) : std::to_string(v);
      },
      seals);
  bool keptFloat = RunForms(
      text, kFloatForm, protect,
      [](const std::string& inner) { return FloatToStr(FormulaValue(CommasToPoints(inner))); }, seals);
  keptMod = ModuloPass(text, protect, seals) || keptMod;
  bool keptPad = ZeroPadPass(text, protect, seals);
  if (keptInt) text = Unmark(text, kIntForm);
  if (keptFloat) text = Unmark(text, kFloatForm);
  if (keptMod) text = Unmark(text, kModForm);
  if (keptPad) text = Unmark(text, kPadForm);
  return text;
}

std::string ExpandModulo(std::string_view input, std::string_view protect) {
  std::string text(input);
  if (ModuloPass(text, protect)) text = Unmark(text, kModForm);
  return text;
}

std::string ExpandZeroPad(std::string_view input, std::string_view protect) {
  std::string text(input);
  if (ZeroPadPass(text, protect)) text = Unmark(text, kPadForm);
  return text;
}

int IntBeforeComma(std::string_view text) {
  std::size_t c = text.find(',');
  return StrToIntTrim(text.substr(0, c), 0);
}

int IntAfterComma(std::string_view text) {
  std::size_t c = text.find(',');
  if (c == std::string_view::npos) return 0;
  return StrToIntTrim(text.substr(c + 1), 0);
}

std::string ExpandXSl(std::string_view text, SealedValues* seals) {
  return ExpandTextForm(text, "x_sl(", TextForm::Left, seals);
}
std::string ExpandXSr(std::string_view text, SealedValues* seals) {
  return ExpandTextForm(text, "x_sr(", TextForm::Right, seals);
}
std::string ExpandXSm(std::string_view text, SealedValues* seals) {
  return ExpandTextForm(text, "x_sm(", TextForm::Mid, seals);
}

}  // namespace kv
