#include <gtest/gtest.h>

#include <optional>

#include "platform/Text.h"
#include "platform/TextDecoding.h"

using namespace kv;

TEST(Text, Win1252RoundTrip) {
  const std::string utf8 = "\xC2\xB6 \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC";  // ¶ äöü €
  auto ansi = Utf8ToWin1252(utf8);
  ASSERT_TRUE(ansi.has_value());
  EXPECT_EQ(*ansi, "\xB6 \xE4\xF6\xFC \x80");
  EXPECT_EQ(Win1252ToUtf8(*ansi), utf8);
}

TEST(Text, EncodeFallsBackToUtf8WithBom) {
  const std::string greek = "\xCE\xB1";  // α does not fit
  EXPECT_EQ(EncodeTextFile(greek), "\xEF\xBB\xBF" + greek);
  EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF" + greek), greek);
  EXPECT_EQ(DecodeTextFile("\xE4"), "\xC3\xA4");
}

// Which texts a file of Windows-1252 holds: every character the code page defines, and
// not the five C1 controls whose bytes it leaves undefined (they come back from a file
// read as Windows-1252, but no reader of the code page takes those bytes).
TEST(Text, Win1252HoldsOnlyDefinedCharacters) {
  const struct {
    const char* name;
    std::string utf8;
    std::optional<std::string> ansi;
  } cases[] = {
      {"ascii and controls", std::string("a\0\t\x7F", 4), std::string("a\0\t\x7F", 4)},
      {"latin-1", "\xC2\xA0\xC3\xBF", std::string("\xA0\xFF")},
      {"euro and quotes", "\xE2\x82\xAC\xE2\x80\x9E\xC5\xB8", std::string("\x80\x84\x9F")},
      {"U+0081", "a\xC2\x81" "b", std::nullopt},
      {"U+008D", "\xC2\x8D", std::nullopt},
      {"U+008F", "\xC2\x8F", std::nullopt},
      {"U+0090", "\xC2\x90", std::nullopt},
      {"U+009D", "\xC2\x9D", std::nullopt},
      {"U+0085 is no byte of the code page either", "\xC2\x85", std::nullopt},
      {"beyond", "\xCE\xA9", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToWin1252(c.utf8), c.ansi) << c.name;
    // The file form: the code page where the text fits, else UTF-8 behind a mark.
    EXPECT_EQ(EncodeTextFile(c.utf8), c.ansi ? *c.ansi : "\xEF\xBB\xBF" + c.utf8) << c.name;
  }
  // A file of older versions with such a byte still reads without loss, and is written
  // back in a form its readers take.
  EXPECT_EQ(DecodeTextFile("x\x81y\xE4"), "x\xC2\x81y\xC3\xA4");
  EXPECT_EQ(EncodeTextFile(DecodeTextFile("x\x81y\xE4")), "\xEF\xBB\xBFx\xC2\x81y\xC3\xA4");
}

// The file bytes of a text, from a view and from a text handed over whole (the form a
// job file's writer uses): the same, wherever in the text, and around the eight-byte
// steps of the ASCII scan, a character beyond ASCII stands.
TEST(Text, EncodeGivesTheSameBytesFromAViewAndFromAText) {
  const struct {
    const char* name;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"empty", "", ""},
      {"ASCII of a few words", std::string(37, 'a'), std::string(37, 'a')},
      {"an umlaut at the start", "\xC3\xA4" + std::string(20, 'x'), "\xE4" + std::string(20, 'x')},
      {"an umlaut at byte 8", std::string(8, 'x') + "\xC3\xBC", std::string(8, 'x') + "\xFC"},
      {"an umlaut in the tail", std::string(19, 'x') + "\xC3\xB6", std::string(19, 'x') + "\xF6"},
      {"a character Windows-1252 lacks", std::string(16, 'x') + "\xCE\xB1",
       "\xEF\xBB\xBF" + std::string(16, 'x') + "\xCE\xB1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeTextFile(std::string_view(c.text)), c.bytes);
    std::string whole = c.text;
    EXPECT_EQ(EncodeTextFile(std::move(whole)), c.bytes);
  }
}

TEST(Text, CaseFoldingKeepsLength) {
  EXPECT_EQ(AnsiLowerCase("\xC3\x84" "B"), "\xC3\xA4" "b");
  EXPECT_EQ(AnsiUpperCase("\xC3\xBC" "x"), "\xC3\x9C" "X");
  EXPECT_TRUE(AnsiSameText("\xC3\x84rger", "\xC3\xA4RGER"));
  EXPECT_EQ(AsciiUpperCase("\xC3\xA4" "a"), "\xC3\xA4" "A");
  // Bytes that are not UTF-8 pass unchanged.
  EXPECT_EQ(AnsiLowerCase("\xFF" "A"), "\xFF" "a");
}

TEST(Text, StartsTextFoldsLikeSameText) {
  const struct {
    const char* prefix;
    const char* text;
    bool starts;
  } cases[] = {{"smb://", "SMB://nas/x", true}, {"\xC3\x84r", "\xC3\xA4rger", true}, {"", "x", true},
               {"", "", true},                 {"job", "jo", false},                  {"job", "xjob", false},
               {"JOB1", "job12", true}};
  for (const auto& c : cases) EXPECT_EQ(AnsiStartsText(c.prefix, c.text), c.starts) << c.prefix << " " << c.text;
}

// Plain ASCII is compared without folding copies; a letter beyond ASCII anywhere in the
// text still folds as a whole.
TEST(Text, SameTextAsciiAndBeyond) {
  const struct {
    const char* name;
    const char* a;
    const char* b;
    bool same;
  } cases[] = {{"ascii case", "OptZiel_Text", "optziel_TEXT", true},
               {"ascii differs", "OptZiel", "OptZiek", false},
               {"not letters", "[job0]", "[JOB0]", true},
               {"at and bracket", "@", "`", false},
               {"umlaut after ascii", "Gr\xC3\xBC\xC3\x9F", "GR\xC3\x9C\xC3\x9F", true},
               {"umlaut differs", "Gr\xC3\xBCn", "Gr\xC3\xB6n", false},
               {"ascii differs before umlaut", "Xr\xC3\xBC", "Gr\xC3\xBC", false},
               {"not utf-8", "\xFF" "A", "\xFF" "a", true},
               {"lengths", "ab", "abc", false},
               {"empty", "", "", true}};
  for (const auto& c : cases) EXPECT_EQ(AnsiSameText(c.a, c.b), c.same) << c.name;
}

TEST(Text, Utf8DecodeAtAndAppendUtf8) {
  const struct {
    std::string bytes;
    std::size_t len;  // 0: no valid sequence at byte 0
    std::uint32_t cp;
  } cases[] = {
      {"A", 1, 0x41},
      {"\xC3\xA4x", 2, 0xE4},
      {"\xE2\x82\xAC", 3, 0x20AC},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xC3", 0, 0},              // cut short
      {"\xC3(", 0, 0},             // no continuation byte
      {"\xC0\x80", 0, 0},          // overlong
      {"\xED\xA0\x80", 0, 0},      // surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
      {"\x80", 0, 0},
  };
  for (const auto& c : cases) {
    std::uint32_t cp = 0;
    EXPECT_EQ(Utf8DecodeAt(c.bytes, 0, cp), c.len) << c.bytes;
    if (c.len == 0) continue;
    EXPECT_EQ(cp, c.cp) << c.bytes;
    std::string out;
    AppendUtf8(out, cp);
    EXPECT_EQ(out, c.bytes.substr(0, c.len));
  }
  std::uint32_t cp = 0;
  EXPECT_EQ(Utf8DecodeAt("ab\xC3\xB6", 2, cp), 2u);  // at a position inside the text
  EXPECT_EQ(cp, 0xF6u);
}

// Bytes that are no UTF-8, and UTF-16 surrogates without their partner, become U+FFFD
// one for one; the rest stays as it is.
TEST(Text, InvalidSequencesBecomeTheReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string bytes, utf8;
    bool replaced;
  } utf8[] = {
      {"Valid", "T\xC3\xBCr \xF0\x9F\x98\x80", "T\xC3\xBCr \xF0\x9F\x98\x80", false},
      {"Latin1Byte", "T\xFCr", "T" + r + "r", true},
      {"CutShortAtTheEnd", "a\xE2\x82", "a" + r + r, true},
      {"Surrogate", "\xED\xA0\x80x", r + r + r + "x", true},
      {"Empty", "", "", false},
  };
  for (const auto& c : utf8) {
    bool replaced = !c.replaced;
    EXPECT_EQ(ReplaceInvalidUtf8(c.bytes, &replaced), c.utf8) << c.name;
    EXPECT_EQ(replaced, c.replaced) << c.name;
  }
  const struct {
    const char* name;
    std::u16string units;
    std::string utf8;
    bool replaced;
  } utf16[] = {
      {"Latin", u"K\u00F6ln \u03A9", "K\xC3\xB6ln \xCE\xA9", false},
      {"Pair", u"\U0001F600", "\xF0\x9F\x98\x80", false},
      {"LoneHigh", std::u16string{u'a', char16_t(0xD83D), u'b'}, "a" + r + "b", true},
      {"LoneLowFirst", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, r + r, true},
  };
  for (const auto& c : utf16) {
    bool replaced = !c.replaced;
    EXPECT_EQ(Utf16ToUtf8(c.units, &replaced), c.utf8) << c.name;
    EXPECT_EQ(replaced, c.replaced) << c.name;
  }
}
