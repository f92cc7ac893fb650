/*
 * Checks the text helpers by exact results, mostly from tables whose loop feeds each row to one
 * function and prints the input when a row fails. Positions are 1-based with 0 for "not found", so
 * a position can double as a yes/no answer. Helpers that cut take the text by reference, and their
 * tests check both what is returned and what is left behind. Widths and counts are measured in
 * UTF-8 characters, which is why many rows contain an umlaut. The tests need no order; the one
 * shared setting that is changed, the locale, is put back by the test that changes it.
 */
#include "foundation/TextUtils.h"

#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using Lines = std::vector<std::string>;

// "ä" and "Ä" in UTF-8.
const std::string ae = "\xC3\xA4";
// Both umlauts take two bytes and differ only in the second, so changing the case of one does not
// shift the positions behind it.
const std::string AE = "\xC3\x84";

TEST(TextSearch, PositionsAndCase) {
  struct Case {
    std::string search, text;
    bool cs;
    int pos;
  };
  // An empty search text is never found, not even at position 1. "%mm%" in "%m%MM%" shows that a
  // failed partial match must not swallow characters: the attempt at 1 breaks off at the third
  // character, and that same "%" begins the real match at 3.
  const std::vector<Case> cases = {
      {"b", "abc", true, 2},
      {"B", "abc", true, 0},
      {"B", "abc", false, 2},
      {"", "abc", false, 0},
      {"x", "", false, 0},
      {AE + "B", "x" + ae + "bx", false, 2},  // umlauts fold, positions are bytes
      {AE + "B", "x" + ae + "bx", true, 0},
      // Placeholder names begin with a sign that has no case.
      {"%JJJJ%", "a %jjjj% b", false, 3},
      {"%mm%", "%m%MM%", false, 3},
      {"%jj%", "x%jj", false, 0},
      {"-a", "B-A", false, 2},
      {"%%", "a%%", false, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PosCase(c.search, c.text, c.cs), c.pos) << c.search << " in " << c.text;
    // ContainsText has to agree with PosCase on every row, including the empty search text, which
    // counts as not contained.
    EXPECT_EQ(ContainsText(c.search, c.text, c.cs), c.pos > 0) << c.search << " in " << c.text;
  }
  // The last argument is the position where the search starts, itself included, while the result
  // still counts from the beginning of the text. Starting "abcabc" at 4 therefore finds the "a" at
  // 4, and starting at 5 finds nothing. A start of 0 works like 1, and one past the end gives 0.
  EXPECT_EQ(PosExCase("a", "abcabc", true, 2), 4);
  EXPECT_EQ(PosExCase("A", "abcabc", false, 4), 4);
  EXPECT_EQ(PosExCase("a", "abcabc", true, 5), 0);
  EXPECT_EQ(PosExCase("a", "abc", true, 0), 1);
  EXPECT_EQ(PosExCase("a", "abc", true, 9), 0);
  // Starting at 2 skips the match at 1. The "%" at 3 is followed by another "%", so the next full
  // match is at 4.
  EXPECT_EQ(PosExCase("%A%", "%a%%a%", false, 2), 4);
  EXPECT_TRUE(ContainsAnyText({"zz", "C"}, "abc", false));
  EXPECT_FALSE(ContainsAnyText({"zz", "C"}, "abc", true));
  EXPECT_FALSE(ContainsAnyText(std::vector<std::string>{}, "abc", true));
}

// Hits are counted from the left and each one uses up its characters. In "aaa" the hit at 1 leaves
// a single "a", so the answer is 1, where a search from the right would say 2. In "aaaa" the
// second hit starts at 3.
TEST(TextSearch, LastPosCountsWithoutOverlap) {
  struct Case {
    std::string search, text;
    bool cs;
    int pos;
  };
  const std::vector<Case> cases = {
      {"aa", "aaa", true, 1}, {"aa", "aaaa", true, 3}, {"b", "abcabc", true, 5},
      {"B", "abcabc", false, 5}, {"B", "abcabc", true, 0}, {"", "abc", true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastPosCase(c.search, c.text, c.cs), c.pos) << c.search << " in " << c.text;
  }
  EXPECT_EQ(LastPos("aa", "aaa"), 1);
}

// StartsWithChar skips leading blanks before it compares, and its "character" may be several bytes
// long, as the umlaut row shows. Empty text counts as blank but starts with nothing.
TEST(TextSearch, BlankAndFirstCharacter) {
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank(" \t\r\n"));
  EXPECT_FALSE(IsBlank(" x "));
  EXPECT_TRUE(StartsWithChar("  #comment", "#"));
  EXPECT_FALSE(StartsWithChar("a#", "#"));
  EXPECT_TRUE(StartsWithChar(" " + ae + "x", ae));
  EXPECT_FALSE(StartsWithChar("", "#"));
}

// The keyword matches in any case, and line breaks separate words just as blanks do. A quoted name
// is taken up to its closing quote and returned without the quotes, so it may contain blanks. A
// keyword that is missing or ends the text gives an empty result.
TEST(TextSearch, WordAfter) {
  EXPECT_EQ(WordAfter("from", "select a, b FROM kunden where x=1"), "kunden");
  EXPECT_EQ(WordAfter("from", "select *\r\nfrom\r\n  \"my table\" t"), "my table");
  EXPECT_EQ(WordAfter("from", "select * from"), "");
  EXPECT_EQ(WordAfter("into", "select * from x"), "");
}

// The second keyword must be the very next word after the first. The characters of the last
// argument separate words in addition to blanks, which is how "z(a)" yields "z" and
// "insert,into,t1" yields "t1".
TEST(TextSearch, WordAfterPair) {
  EXPECT_EQ(WordAfterPair("insert", "into", "INSERT INTO kunden (a) values (1)", "("), "kunden");
  // A second keyword before the first and a first keyword not followed by the second.
  EXPECT_EQ(WordAfterPair("insert", "into", "into x; insert y; insert into z(a)", ";("), "z");
  EXPECT_EQ(WordAfterPair("insert", "into", "insert into", ""), "");
  EXPECT_EQ(WordAfterPair("insert", "into", "select 1", ""), "");
  EXPECT_EQ(WordAfterPair("insert", "into", "insert,into,t1", ","), "t1");
}

// TextBefore gives "" both when the delimiter is missing and when it comes first. TextBeforeOrAll
// returns the whole text in both situations, so ":abc" stays ":abc". TextAfter falls back to the
// whole text when the delimiter is missing or empty.
TEST(TextCut, BeforeAfterBetween) {
  EXPECT_EQ(TextBefore(":", ":abc", true), "");
  EXPECT_EQ(TextBeforeOrAll(":", ":abc", true), ":abc");
  EXPECT_EQ(TextBefore(":", "ab:c:d", true), "ab");
  EXPECT_EQ(TextBefore("X", "abxc", false), "ab");
  EXPECT_EQ(TextBefore("X", "abxc", true), "");
  EXPECT_EQ(TextBeforeOrAll("X", "abxc", true), "abxc");
  EXPECT_EQ(TextAfter("?", "page", true), "page");
  EXPECT_EQ(TextAfter("?", "page?a=1?b", true), "a=1?b");
  EXPECT_EQ(TextAfter("", "page", true), "page");

  struct Case {
    std::string start, end, text, between;
  };
  // The end marker is looked for only behind the start marker: in "f)a(b)" the early ")" is passed
  // over and "b" is found. A start without an end gives "", the same as an empty pair.
  const std::vector<Case> cases = {
      {"(", ")", "f()", ""},     {"(", ")", "f(a", ""},   {"(", ")", "f(a)(b)", "a"},
      {"(", ")", "f)a(b)", "b"}, {"[", "]", "no", ""},     {"<<", ">>", "x<<ab>>y", "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextBetween(c.start, c.end, c.text, true), c.between) << c.text;
  }
  EXPECT_EQ(TextBetween("<B>", "</b>", "x<b>fett</B>", false), "fett");
  EXPECT_EQ(TextBetweenLast(",", ")", "x(a,b,c)", true), "c");
  EXPECT_EQ(TextBetweenLast(",", ")", "x(a,b,)", true), "");
  // Both markers are taken at their last occurrence. The last "(" is at 5 and the last ")" at 8,
  // so the inner ")" stays in the result.
  EXPECT_EQ(TextBetweenLast("(", ")", "f(a)(b))", true), "b)");
  // The tag name is trimmed and compared without regard to case. The default stands in for an
  // empty element as well as for a missing one, so a caller cannot tell the two apart.
  EXPECT_EQ(TagValue(" name ", "<NAME>Meier</Name>", "?"), "Meier");
  EXPECT_EQ(TagValue("name", "<name></name>", "?"), "?");
  EXPECT_EQ(TagValue("name", "nothing", "dflt"), "dflt");
}

// SplitAtDelim shortens its argument to the part before the delimiter and returns the part after
// it; the delimiter itself is dropped. The flag called first picks the first or the last
// occurrence: "a=b=c" splits into "a" and "b=c", or into "a=b" and "c". With no match the text
// stays whole and the result is empty.
TEST(TextCut, SplitAtDelim) {
  struct Case {
    std::string delim, text;
    bool first, cs;
    std::string keeps, result;
  };
  const std::vector<Case> cases = {
      {"=", "a=b=c", true, true, "a", "b=c"},  {"=", "a=b=c", false, true, "a=b", "c"},
      {"X", "axbxc", false, false, "axb", "c"}, {"X", "axbxc", false, true, "axbxc", ""},
      {"=", "abc", true, true, "abc", ""},     {"", "abc", true, true, "abc", ""},
      {"=", "", true, true, "", ""},
  };
  for (const Case& c : cases) {
    // The function writes to its argument, so each row works on a copy.
    std::string t = c.text;
    EXPECT_EQ(SplitAtDelim(c.delim, t, c.first, c.cs), c.result) << c.text;
    EXPECT_EQ(t, c.keeps) << c.text;
  }
  std::string t = "k=v";
  EXPECT_EQ(SplitAtFirst("=", t), "v");
  EXPECT_EQ(t, "k");
}

TEST(TextCut, CutBetweenTokenBefore) {
  struct Case {
    std::string text, result, rest;
  };
  // CutBetween("[", "]", ...)
  const std::vector<Case> between = {
      {"a[b]c", "b", "ac"},
      {"a[b", "b", "a"},
      {"abc", "", "abc"},
      {"a[]c[d]", "", "ac[d]"},
  };
  for (const Case& c : between) {
    std::string t = c.text;
    EXPECT_EQ(CutBetween("[", "]", t), c.result) << c.text;
    EXPECT_EQ(t, c.rest) << c.text;
  }
  // CutToken(",", ...)
  const std::vector<Case> tokens = {
      {"abc", "", "abc"}, {",abc", "", "abc"}, {"a,b,c", "a", "b,c"}, {"a,", "a", ""},
  };
  for (const Case& c : tokens) {
    std::string t = c.text;
    EXPECT_EQ(CutToken(",", t), c.result) << c.text;
    EXPECT_EQ(t, c.rest) << c.text;
  }
  std::string all = "abc";
  // An empty delimiter hands over the whole text and leaves nothing.
  EXPECT_EQ(CutToken("", all), "abc");
  EXPECT_EQ(all, "");

  std::string r = "xx" + AE + "yy";
  EXPECT_EQ(CutBefore(ae, r, false), "");  // ASCII-only folding: umlauts keep their case
  EXPECT_EQ(r, "xx" + AE + "yy");
  // Unlike CutToken, CutBefore leaves the delimiter at the front of the rest. When it finds
  // nothing, it returns "" and the text keeps its value.
  EXPECT_EQ(CutBefore(AE, r, false), "xx");
  EXPECT_EQ(r, AE + "yy");
  r = "abcDEF";
  EXPECT_EQ(CutBefore("de", r, false), "abc");
  EXPECT_EQ(r, "DEF");
  r = "abcDEF";
  EXPECT_EQ(CutBefore("de", r, true), "");
  EXPECT_EQ(r, "abcDEF");
}

TEST(TextCut, CutTokenInRange) {
  std::string t = "ab;cd;ef";
  // The numbers are start and length of a window. Start 4 and length 3 cover "cd;", so "cd" is
  // returned and "cd;" disappears from the text.
  EXPECT_EQ(CutTokenInRange(";", t, 4, 3), "cd");
  EXPECT_EQ(t, "ab;ef");
  t = "ab;cd;ef";
  EXPECT_EQ(CutTokenInRange(";", t, 1, 2), "");  // the delimiter lies outside the window
  EXPECT_EQ(t, "ab;cd;ef");
  // The first occurrence of "part + delimiter" in the whole text is removed.
  t = "x;yx;z";
  // The window from 4 on holds "x;z", which makes "x" the token. The removal then looks for "x;"
  // from the beginning of the text and takes the one at 1, leaving "yx;z".
  EXPECT_EQ(CutTokenInRange(";", t, 4, 5), "x");
  EXPECT_EQ(t, "yx;z");
  t = "abc";
  // A window that begins at 0, begins past the end or is longer than the text is accepted and
  // gives an empty result here.
  EXPECT_EQ(CutTokenInRange(";", t, 0, 100), "");
  EXPECT_EQ(CutTokenInRange(";", t, 10, 2), "");
}

TEST(TextSplit, SplitToList) {
  struct Case {
    std::string text, delim;
    Lines items;
  };
  // Leading and repeated delimiters make no empty items, but a delimiter at the very end leaves
  // one. Empty text also gives one empty item, so the list has at least one entry in all these
  // rows.
  const std::vector<Case> cases = {
      {"a,,b,c", ",", {"a", "b", "c"}},
      {",a", ",", {"a"}},
      {"a,b,", ",", {"a", "b", ""}},
      {"abc", ",", {"abc"}},
      {"", ",", {""}},
      {"X:  /d", " ", {"X:", "/d"}},
      {"cmd1&&cmd2&&", "&&", {"cmd1", "cmd2", ""}},
      {"a,b", "", {"a,b"}},
  };
  for (const Case& c : cases) {
    // The old entry shows that the list is replaced and not appended to.
    StringList list({"old"});
    SplitToList(c.text, c.delim, list);
    EXPECT_EQ(list.Lines(), c.items) << c.text;
  }
}

TEST(TextSplit, SplitToLinesAndWords) {
  StringList list;
  // In contrast to SplitToList, the empty piece between two delimiters is kept.
  SplitToLines("a;;b", ";", list);
  EXPECT_EQ(list.Lines(), (Lines{"a", "", "b"}));
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xB6 escape.
  SplitToLines("a\xC2\xB6" "b", "\xC2\xB6", list);
  EXPECT_EQ(list.Lines(), (Lines{"a", "b"}));
  SplitToLines("abc", "", list);
  EXPECT_EQ(list.Lines(), (Lines{"abc"}));
  // Blanks inside quotes do not separate, the quotes are dropped, and every word ends with a line
  // break, the last one too.
  EXPECT_EQ(WordsToLines("prog.exe  /a \"x y\""), "prog.exe\r\n/a\r\nx y\r\n");
  EXPECT_EQ(WordsToLines(""), "");
}

// The value runs from behind the switch name to one of the two end texts, and the name matches in
// any case. An empty end text is ignored, but if both are empty the result is empty as well.
TEST(TextSwitch, SwitchValues) {
  const std::string opts = "/start/MaxRunTimeMinutes=15/stop";
  EXPECT_EQ(SwitchValue("/maxruntimeminutes=", " ", "/", opts), "15");
  EXPECT_EQ(SwitchValue("/ini=", " ", "", "/ini=a b/x"), "a");
  EXPECT_EQ(SwitchValue("/ini=", " ", "", "/ini= a"), "");  // the end text follows at once
  EXPECT_EQ(SwitchValue("/ini=", "", "", "/ini=a"), "");
  EXPECT_EQ(SwitchValue("/job=", " ", "/", "/x"), "");
  struct Case {
    std::string options;
    int value;
  };
  // Only plain digits count: a sign, a trailing letter or a number too large for an int gives 0. A
  // missing switch also gives 0, so the result does not tell absent from unusable. A value that
  // reaches the end of the options needs no end text.
  const std::vector<Case> cases = {
      {"/start/MaxRunTimeMinutes=15/stop", 15},
      {"/start/MaxRunTimeMinutes=-5/stop", 0},
      {"/start/MaxRunTimeMinutes=+5/stop", 0},
      {"/start/stop", 0},
      {"/MaxRunTimeMinutes=/stop", 0},
      {"/MaxRunTimeMinutes=12x", 0},
      {"/maxruntimeminutes=007", 7},
      {"/MaxRunTimeMinutes=99999999999", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SwitchValueInt("/MaxRunTimeMinutes=", " ", "/", c.options), c.value) << c.options;
  }
}

// Counts of zero or less give an empty text.
TEST(TextShape, RepeatAndPad) {
  EXPECT_EQ(Blanks(3), "   ");
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(-2), "");
  EXPECT_EQ(CharLine('*', 2), "**");
  EXPECT_EQ(DashLine(3), "---");
  EXPECT_EQ(EqualsLine(2), "==");
  EXPECT_EQ(DashLineCRLF(2), "--\r\n");
  EXPECT_EQ(RepeatText("ab", 3), "ababab");
  EXPECT_EQ(RepeatText("", 3), "");
  EXPECT_EQ(RepeatText("ab", 0), "");

  struct Case {
    std::string text, fill;
    int width;
    std::string out;
  };
  // A text longer than the width loses characters on the left, so "12345" at width 3 becomes
  // "345". The umlaut counts as one character despite its two bytes and gets two zeros. An empty
  // fill cannot widen anything and leaves "7" as it is.
  const std::vector<Case> pads = {
      {"7", "0", 3, "007"}, {"12345", "0", 3, "345"}, {"7", ".", 0, ""},
      {"7", "", 3, "7"},    {ae, "0", 3, "00" + ae},   {"7", "ab", 3, "ab7"},
  };
  for (const Case& c : pads) EXPECT_EQ(PadLeftText(c.text, c.fill, c.width), c.out) << c.text;
}

TEST(TextShape, CountsAreCharacters) {
  const std::string gruesse = "Gr" + ae + "sse";  // 6 characters, 7 bytes
  // Three characters are four bytes here; a cut after three bytes would split the umlaut.
  EXPECT_EQ(TruncateText(gruesse, 3), "Gr" + ae);
  EXPECT_EQ(TruncateText(gruesse, 0), "");
  EXPECT_EQ(TruncateText("ab", 5), "ab");
  EXPECT_EQ(RightText(gruesse, 4), ae + "sse");
  EXPECT_EQ(RightText("ab", 5), "ab");
  EXPECT_EQ(RightText("ab", 0), "");
  // The first argument says how many characters to drop from the end before the new tail is added.
  // A count beyond the length drops everything, and 0 merely appends.
  EXPECT_EQ(ReplaceTail(10, "abc", "x"), "x");
  EXPECT_EQ(ReplaceTail(2, "a, ", ""), "a");
  EXPECT_EQ(ReplaceTail(3, "abc", "x"), "x");
  EXPECT_EQ(ReplaceTail(0, "abc", "x"), "abcx");
  EXPECT_EQ(ReplaceTail(1, "", "x"), "x");
  EXPECT_EQ(ReplaceTail(3, gruesse, "!"), "Gr" + ae + "!");
  // Only ASCII letters remain, so the umlaut goes along with digits and punctuation.
  EXPECT_EQ(OnlyLetters("C:\\1 " + ae + "b"), "Cb");
}

// The fill goes in front of the marker until it stands in the same column in every line. The
// rightmost marker sets that column: "bbb=2" has it at 4, so "a=1" gets two blanks. A line without
// the marker is moved to just behind the column, which gives "c" four blanks.
TEST(TextShape, AlignListAt) {
  StringList list({"a=1", "bbb=2", "c"});
  AlignListAt(list, "=", " ");
  EXPECT_EQ(list.Lines(), (Lines{"a  =1", "bbb=2", "    c"}));

  StringList dots({"x:1", "long:2"});
  // Only the first character of the fill is used: three dots, not ".-.".
  AlignListAt(dots, ":", ".-");
  EXPECT_EQ(dots.Lines(), (Lines{"x...:1", "long:2"}));

  StringList empty({"a=1", "bb=2"});
  // An empty fill falls back to blanks.
  AlignListAt(empty, "=", "");
  EXPECT_EQ(empty.Lines(), (Lines{"a =1", "bb=2"}));

  // Columns count characters, so an umlaut before the marker lines up on screen.
  StringList umlaut({ae + "=1", "ab=2"});
  AlignListAt(umlaut, "=", " ");
  EXPECT_EQ(umlaut.Lines(), (Lines{ae + " =1", "ab=2"}));

  StringList none({"a", "b"});
  // With no marker in any line there is no column to align to, and the list stays as it is.
  AlignListAt(none, "=", " ");
  EXPECT_EQ(none.Lines(), (Lines{"a", "b"}));
}

TEST(TextConvert, Integers) {
  struct Case {
    std::string text;
    bool ok;
    int value;
  };
  // Blanks around the number are allowed, blanks inside are not. The smallest int is written as a
  // subtraction because 2147483648 alone does not fit an int.
  const std::vector<Case> cases = {
      {" 42 ", true, 42},         {"-7", true, -7},          {"+7", true, 7},
      {"", false, 0},             {"12a", false, 0},         {"1 2", false, 0},
      {"-", false, 0},            {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},                {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // The start value of 123 proves that a failed conversion writes 0 to the output.
    int v = 123;
    EXPECT_EQ(TryStrToIntTrim(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(StrToIntTrim(c.text, -99), c.ok ? c.value : -99) << c.text;
    EXPECT_EQ(StrToIntDefTrim(c.text, -99), c.ok ? c.value : -99) << c.text;
  }
}

TEST(TextConvert, Currency) {
  // The decimal separator is shared by the whole program, so the old settings are saved first and
  // put back at the end. A failed EXPECT does not leave the test, so the last line is still
  // reached.
  FormatSettings saved = Locale();
  Locale().DecimalSeparator = ',';
  // Amounts are whole numbers of ten-thousandths: 12,5 becomes 125000.
  EXPECT_EQ(StrToCurrDefTrim(" 12,5 ", -1), 125000);
  EXPECT_EQ(StrToCurrDefTrim("-0,00005", -1), -1);
  EXPECT_EQ(StrToCurrDefTrim("12.5", -1), -1);
  EXPECT_EQ(StrToCurrDefTrim("", -1), -1);
  Locale() = saved;
}

TEST(TextConvert, SmallConversions) {
  EXPECT_EQ(DoubleQuoted("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(DoubleQuoted(""), "\"\"");
  // Each byte gives two upper-case digits, so the line break becomes 0A and the umlaut four
  // digits.
  EXPECT_EQ(HexText("A\n" + ae), "410AC3A4");
  // In the OEM code page each of these letters is a single byte. The typographic quotes below have
  // no place there and become plain ones.
  EXPECT_EQ(AnsiToOemText("a" + ae + AE + "\xC3\x9F"), "a\x84\x8E\xE1");
  EXPECT_EQ(AnsiToOemText("\xE2\x80\x9Ex\xE2\x80\x9C"), "\"x\"");
  EXPECT_EQ(AnsiToOemText("\xE2\x98\x83"), "?");  // no Windows-1252 form
  EXPECT_EQ(BoolToJaNein(true), "Ja");
  EXPECT_EQ(BoolToJaNein(false), "Nein");
  EXPECT_EQ(BoolToText(true), "True");
  EXPECT_EQ(BoolToText(false), "False");

  struct Case {
    std::string name, ext;
  };
  // The extension is cut to three characters. If there is none, or nothing follows the dot, the
  // first three characters of the file name are used instead. A dot in a folder name does not
  // count, and in ".profile" the extension is "profile".
  const std::vector<Case> exts = {
      {"archive.backup", "bac"}, {"README", "REA"},   {"a.txt", "txt"},
      {"a.b.c", "c"},            {"file.", "fil"},    {"/x.d/README", "REA"},
      {".profile", "pro"},       {"", ""},            {"x." + ae + "bc", ae + "bc"},
  };
  for (const Case& c : exts) EXPECT_EQ(FileExt3(c.name), c.ext) << c.name;
}

TEST(TextConvert, ReplaceAllText) {
  struct Case {
    std::string text, search, repl;
    bool cs;
    std::string out;
  };
  // The search starts over after a replacement, so "aabb" becomes "ab" and then "". A replacement
  // that contains the search text would go on forever, which is why such a call changes nothing.
  // The check follows the case flag: "<%X%>" contains "%x%" only when case is ignored.
  const std::vector<Case> cases = {
      {"A%x%B%X%", "%x%", "1", false, "A1B1"},
      {"A%x%B%X%", "%x%", "1", true, "A1B%X%"},
      {"A%x%B", "%x%", "<%X%>", false, "A%x%B"},  // replacement holds the search: unchanged
      {"A%x%B", "%x%", "<%X%>", true, "A<%X%>B"},
      {"abc", "", "x", true, "abc"},
      {"aabb", "ab", "", true, ""},  // searching again finds what a replacement forms
      {"xAAy", "a", "b", false, "xbby"},
      {"%d%" + ae, AE, "ae", false, "%d%ae"},
      {"", "a", "b", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAllText(c.text, c.search, c.repl, c.cs), c.out) << c.text;
  }
}

TEST(TextConvert, TryStrToInt64Trim) {
  const struct {
    const char* text;
    bool ok;
    std::int64_t value;
  } cases[] = {{" 600000 ", true, 600000}, {"+5", true, 5},     {"-9223372036854775808", true, INT64_MIN},
               {"9223372036854775808", false, 0}, {"12abc", false, 0}, {"", false, 0},
               {"+", false, 0},            {"+-5", false, 0},   {"0x10", false, 0}, {"\t42\r\n", true, 42}};
  for (const auto& c : cases) {
    // Here a failed conversion leaves the output alone, unlike TryStrToIntTrim, which sets it to
    // 0.
    std::int64_t v = 77;
    EXPECT_EQ(TryStrToInt64Trim(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 77) << c.text;
  }
}

TEST(TextConvert, ReplaceEachText) {
  struct Case {
    std::string text, search, repl;
    bool cs;
    std::string out;
  };
  // A single pass from left to right: "xxx" becomes "yx", and the "ab" formed out of "aabb" stays.
  // Lone \xC4 and \xE4 bytes are not valid UTF-8; they match no umlaut and are copied unchanged.
  const std::vector<Case> cases = {
      {"A%x%B%X%", "%x%", "1", false, "A1B1"},
      {"A%x%B%X%", "%x%", "1", true, "A1B%X%"},
      {"A%x%B", "%x%", "<%X%>", false, "A<%X%>B"},  // what was put in is not looked at
      {"aabb", "ab", "", true, "ab"},               // nor what a replacement forms
      {"abc", "", "x", true, "abc"},
      {"\xC4rger \xE4rger", "\xC3\xA4", "ae", false, "\xC4rger \xE4rger"},  // bytes as they are
      {"\xC3\x84rger \xC3\xA4rger", "\xC3\xA4", "ae", false, "aerger aerger"},
      {"xxx", "xx", "y", true, "yx"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceEachText(c.text, c.search, c.repl, c.cs), c.out) << c.text;
}

}  // namespace
}  // namespace kv
