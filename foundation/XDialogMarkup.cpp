/*
 * Turns the tagged text of an input dialog into placed fields and applies the initial values found
 * in it to the caller's slots. XDialogBuild drives the work: it numbers the tags first, since
 * later lookups go by number, then collects the opening tags by position and reads captions,
 * bounds and values for the entries. Placer keeps a running vertical position and a half-row
 * column, so entries must be placed in their order of appearance.
 */
#include "foundation/XDialogMarkup.h"

#include <algorithm>
#include <cmath>

#include "foundation/DateUtils.h"
#include "foundation/TextUtils.h"
#include "platform/Text.h"

namespace kv {

namespace {

constexpr std::string_view kDefaultTitle = "xDialog-Abfrage";
constexpr std::string_view kDefaultIntro = "F\xC3\xBCllen Sie die nachfolgenden Felder aus.";

// Case folding keeps the byte length, so a position in the folded text holds in the original.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0) {
  return AnsiLowerCase(text).find(AnsiLowerCase(what), from);
}

void ReplaceAllNoCase(std::string& text, std::string_view what, std::string_view with) {
  std::size_t pos = 0;
  while ((pos = FindNoCase(text, what, pos)) != std::string::npos) {
    text.replace(pos, what.size(), with);
    pos += with.size();
  }
}

// One tag pattern (head + tail, as "<S" + "=>"): the first unnumbered one gets the number
// n when no tag with that number exists yet; a numbered one in lower case is raised.
void NumberTag(std::string& m, const std::string& head, const std::string& tail, int n) {
  const std::string bare = head + tail;
  const std::string numbered = head + std::to_string(n) + tail;
  // The number counts as taken if it stands anywhere in the text, in either case. With
  // "<S>a</S><S1>b</S1>" the bare tag is passed over for n = 1 and becomes "<S2>" in the next
  // round.
  if (FindNoCase(m, bare) != std::string::npos && FindNoCase(m, numbered) == std::string::npos)
    m.replace(FindNoCase(m, bare), bare.size(), numbered);
  // XDialogBuild searches for opening tags in upper case, so "<s1>" would be left off the form
  // without this step.
  const std::string lower = AsciiLowerCase(numbered);
  if (const std::size_t pos = m.find(lower); pos != std::string::npos) m.replace(pos, lower.size(), numbered);
}

struct KindRule {
  char letter;
  int first, last;  // the numbers of its tags
  bool valueTags;   // takes "=", "(" and ")" tags
  // Tags may be numbered up to 9 while fewer entries are shown: a ninth I, S or M entry is counted
  // in fieldCount but not placed.
  int most;         // entries shown at most
};
// The order in which the kinds are numbered.
constexpr KindRule kKinds[] = {{'T', 0, 0, false, 1},  {'L', 0, 99, false, 99}, {'I', 1, 9, true, 8},
                               {'C', 1, 9, true, 9},   {'D', 1, 9, true, 9},    {'Z', 1, 9, true, 9},
                               {'S', 1, 9, true, 8},   {'B', 1, 9, true, 9},    {'M', 1, 9, true, 8},
                               {'X', 1, 9, false, 9}};

const KindRule& RuleOf(char kind) {
  for (const KindRule& r : kKinds)
    if (r.letter == kind) return r;
  return kKinds[0];
}

std::string Content(std::string_view m, const std::string& tag, std::string_view fallback) {
  std::string c;
  return XTagContent(m, tag, c) ? c : std::string(fallback);
}

std::string DefaultCaption(char kind, int slot) {
  switch (kind) {
    case 'L': return "Info-" + std::to_string(slot);
    case 'S': case 'M': return "Text-" + std::to_string(slot);
    case 'I': case 'C': return "Wert-" + std::to_string(slot);
    case 'D': return "Datum-" + std::to_string(slot);
    case 'Z': return "Zeit-" + std::to_string(slot);
    case 'B': return "J/N Box-" + std::to_string(slot);
    default: return {};
  }
}

TDateTime FirstOfMonth(TDateTime today, int monthsAhead, bool last) {
  const DateParts d = DecodeDate(today);
  // Counting months from year 0 lets the step cross a year boundary: January 2024 with -1 is 2024
  // * 12 + 0 - 1 = 24287, which divides into year 2023 and month 11 + 1 = 12.
  int index = d.year * 12 + (d.month - 1) + monthsAhead;
  const int year = index / 12, month = index % 12 + 1;
  return EncodeDate(year, month, last ? DaysInMonth(year, month) : 1);
}

struct DateWord {
  std::string word;
  TDateTime date;
};

// The date words in the order they are tested; a later word found wins.
std::vector<DateWord> DateWords(TDateTime today) {
  std::vector<DateWord> w{{"now", today}, {"date", today}};
  for (int i = 1; i <= 9; ++i) {
    w.push_back({"-" + std::to_string(i) + "w", today - 7.0 * i});
    w.push_back({"+" + std::to_string(i) + "w", today + 7.0 * i});
  }
  for (int i = 1; i <= 9; ++i) {
    w.push_back({"-" + std::to_string(i) + "m", IncDate(today, 0, -i, 0)});
    w.push_back({"+" + std::to_string(i) + "m", IncDate(today, 0, i, 0)});
  }
  for (int i = 1; i <= 9; ++i) {
    w.push_back({"-" + std::to_string(i) + "y", IncDate(today, -i, 0, 0)});
    w.push_back({"+" + std::to_string(i) + "y", IncDate(today, i, 0, 0)});
  }
  const int year = DecodeDate(today).year;
  // The words are found as parts of the text, so a short word must stand before the longer one
  // that contains it: "fdm1" matches "fdm" first and then "fdm1", whose date stays.
  const std::pair<const char*, TDateTime> fixed[] = {
      {"fdlm", FirstOfMonth(today, -1, false)}, {"ldlm", FirstOfMonth(today, -1, true)},
      {"fdm", FirstOfMonth(today, 0, false)},   {"ldm", FirstOfMonth(today, 0, true)},
      {"fdm1", FirstOfMonth(today, 1, false)},  {"ldm1", FirstOfMonth(today, 1, true)},
      {"fdm2", FirstOfMonth(today, 2, false)},  {"ldm2", FirstOfMonth(today, 2, true)},
      {"fdly", EncodeDate(year - 1, 1, 1)},      {"ldly", EncodeDate(year - 1, 12, 31)},
      {"fdy", EncodeDate(year, 1, 1)},           {"ldy", EncodeDate(year, 12, 31)},
      {"fdy1", FirstOfMonth(today, 12, false)}, {"ldy1", FirstOfMonth(today, 12, true)},
      {"fdy2", FirstOfMonth(today, 24, false)}, {"ldy2", FirstOfMonth(today, 24, true)}};
  for (const auto& [word, date] : fixed) w.push_back({word, date});
  return w;
}

double BoundValue(char kind, const std::string& text) {
  if (kind == 'C') return CurrToDouble(StrToCurrDefTrim(text, 0));
  return StrToIntDefTrim(text, 0);
}

// Applies the value tag of one field to its kept slot.
void LoadValue(std::string_view m, const XDialogField& f, XDialogValues& v, TDateTime now) {
  std::string c;
  // Without a value tag, or with "_" in it, the slot keeps what it held. An empty pair is a value
  // and clears a text.
  if (!XTagContent(m, f.name + "=", c)) return;
  const TDateTime today = std::trunc(now);
  const int s = f.slot;
  switch (f.kind) {
    case 'S': v.texts[s] = c; break;
    case 'M': v.memos[s] = c; break;
    case 'I': v.integers[s] = XIntegerValue(c, today); break;
    case 'C': v.amounts[s] = StrToCurrDefTrim(c, 0); break;
    case 'D': v.dates[s] = XDateValue(c, today, v.dates[s]); break;
    case 'Z': {
      const std::string lower = AnsiLowerCase(c);
      // A time is the fraction of a day, so the whole days are taken off. Text without either
      // word, such as "12:30", leaves the slot as it was.
      if (lower.find("now") != std::string::npos || lower.find("time") != std::string::npos)
        v.times[s] = now - std::trunc(now);
      break;
    }
    case 'B': v.booleans[s] = c == "1"; break;
    default: break;
  }
}

// Places entries from top to bottom. top is the upper edge of the current row, column the half (1
// or 2) that the next half-row field takes; full-width entries first close a half-filled row.
struct Placer {
  XDialogLayout& form;
  const XLabelMeasure& measure;
  int top = 0;
  int column = 1;

  void NewRowIfSecond() {
    if (column == 2) column = 1, top += 24;
  }
  void Widen(int width) { form.width = std::max(form.width, width); }
  void Label(XDialogField& f) {
    const XLabelSize size = measure(f.caption, f.font);
    f.left = 25, f.top = top + 5, f.width = size.width, f.height = size.height;
    Widen(size.width + 50);
    top += size.height + 10;
  }
  // A half-row field; a row that is complete widens the form to two columns.
  void Half(XDialogField& f, int width) {
    // The columns start at 75 and 75 + 165 = 240. top stays put after the first half so that the
    // second lands in the same row.
    f.left = 75 + (column - 1) * 165, f.top = top, f.width = width, f.height = 21;
    if (column == 1) {
      column = 2;
    } else {
      column = 1, top += 24;
      Widen(380);
    }
  }
  void Place(XDialogField& f) {
    switch (f.kind) {
      case 'X': column = 1, top += 24; break;
      case 'L': NewRowIfSecond(), Label(f); break;
      case 'S':
      case 'M':
        NewRowIfSecond();
        f.left = 75, f.top = top, f.width = 255, f.height = f.kind == 'M' ? 50 : 21;
        Widen(380);
        top += f.kind == 'M' ? 48 : 24;
        break;
      case 'B': {
        const int chars = static_cast<int>(Utf8Length(f.boxText));
        // A long text takes the second column even in a fresh row, so nothing follows beside it.
        // With 12 characters the box is 10 * 12 + 24 = 144 wide, starts at 240 and needs a form of
        // 240 + 144 + 25 = 409.
        if (chars > 10) column = 2;
        Half(f, 10 * chars + 24);
        // A long box text would run past the form's edge; the form grows to show it.
        Widen(f.left + f.width + 25);
        break;
      }
      default: Half(f, 90); break;
    }
  }
};

}  // namespace

XLabelSize XRoughLabelSize(const std::string& text, const std::string& font) {
  (void)font;
  // Starts at one line, so an empty text still measures 16 high. "ab\r\nabcd" gives 7 * 4 = 28 by
  // 16 * 2 = 32.
  int lines = 1, longest = 0, current = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8DecodeAt(text, i, cp);
    i += len ? len : 1;
    if (cp == '\n') ++lines, current = 0;
    else if (cp != '\r') longest = std::max(longest, ++current);
  }
  return {7 * longest, 16 * lines};
}

std::string XDialogNumberTags(std::string_view markup) {
  std::string m(markup);
  for (const KindRule& k : kKinds) {
    const std::string open = std::string("<") + k.letter, close = std::string("</") + k.letter;
    for (int n = k.first; n <= k.last; ++n) {
      // Opening, closing and value tags are numbered apart from each other, by order of
      // appearance. The first "<S=>" becomes "<S1=>" even behind the second caption, unless that
      // number is in use.
      NumberTag(m, open, ">", n);
      NumberTag(m, close, ">", n);
      if (n >= 1 && k.valueTags) {
        for (const char* suffix : {"=>", "(>", ")>"}) {
          NumberTag(m, open, suffix, n);
          NumberTag(m, close, suffix, n);
        }
      }
    }
  }
  return m;
}

bool XTagContent(std::string_view markup, std::string_view tag, std::string& content) {
  content.clear();
  const std::string open = "<" + std::string(tag) + ">", close = "</" + std::string(tag) + ">";
  const std::size_t a = FindNoCase(markup, open), b = FindNoCase(markup, close);
  if (a == std::string::npos || b == std::string::npos || b < a + open.size()) return false;
  content.assign(markup.substr(a + open.size(), b - a - open.size()));
  if (content == "_") {
    content.clear();
    return false;
  }
  return true;
}

std::string XLabelText(std::string_view text, std::string& font) {
  std::string t(text);
  std::size_t a = 0;
  // Each round removes at least the 6 characters of the opening tag, so the loop ends. With
  // several pairs the last name stays in font; without a pair font is left untouched.
  while ((a = FindNoCase(t, "<FONT>")) != std::string::npos) {
    const std::size_t b = FindNoCase(t, "</FONT>", a + 6);
    if (b == std::string::npos) {
      t.erase(a, 6);
      continue;
    }
    font = t.substr(a + 6, b - a - 6);
    t.erase(a, b + 7 - a);
  }
  ReplaceAllNoCase(t, "</FONT>", "");
  ReplaceAllNoCase(t, "<BR>", "\r\n");
  ReplaceAllNoCase(t, "<TAB>", "\t");
  return t;
}

TDateTime XDateValue(std::string_view text, TDateTime today, TDateTime keep) {
  const std::string lower = AnsiLowerCase(text);
  TDateTime date = keep;
  // Dates do not add up: "now -1w" is today less 7 days because the later match replaces the
  // first. On 15 March 2024 "ldlm" gives 29 February 2024.
  for (const DateWord& w : DateWords(std::trunc(today)))
    if (lower.find(w.word) != std::string::npos) date = std::trunc(w.date);
  return date;
}

int XIntegerValue(std::string_view text, TDateTime today) {
  const std::string lower = AnsiLowerCase(text);
  const DateParts d = DecodeDate(today);
  // The words are matched inside other text and in this order, so "today" contains "day" and gives
  // the day of the month.
  if (lower.find("year") != std::string::npos) return d.year;
  if (lower.find("month") != std::string::npos) return d.month;
  if (lower.find("day") != std::string::npos) return d.day;
  return StrToIntDefTrim(text, 0);
}

XDialogLayout XDialogBuild(std::string_view markup, bool loadValues, XDialogValues& values,
                           const XLabelMeasure& measure, TDateTime now) {
  const std::string m = XDialogNumberTags(markup);
  XDialogLayout form;
  form.title = Content(m, "T0", kDefaultTitle);

  // The entries in the order of their first upper-case opening tag.
  struct Entry {
    std::size_t pos;
    char kind;
    int number;
  };
  std::vector<Entry> entries;
  for (const KindRule& k : kKinds) {
    if (k.letter == 'T') continue;
    for (int n = std::max(k.first, 1); n <= k.last; ++n) {
      const std::size_t pos = m.find("<" + std::string(1, k.letter) + std::to_string(n) + ">");
      if (pos != std::string::npos) entries.push_back({pos, k.letter, n});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.pos < b.pos; });

  form.width = 240;
  Placer placer{form, measure};
  form.intro.kind = 'L';
  form.intro.name = "L0";
  form.intro.caption = XLabelText(Content(m, "L0", kDefaultIntro), form.intro.font);
  placer.top = 5;
  placer.Label(form.intro);

  int counts[128] = {};
  for (const Entry& e : entries) {
    if (e.kind != 'X') ++form.fieldCount;
    XDialogField f;
    f.kind = e.kind;
    if (e.kind == 'B' || e.kind == 'X') {
      // Check boxes and breaks keep the number of their tag; other kinds are renumbered by
      // position. In "<S2>b</S2><S1>a</S1>" the first entry gets slot 1 and with it the name S1
      // and the caption a.
      f.slot = e.number;
    } else {
      f.slot = ++counts[static_cast<unsigned char>(e.kind)];
      if (f.slot > RuleOf(e.kind).most) continue;
    }
    f.name = std::string(1, e.kind) + std::to_string(f.slot);
    if (e.kind == 'L') {
      f.caption = XLabelText(Content(m, f.name, DefaultCaption('L', f.slot)), f.font);
    } else if (e.kind != 'X') {
      f.caption = Content(m, f.name, DefaultCaption(e.kind, f.slot));
      // XDialogNumberTags does not number the ":" tags, so the markup must write "<B1:>" with its
      // number.
      if (e.kind == 'B') f.boxText = Content(m, f.name + ":", "");
      std::string bound;
      if ((e.kind == 'I' || e.kind == 'C') && XTagContent(m, f.name + "(", bound))
        f.hasMin = true, f.minValue = BoundValue(e.kind, bound);
      if ((e.kind == 'I' || e.kind == 'C') && XTagContent(m, f.name + ")", bound))
        f.hasMax = true, f.maxValue = BoundValue(e.kind, bound);
      if (loadValues) LoadValue(m, f, values, now);
    }
    placer.Place(f);
    if (e.kind != 'X') form.fields.push_back(std::move(f));
  }
  placer.top += placer.column == 2 ? 35 : 10;
  form.buttonTop = placer.top;
  form.height = form.buttonTop + kXButtonHeight + 40;
  return form;
}

}  // namespace kv
