/*
 * Checks the expansion of placeholders in texts: date and time names, environment variables,
 * formula forms, text cuts and SQL values. A fixed reference time and a context with its own
 * program start, environment and workgroup keep the results independent of clock and machine. Date
 * expansion also evaluates the formula forms but leaves those that still contain a percent sign;
 * environment values come in afterwards. The last test pins the number texts that such results are
 * written in.
 */
#include "foundation/Placeholders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/DateUtils.h"
#include "foundation/FloatText.h"
#include "platform/DateTime.h"

namespace kv {
namespace {

// Thursday 5 March 2026, 14:07:09.042; the program started on Friday 2 January 2026.
const TDateTime kRef = EncodeDateTime(2026, 3, 5, 14, 7, 9, 42);
// The start lies on another day than the reference time, so a start placeholder that used the
// wrong one would be noticed. Its small hour, minute and milliseconds also show the zero padding.
const TDateTime kStart = EncodeDateTime(2026, 1, 2, 8, 1, 2, 3);

// Builds the context for a test. The lookup holds its own copy of the map, because it is called
// after this function has returned, and it answers an unknown name with an empty string.
PlaceholderContext Ctx(std::map<std::string, std::string> env = {}) {
  PlaceholderContext c;
  c.programStart = kStart;
  c.env = [env](std::string_view name) {
    auto it = env.find(std::string(name));
    return it == env.end() ? std::string() : it->second;
  };
  c.workgroup = [] { return std::string("BUERO"); };
  return c;
}

struct ExpandCase {
  std::string in;
  std::string out;
};
// Lets GoogleTest show the input text of a failing case instead of the bytes of two strings.
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.in; }

class DateVarsTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(DateVarsTest, Replaces) {
  EXPECT_EQ(ExpandDateVars(GetParam().in, kRef, Ctx()), GetParam().out) << GetParam().in;
}

// Names match in either case. Thursday is day 4, so the count starts with Monday. Week 09 fits a
// first week that begins on the first Monday, 5 January 2026: 2 March comes 56 days later and
// opens week 9, while 2 January still belongs to week 53. Unknown names stay with their percent
// signs.
INSTANTIATE_TEST_SUITE_P(
    Groups, DateVarsTest,
    ::testing::Values(
        // (1) dates
        ExpandCase{"%datum%|%date%", "05.03.2026|05.03.2026"}, ExpandCase{"%isodate%", "20260305"},
        ExpandCase{"%ISODATE%", "20260305"}, ExpandCase{"%dirdate%", "2026/03/05"}, ExpandCase{"%logdate%", "2026-03-05"},
        ExpandCase{"%isojahrmonat%|%dirjahrmonat%|%logjahrmonat%", "202603|2026/03|2026-03"},
        // (2) yesterday and tomorrow
        ExpandCase{"%gestern%|%yesterday%|%morgen%|%tomorrow%", "04.03.2026|04.03.2026|06.03.2026|06.03.2026"},
        // (3) parts
        ExpandCase{"%wtag%|%wday%|%tag%|%day%", "4|4|05|05"}, ExpandCase{"%woche%|%week%", "09|09"},
        ExpandCase{"%month%|%monat%|%vortag%|%vormonat%", "03|03|04|02"},
        // (4) years
        ExpandCase{"%year%|%jahr%|%vorjahr%|%vormonatjahr%|%vormonatltag%", "2026|2026|2025|2026|28"},
        // (5) names
        ExpandCase{"%wtagKurz%|%wdayshort%|%WTAGLANG%|%wdayLong%", "Do|Do|Donnerstag|Donnerstag"},
        ExpandCase{"%monatKurz%|%monthShort%|%monatLang%|%monthLong%", "M\xC3\xA4r|M\xC3\xA4r|M\xC3\xA4rz|M\xC3\xA4rz"},
        // (6) times and the start
        ExpandCase{"%zeit%|%time%|%isotime%", "14:07:09|14:07:09|140709042"},
        ExpandCase{"%dirtime%|%logtime%", "14/07/09/042|14-07-09-042"},
        ExpandCase{"%startisotime%|%startdirtime%|%startlogtime%", "080102003|08/01/02/003|08-01-02-003"},
        ExpandCase{"%startisodate%|%startdirdate%|%startlogdate%", "20260102|2026/01/02|2026-01-02"},
        ExpandCase{"%startisojahrmonat%|%startdirjahrmonat%|%startlogjahrmonat%", "202601|2026/01|2026-01"},
        // (7) clock parts and the backup rotation of the start day (a Friday in week 53)
        ExpandCase{"%stunde%|%hour%|%minute%|%sekunde%|%second%|%milli%", "14|14|07|09|09|042"},
        ExpandCase{"%bak5%", "W1"},
        // (8) system
        ExpandCase{"dir%pipe%", "dir > temp.log 2>&1"}, ExpandCase{"%workgroup%", "BUERO"},
        // unknown names and texts without "%" keep everything but their forms
        ExpandCase{"%oVersion%|%nix%", "%oVersion%|%nix%"}, ExpandCase{"C:/Daten xi[1+1]", "C:/Daten 2"},
        ExpandCase{"/a/%isodate%/b.txt", "/a/20260305/b.txt"}));

// In January the previous month crosses the year: month, year and last day must move together to
// 12, 2025 and 31.
TEST(DateVars, MonthBeforeJanuaryIsDecemberOfTheYearBefore) {
  TDateTime jan = EncodeDate(2026, 1, 15);
  EXPECT_EQ(ExpandDateVars("%vormonat%.%vormonatjahr%.%vormonatltag%", jan, Ctx()), "12.2025.31");
}

// The reference time stays the same in both checks, so the change from "W1" in the table above to
// "M1" comes from the program start alone.
TEST(DateVars, BackupPlaceholdersFollowTheProgramStart) {
  PlaceholderContext c = Ctx();
  EXPECT_EQ(ExpandDateVars("%bak6%|%bak7%", kRef, c), RotationCode(6, kStart) + "|" + RotationCode(7, kStart));
  c.programStart = EncodeDate(2026, 1, 30);  // Friday of week 4
  EXPECT_EQ(ExpandDateVars("%bak5%", kRef, c), "M1");
}

class EnvVarsTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(EnvVarsTest, Expands) {
  EnvLookup env = [](std::string_view name) -> std::string {
    static const std::map<std::string, std::string> vars = {
        {"TEMP", "/tmp/x"}, {"X", "4"}, {"SELF", "a%SELF%b"}, {"A", "%B%"}, {"B", "%A%"},
        {"OUTER", "%INNER%/sub"}, {"INNER", "/data"}, {"MIXED", "%TEMP% and %SELF%"}};
    auto it = vars.find(std::string(name));
    return it == vars.end() ? std::string() : it->second;
  };
  EXPECT_EQ(ExpandEnvVars(GetParam().in, env), GetParam().out) << GetParam().in;
}

// Percent signs pair up from the left: in "50% of %TEMP%" the first pair encloses " of ", which
// leaves a single sign behind TEMP and nothing to expand. An unset variable keeps its text, and
// expansion goes on behind it. Values are expanded in turn, so OUTER becomes "/data/sub".
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvVarsTest,
    ::testing::Values(ExpandCase{"%TEMP%/a", "/tmp/x/a"}, ExpandCase{"%TEMP%|%TEMP%", "/tmp/x|/tmp/x"},
                      ExpandCase{"100%% %TEMP%", "100%% %TEMP%"}, ExpandCase{"50% of %TEMP%", "50% of %TEMP%"},
                      ExpandCase{"%UNSET% %TEMP%", "%UNSET% /tmp/x"}, ExpandCase{"%OUTER%", "/data/sub"},
                      ExpandCase{"xi[%X%+1]", "xi[4+1]"}, ExpandCase{"no marks", "no marks"}, ExpandCase{"%", "%"},
                      // a value holding its own name, or a cycle, ends after one round
                      ExpandCase{"%SELF%", "a%SELF%b"}, ExpandCase{"%A%", "%A%"},
                      ExpandCase{"%MIXED%", "/tmp/x and a%SELF%b"}));

TEST(EnvVars, ProcessReaderIsReplaceable) {
  SetEnvReaderForTesting([](std::string_view n) { return n == "KVTEST" ? std::string("ok") : std::string(); });
  EXPECT_EQ(getEnvVar("KVTEST"), "ok");
  EXPECT_EQ(ExpandEnvVars("%KVTEST%"), "ok");
  // An empty reader brings back the real process environment, which the next line asks for a name
  // that is not set.
  SetEnvReaderForTesting({});
  EXPECT_EQ(getEnvVar("KV_SURELY_NOT_SET_4711"), "");
}

// The date pass skips the formula because of its percent sign. ExpandVars then fills in the 4 but
// does not evaluate again, so xi[4+1] is left for a later call.
TEST(Vars, FormulaWithEnvironmentWaitsForTheJobPass) {
  PlaceholderContext c = Ctx({{"X", "4"}});
  EXPECT_EQ(ExpandDateVars("xi[%X%+1]", kRef, c), "xi[%X%+1]");
  EXPECT_EQ(ExpandVars("xi[%X%+1]", kRef, c), "xi[4+1]");
  EXPECT_EQ(ExpandVars("%logdate%_%X%.log", kRef, c), "2026-03-05_4.log");
}

struct FormulaCase {
  std::string in;
  int width;
  std::string out;
};
void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.in << " width " << c.width; }

// The percent sign is passed as the protecting text: a form that contains it is kept as written.
// The width pads the results of xi.
class FormulaFormsTest : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaFormsTest, Evaluates) {
  EXPECT_EQ(ExpandFormulas(GetParam().in, "%", GetParam().width), GetParam().out) << GetParam().in;
}

// xi rounds a half away from zero, so 2,5 gives 3 and -2,5 gives -3, and a failed formula counts
// as 0 in its width. The remainder of xm takes the sign of the first number: -5 and 3 give -2.
// Modulo runs before xi and padding after it, so xi[xm(7,4)*2] becomes xi[3*2] and then 6. An
// empty form stops its pass, and later forms of that kind stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaFormsTest,
    ::testing::Values(
        FormulaCase{"xi[5*2+3]", 0, "13"}, FormulaCase{"xf[5/2+3]", 0, "5,5"}, FormulaCase{"xi[2,5*2]", 0, "5"},
        FormulaCase{"xi[-2,5]", 0, "-3"}, FormulaCase{"xi[2,5]", 0, "3"}, FormulaCase{"xi[1/0]", 0, "0"},
        FormulaCase{"xi[5*2+3]", 3, "013"}, FormulaCase{"xi[1/0]", 3, "000"}, FormulaCase{"a xi[1+1] b xi[2*2]", 0, "a 2 b 4"},
        FormulaCase{"XI[5*2+3]", 0, "XI[5*2+3]"}, FormulaCase{"xi[]xi[5*2+3]", 0, "xi[]xi[5*2+3]"},
        FormulaCase{"xi[%cnt%]+xi[1+1]", 0, "xi[%cnt%]+2"}, FormulaCase{"xf[%a%]", 0, "xf[%a%]"},
        FormulaCase{"xm(5,3)", 0, "2"}, FormulaCase{"xm(-5,3)", 0, "-2"}, FormulaCase{"xm(5)", 0, "0"},
        FormulaCase{"xm(5,0)", 0, "0"}, FormulaCase{"xm(-2147483648,-1)", 0, "0"}, FormulaCase{"xm(%x%,3)", 0, "xm(%x%,3)"},
        FormulaCase{"xl{5,3}", 0, "005"}, FormulaCase{"xl{5}", 0, "0000000000000005"},
        FormulaCase{"xl{%n%,3}", 0, "xl{%n%,3}"}, FormulaCase{"xi[xm(7,4)*2]", 0, "6"},
        FormulaCase{"file_xl{xi[2+3],3}.txt", 0, "file_005.txt"}));

// Without a protecting text a form is evaluated even with a percent sign in it, and what cannot be
// read as a number counts as 0.
TEST(FormulaForms, ProtectTextOnlyWhenGiven) {
  EXPECT_EQ(ExpandFormulas("xi[5%3]", "", 0), "0");  // "%" is no operator: a failed formula
  EXPECT_EQ(ExpandModulo("xm(7,%a%)"), "0");
  EXPECT_EQ(ExpandZeroPad("n_xl{7,3}_xl{-5,3}"), "n_007_-005");
  EXPECT_EQ(ExpandZeroPad("xl{%n%,3}", "%"), "xl{%n%,3}");
  EXPECT_EQ(ExpandZeroPad("xl{%n%,3}"), "000");  // no number: 0 in its width
  EXPECT_EQ(ExpandZeroPad("xl{}xl{1,2}"), "xl{}xl{1,2}");      // an empty form ends the pass
  EXPECT_EQ(IntBeforeComma(" 12 ,3"), 12);
  EXPECT_EQ(IntAfterComma("12, 3"), 3);
  EXPECT_EQ(IntAfterComma("12"), 0);
  EXPECT_EQ(IntBeforeComma("x,3"), 0);
}

class TextFormsTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(TextFormsTest, Replaces) {
  // The innermost call runs first: x_sr(x_sl(abcdef,4),2) becomes x_sr(abcd,2) and then "cd".
  std::string t = ExpandXSm(ExpandXSr(ExpandXSl(GetParam().in)));
  EXPECT_EQ(t, GetParam().out) << GetParam().in;
}

// Positions start at 1 and count characters, not bytes, so two umlauts are cut whole. x_sm takes
// start and length: from 2, one character of "abc" is "b". A length beyond the end is cut short. A
// length or start of 0, or none given, returns everything between the brackets, and an unclosed
// form stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFormsTest,
    ::testing::Values(ExpandCase{"x_sl(abc,2)", "ab"}, ExpandCase{"x_sr(abc,2)", "bc"}, ExpandCase{"x_sm(abc,2,1)", "b"},
                      ExpandCase{"x_sl(abc,0)", "abc,0"}, ExpandCase{"x_sl(abc)", "abc"}, ExpandCase{"X_SL(abc,2)", "ab"},
                      ExpandCase{"x_sl(abc,9)", "abc"}, ExpandCase{"x_sm(abcdef,3,99)", "cdef"}, ExpandCase{"x_sm(abc,0,1)", "abc,0,1"},
                      ExpandCase{"x_sl(x_sl(abcdef,4),2)", "ab"}, ExpandCase{"x_sr(x_sl(abcdef,4),2)", "cd"}, ExpandCase{"x_sl(abc,2", "x_sl(abc,2"},
                      ExpandCase{"x_sl(\xC3\xA4\xC3\xB6\xC3\xBC,2)", "\xC3\xA4\xC3\xB6"},
                      ExpandCase{"x_sr(\xC3\xA4\xC3\xB6\xC3\xBC,1)", "\xC3\xBC"}, ExpandCase{"[x_sl(ab,1)][x_sl(cd,1)]", "[a][c]"}));

class SqlFormsTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(SqlFormsTest, Replaces) {
  std::string t = ExpandXDate(ExpandXZahl(ExpandXEuro(GetParam().in)));
  EXPECT_EQ(t, GetParam().out) << GetParam().in;
}

// x_euro drops the thousand points and turns the comma into a point: 1.234,50 becomes 1234.50.
// x_zahl takes whole numbers, so 2,5 becomes null. x_date reads both notations and writes one, in
// quotes. Content that does not parse turns into null, but a form without its closing bracket is
// left as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlFormsTest,
    ::testing::Values(ExpandCase{"x_euro(1.234,50)", "1234.50"}, ExpandCase{"X_EURO(-7,5)", "-7.5"}, ExpandCase{"x_zahl('12')", "12"},
                      ExpandCase{"x_zahl(   )", "null"}, ExpandCase{"x_zahl()", "null"}, ExpandCase{"x_date(kein Datum)", "null"},
                      ExpandCase{"x_date(31.12.2024)", "'31.12.2024'"}, ExpandCase{"x_date('2024-12-31')", "'31.12.2024'"},
                      // no raw text reaches the statement
                      ExpandCase{"x_euro(1;drop table t)", "null"}, ExpandCase{"x_zahl(1 or 1=1)", "null"},
                      ExpandCase{"x_euro(abc)", "null"}, ExpandCase{"values (x_zahl(1), x_zahl(2,5))", "values (1, null)"},
                      ExpandCase{"x_zahl(12", "x_zahl(12"}));

// The double sum 0.1 + 0.2 is slightly above 0.3 and must still print as 0,3, so the last binary
// digits are rounded away. Small values switch to the exponent between 0.0001 and 1E-5, and a
// negative zero loses its sign.
TEST(FloatText, GeneralFormat) {
  EXPECT_EQ(FloatToStr(5.5), "5,5");
  EXPECT_EQ(FloatToStrSep(5.5, '.'), "5.5");
  EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
  EXPECT_EQ(FloatToStr(1e-5), "1E-5");
  EXPECT_EQ(FloatToStr(0.0001), "0,0001");
  EXPECT_EQ(FloatToStr(1.5e20), "1,5E20");
  EXPECT_EQ(FloatToStr(123456789012345.0), "123456789012345");
  EXPECT_EQ(FloatToStr(-0.0), "0");
  EXPECT_EQ(FloatToStr(-2.25), "-2,25");
}

}  // namespace
}  // namespace kv
