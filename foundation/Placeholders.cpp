#include "foundation/Placeholders.h"

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "foundation/DateUtils.h"
#include "foundation/ExpandedText.h"
#include "foundation/FloatText.h"
#include "foundation/Identity.h"
#include "foundation/NumberFormat.h"
#include "foundation/Parser1.h"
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
std::bitset<26> LettersAfterPercent(const ExpandedText& text) {
  std::bitset<26> seen;
  for (const ExpandedText::Piece& p : text.Pieces()) {
    for (std::size_t i = 0; i + 1 < p.text.size(); ++i) {
      if (p.text[i] != '%') continue;
      const char c = static_cast<char>(p.text[i + 1] | 0x20);
      if (c >= 'a' && c <= 'z') seen.set(static_cast<std::size_t>(c - 'a'));
    }
  }
  return seen;
}

bool MayHold(const std::bitset<26>& letters, std::string_view name) {
  const char c = name.size() > 1 ? static_cast<char>(name[1] | 0x20) : '\0';
  return c < 'a' || c > 'z' || letters.test(static_cast<std::size_t>(c - 'a'));
}

// ---- formula forms ---------------------------------------------------------------

using Place = ExpandedText::Place;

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

void Unmark(ExpandedText& text, const FormKind& kind) {
  ExpandedText out;
  if (ReplaceEachWithin(text, kind.mark, ExpandedText(kind.open), true, static_cast<std::size_t>(-1), out))
    text = std::move(out);
}

// Runs the forms of one kind from left to right. The text between the first opening and
// the next closing is the form's text; an empty one ends the pass. Returns whether a
// form was kept (marked) because it held the protect text.
// One pass: a form's result is a number, which never makes a new opening with what is
// around it, so the text before the next opening is done and is not searched again.
// Nested openings share their closing and their protect text, so both are found once
// and kept until the search has passed them.
// Only the job's own text holds openings, closings and the protect text; a form reads
// the values in its text as they are, and its result is the program's own text.
template <typename Eval>
bool RunForms(ExpandedText& text, const FormKind& kind, std::string_view protect, Eval eval) {
  const Place end = text.End();
  bool kept = false;
  ExpandedText out;
  Place done = text.Begin();  // the text before done is in out
  bool closeFound = false, guardFound = false;
  Place close;  // the next closing at or after the last form's text
  Place guard;  // the next protect text at or after it
  bool changed = false;
  for (Place at = text.Begin();;) {
    const Place open = text.Find(kind.open, at);
    if (open == end) break;
    const Place from = text.Advance(open, kind.open.size());
    if (!closeFound || close < from) {
      close = text.Find(kind.close, from);
      closeFound = true;
    }
    if (close == end || close == from) break;
    out.Add(text.Slice(done, open));
    changed = true;
    if (!protect.empty()) {
      if (!guardFound || (guard != end && guard < from)) {
        guard = text.Find(protect, from);
        guardFound = true;
      }
      if (guard != end && text.Advance(guard, protect.size()) <= close) {
        out.AddText(kind.mark);
        kept = true;
        done = at = from;
        continue;
      }
    }
    out.AddText(eval(text.Slice(from, close).Open()));
    done = at = text.Advance(close, kind.close.size());
  }
  if (!changed) return kept;
  out.Add(text.Slice(done, end));
  AddExpansionWork(out.Size());
  text = std::move(out);
  return kept;
}

std::string CommasToPoints(std::string s) {
  for (char& c : s) {
    if (c == ',') c = '.';
  }
  return s;
}

bool ModuloPass(ExpandedText& text, std::string_view protect) {
  return RunForms(text, kModForm, protect, [](const std::string& inner) {
    long long a = IntBeforeComma(inner), b = IntAfterComma(inner);
    // b of -1 would overflow for the smallest a; the remainder is 0 anyway.
    if (b == 0 || b == -1) return std::string("0");
    return std::to_string(a % b);
  });
}

bool ZeroPadPass(ExpandedText& text, std::string_view protect) {
  return RunForms(text, kPadForm, protect, [](const std::string& inner) {
    return ZeroPadInt64(IntAfterComma(inner), IntBeforeComma(inner));
  });
}

// ---- text forms ------------------------------------------------------------------

enum class TextForm { Left, Right, Mid };

void ExpandTextForm(ExpandedText& text, std::string_view opening, TextForm form, ValuesAs values) {
  for (;;) {
    const Place open = text.FindLast(opening, false);
    if (open == text.End()) break;
    const Place argFrom = text.Advance(open, opening.size());
    const Place close = text.Find(")", argFrom);
    if (close == text.End()) break;
    const ExpandedText whole = text.Slice(open, text.Advance(close, 1));
    const ExpandedText inner = text.Slice(argFrom, close);
    const Place c1 = inner.Find(",", inner.Begin());
    const ExpandedText argPart = inner.Slice(inner.Begin(), c1);
    const std::string arg = argPart.Open();
    // The text after the comma at c (none without one), read as a whole number.
    const auto numberAfter = [&](Place c, Place to) {
      return c == inner.End() ? 0 : StrToIntTrim(inner.Slice(inner.Advance(c, 1), to).Open(), 0);
    };
    std::optional<std::string> part;  // none: the form gives its argument text
    if (form == TextForm::Mid) {
      const Place c2 = c1 == inner.End() ? inner.End() : inner.Find(",", inner.Advance(c1, 1));
      const int from = numberAfter(c1, c2), count = numberAfter(inner.FindLast(","), inner.End());
      if (from > 0 && count > 0) part = Utf8Mid(arg, from, count);
    } else {
      const int n = numberAfter(c1, inner.End());
      if (n > 0) part = form == TextForm::Left ? TruncateText(arg, n) : RightText(arg, n);
    }
    ExpandedText replacement;
    if (!part)
      replacement = inner;
    else if (values == ValuesAs::Pieces && argPart.HasValues())
      replacement.AddValue(std::move(*part));  // a part of a value is a value
    else
      replacement.AddText(*part);
    // The form is shorter than before after every round, so the loop ends.
    ExpandedText::Span at = text.FindPieces(whole, false);
    if (at.from == text.End()) at = {open, text.Advance(close, 1)};
    ExpandedText out = text.Slice(text.Begin(), at.from);
    out.Add(replacement);
    out.Add(text.Slice(at.to, text.End()));
    text = std::move(out);
  }
}

// The form's expansion of a text of the job's own.
std::string ExpandedTextForm(std::string_view input, std::string_view opening, TextForm form) {
  ExpandedText text(input);
  ExpandTextForm(text, opening, form, ValuesAs::Text);
  return text.Open();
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
  ExpandedText t(text);
  ExpandVars(t, reference, ctx);
  return t.Open();
}

void ExpandVars(ExpandedText& text, TDateTime reference, const PlaceholderContext& ctx) {
  ExpandDateVars(text, reference, ctx);
  ExpandEnvVars(text, ctx.env, ctx.values);
}

std::string ExpandDateVars(std::string_view text, TDateTime reference) {
  return ExpandDateVars(text, reference, CurrentPlaceholderContext());
}

std::string ExpandDateVars(std::string_view text, TDateTime reference, const PlaceholderContext& ctx) {
  ExpandedText t(text);
  ExpandDateVars(t, reference, ctx);
  return t.Open();
}

void ExpandDateVars(ExpandedText& text, TDateTime reference, const PlaceholderContext& ctx) {
  ExpandedText next;
  for (const auto& group : DateGroups()) {
    if (!text.Contains("%")) break;
    std::bitset<26> letters = LettersAfterPercent(text);
    for (const DateVar& v : group) {
      // Each occurrence once, left to right, and never past the limit: linear in the result.
      if (!MayHold(letters, v.name) || !text.Contains(v.name, false)) continue;
      std::string value = v.value(reference, ctx);
      ExpandedText with;
      // "%pipe%" is shell syntax by its purpose, not a value.
      if (ctx.values == ValuesAs::Pieces && std::string_view(v.name) != "%pipe%") {
        // The system folder and the workgroup come from this computer, the rest are the
        // program's own date and time forms.
        const bool outside = std::string_view(v.name) == "%system32%" || std::string_view(v.name) == "%workgroup%";
        with.AddValue(std::move(value), v.name, outside ? ValueSource::Outside : ValueSource::Program);
      } else {
        with.AddText(value);
      }
      if (ReplaceEachWithin(text, v.name, with, false, kMaxExpansionBytes, next)) {
        AddExpansionWork(next.Size());
        text = std::move(next);
        // A value may begin a further name with the sign before it.
        letters = LettersAfterPercent(text);
      }
    }
  }
  ExpandFormulas(text, "%", 0);
  ExpandTextForm(text, "x_sl(", TextForm::Left, ctx.values);
  ExpandTextForm(text, "x_sr(", TextForm::Right, ctx.values);
  ExpandTextForm(text, "x_sm(", TextForm::Mid, ctx.values);
}

std::string ExpandEnvVars(std::string_view text) { return ExpandEnvVars(text, EnvLookup{}); }

std::string ExpandEnvVars(std::string_view text, const EnvLookup& env) {
  ExpandedText t(text);
  ExpandEnvVars(t, env, ValuesAs::Text);
  return t.Open();
}

void ExpandEnvVars(ExpandedText& text, const EnvLookup& env, ValuesAs values) {
  // Left to right over one text: what stands before pos is done. A name that is set is
  // replaced in all of what follows at once, and the scan goes on at its first value, so
  // a value that names further variables has them expanded as well (when it is text).
  Place pos = text.Begin();
  // Names already put in; finding one again means a value brought its own name back.
  std::set<std::string> replaced;
  // A name asked for once is not asked for again: a long text names the same few often.
  std::unordered_map<std::string, std::string> known;
  ExpandedText next;
  for (;;) {
    const Place open = text.Find("%", pos);
    if (open == text.End()) break;
    const Place afterOpen = text.Advance(open, 1);
    const Place close = text.Find("%", afterOpen);
    if (close == text.End() || close == afterOpen) break;
    const ExpandedText between = text.Slice(afterOpen, close);
    std::string name, folded, value;
    // A value between the signs makes no name.
    if (!between.HasValues()) {
      name = between.Open();
      folded = AnsiLowerCase(name);
      if (!replaced.count(folded)) {
        auto found = known.find(name);
        if (found == known.end()) found = known.emplace(name, Lookup(env, name)).first;
        value = found->second;
      }
    }
    if (!value.empty()) {
      ExpandedText with;
      if (values == ValuesAs::Pieces)
        with.AddValue(std::move(value), "%" + name + "%");
      else
        with.AddText(value);
      ExpandedText done = text.Slice(text.Begin(), open);
      const std::size_t before = done.Size();
      const std::size_t room = before < kMaxExpansionBytes ? kMaxExpansionBytes - before : 0;
      if (ReplaceEachWithin(text.Slice(open, text.End()), "%" + name + "%", with, false, room, next)) {
        AddExpansionWork(next.Size());
        replaced.insert(folded);
        pos = done.Back();
        done.Add(next);
        text = std::move(done);
        continue;
      }
    }
    // Not set (or not to be expanded): keep it and scan on behind its closing "%".
    pos = text.Advance(close, 1);
  }
}

std::string ExpandFormulas(std::string_view input, std::string_view protect, int width) {
  ExpandedText text(input);
  ExpandFormulas(text, protect, width);
  return text.Open();
}

void ExpandFormulas(ExpandedText& text, std::string_view protect, int width) {
  bool keptMod = ModuloPass(text, protect);
  bool keptInt = RunForms(text, kIntForm, protect, [width](const std::string& inner) {
    std::int64_t v = RoundHalfUp(FormulaValue(CommasToPoints(inner)));
    return width > 0 ? ZeroPadInt64(width, v) : std::to_string(v);
  });
  bool keptFloat = RunForms(text, kFloatForm, protect, [](const std::string& inner) {
    return FloatToStr(FormulaValue(CommasToPoints(inner)));
  });
  keptMod = ModuloPass(text, protect) || keptMod;
  bool keptPad = ZeroPadPass(text, protect);
  if (keptInt) Unmark(text, kIntForm);
  if (keptFloat) Unmark(text, kFloatForm);
  if (keptMod) Unmark(text, kModForm);
  if (keptPad) Unmark(text, kPadForm);
}

std::string ExpandModulo(std::string_view input, std::string_view protect) {
  ExpandedText text(input);
  if (ModuloPass(text, protect)) Unmark(text, kModForm);
  return text.Open();
}

std::string ExpandZeroPad(std::string_view input, std::string_view protect) {
  ExpandedText text(input);
  if (ZeroPadPass(text, protect)) Unmark(text, kPadForm);
  return text.Open();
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

std::string ExpandXSl(std::string_view text) { return ExpandedTextForm(text, "x_sl(", TextForm::Left); }
std::string ExpandXSr(std::string_view text) { return ExpandedTextForm(text, "x_sr(", TextForm::Right); }
std::string ExpandXSm(std::string_view text) { return ExpandedTextForm(text, "x_sm(", TextForm::Mid); }

}  // namespace kv
