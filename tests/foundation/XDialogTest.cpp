/*
 * Checks a dialog that is described by a string of tags: how tags are numbered and read, which
 * words stand for dates and numbers, where fields land and what a caller gets back. The free
 * functions are tested with tables of cases. XDialogBuild turns markup into a layout and takes the
 * label measurer and the time as arguments, so no screen is needed. tXdialog runs the whole path:
 * Execute applies the value tags, hands layout and values to the installed UiHost and takes the
 * entries over on OK. Clock and host are set process-wide, so XDialogClock clears them after a
 * test.
 */
#include "foundation/XDialog.h"

#include <gtest/gtest.h>

#include "foundation/UiHost.h"

namespace kv {
namespace {

// Wednesday 31 January 2024, 10:30: a month end before a leap February.
TDateTime FixedNow() { return EncodeDateTime(2024, 1, 31, 10, 30, 0); }
// The same day without its time: date results are compared with this, which shows that the 10:30
// has been cut off.
const TDateTime kToday = EncodeDate(2024, 1, 31);

// Every label 100 x 16, so that the introduction never widens the form.
XLabelSize FixedLabel(const std::string&, const std::string&) { return {100, 16}; }

// tXdialog takes today and now from the installed clock, so the clock must be set before one is
// constructed. TearDown drops the host pointer too: the hosts in these tests are locals of the
// test body and no longer exist by then.
class XDialogClock : public ::testing::Test {
 protected:
  void SetUp() override { SetClockForTesting(&FixedNow); }
  void TearDown() override {
    SetClockForTesting(nullptr);
    SetUiHost(nullptr);
  }
};

// ---- automatic numbering ----

struct NumberCase {
  const char* name;
  const char* markup;
  const char* numbered;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// its type. The runs are numbered, not named, and this puts the name of the case beside the number
// in the output.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class XDialogNumberTagsTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(XDialogNumberTagsTest, Numbers) { EXPECT_EQ(XDialogNumberTags(GetParam().markup), GetParam().numbered); }

INSTANTIATE_TEST_SUITE_P(
    Cases, XDialogNumberTagsTest,
    ::testing::Values(
        NumberCase{"text_with_its_value", "<S>Name</S><S=>Meier</S=>", "<S1>Name</S1><S1=>Meier</S1=>"},
        NumberCase{"two_texts_in_a_row", "<S>a</S><S>b</S>", "<S1>a</S1><S2>b</S2>"},
        NumberCase{"author_number_kept", "<I3>x</I3><I>y</I>", "<I3>x</I3><I1>y</I1>"},
        NumberCase{"bounds_numbered", "<I>x</I><I(>0</I(><I)>9</I)>", "<I1>x</I1><I1(>0</I1(><I1)>9</I1)>"},
        NumberCase{"html_bold_becomes_box_one", "<S>ganz <b>fett</b></S>", "<S1>ganz <B1>fett</B1></S1>"},
        NumberCase{"lower_case_raised", "<s1>x</s1>", "<S1>x</S1>"},
        NumberCase{"row_breaks", "<I>a</I><X><I>b</I><x>", "<I1>a</I1><X1><I2>b</I2><X2>"},
        NumberCase{"title_and_introduction", "<t>T</t><l>E</l><l>F</l>", "<T0>T</T0><L0>E</L0><L1>F</L1>"},
        NumberCase{"box_text_never_numbered", "<B>a</B><B:>b</B:>", "<B1>a</B1><B:>b</B:>"}));

// ---- tag contents ----

struct ContentCase {
  const char* name;
  const char* markup;
  bool found;
  const char* content;
};
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class XTagContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(XTagContentTest, Reads) {
  // Filled beforehand to show that a failed read empties the text instead of leaving the old one
  // in place.
  std::string content = "old";
  EXPECT_EQ(XTagContent(GetParam().markup, "S1", content), GetParam().found);
  EXPECT_EQ(content, GetParam().content);
}

// A lone underscore counts as no tag, while an empty tag is found and yields an empty text.
// Captions depend on the difference: an absent one is replaced by a default such as Text-1, an
// empty one stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, XTagContentTest,
                         ::testing::Values(ContentCase{"plain", "<S1>Name</S1>", true, "Name"},
                                           ContentCase{"any_case", "<s1>Name</S1>", true, "Name"},
                                           ContentCase{"first_of_each", "<S1>a</S1><S1>b</S1>", true, "a"},
                                           ContentCase{"empty", "<S1></S1>", true, ""},
                                           ContentCase{"underscore_is_absent", "<S1>_</S1>", false, ""},
                                           ContentCase{"no_closing_tag", "<S1>Name", false, ""},
                                           ContentCase{"closing_tag_first", "</S1>x<S1>", false, ""}));

// The font name is taken out of the text and comes back through the second argument, so it does
// not show up in the label. Breaks become CRLF, whether written br or BR.
TEST(XLabelTextTest, FontBreakAndTab) {
  std::string font;
  EXPECT_EQ(XLabelText("<font>Courier</font>Eins<br>Zwei<TAB>Drei<BR>", font), "Eins\r\nZwei\tDrei\r\n");
  EXPECT_EQ(font, "Courier");
}

// ---- value words ----

struct DateCase {
  const char* name;
  const char* text;
  TDateTime date;
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class XDateValueTest : public ::testing::TestWithParam<DateCase> {};

// The value that comes back when the text holds no date word. It lies far from January 2024, so it
// cannot be mistaken for a computed result.
const TDateTime kKeep = EncodeDate(2000, 6, 15);

TEST_P(XDateValueTest, Reads) {
  EXPECT_EQ(XDateValue(GetParam().text, EncodeDateTime(2024, 1, 31, 10, 30, 0), kKeep), GetParam().date);
}

// Worked from 31 January 2024. A month step keeps the day where it can and otherwise takes the end
// of the month, so +1m gives 29 February. With a week word and a month word together the month
// word alone counts. A number after fdy or ldy changes the meaning from the edge of the year to
// the edge of the current month, that many years on: ldy is 31 December 2024, but ldy1 is 31
// January 2025. A written date is not parsed here and leaves the old value.
INSTANTIATE_TEST_SUITE_P(
    Cases, XDateValueTest,
    ::testing::Values(DateCase{"now_any_case", "NOW", kToday}, DateCase{"date", "date", kToday},
                      DateCase{"two_weeks_back", "-2w", EncodeDate(2024, 1, 17)},
                      DateCase{"month_end_kept_in_february", "+1m", EncodeDate(2024, 2, 29)},
                      DateCase{"year_back", "-1y", EncodeDate(2023, 1, 31)},
                      DateCase{"month_word_wins_over_week_word", "+1w -1m", EncodeDate(2023, 12, 31)},
                      DateCase{"next_month_first_day", "fdm1", EncodeDate(2024, 2, 1)},
                      DateCase{"this_month_first_day", "fdm", EncodeDate(2024, 1, 1)},
                      DateCase{"after_next_month_last_day", "ldm2", EncodeDate(2024, 3, 31)},
                      DateCase{"last_month_last_day", "ldlm", EncodeDate(2023, 12, 31)},
                      DateCase{"last_year_first_day", "fdly", EncodeDate(2023, 1, 1)},
                      DateCase{"this_year_last_day", "ldy", EncodeDate(2024, 12, 31)},
                      DateCase{"this_month_a_year_ahead", "ldy1", EncodeDate(2025, 1, 31)},
                      DateCase{"this_month_two_years_ahead", "fdy2", EncodeDate(2026, 1, 1)},
                      DateCase{"plain_date_keeps", "15.03.2024", kKeep}, DateCase{"empty_keeps", "", kKeep}));

struct IntegerCase {
  const char* name;
  const char* text;
  int value;
};
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class XIntegerValueTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(XIntegerValueTest, Reads) { EXPECT_EQ(XIntegerValue(GetParam().text, kToday), GetParam().value); }

// The words are searched for inside the text and win over digits: "5 days" gives 31, the day of
// the month, and not 5. A text with neither word nor number gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, XIntegerValueTest,
                         ::testing::Values(IntegerCase{"year", "Year", 2024}, IntegerCase{"month", "month", 1},
                                           IntegerCase{"day_inside_a_text", "5 days", 31},
                                           IntegerCase{"number_trimmed", " 42 ", 42},
                                           IntegerCase{"negative", "-7", -7}, IntegerCase{"no_number", "abc", 0}));

// ---- layout ----

struct Place {
  std::string name;
  int left, top;
};
struct LayoutCase {
  const char* name;
  const char* markup;
  std::vector<Place> places;
  int width;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class XDialogLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The introduction ends at 5 + 16; the first row starts 10 below it, at 31.
TEST_P(XDialogLayoutTest, Places) {
  XDialogValues v;
  // Time and label sizes are both arguments, so this suite does without the clock fixture.
  const XDialogLayout form = XDialogBuild(GetParam().markup, true, v, &FixedLabel, FixedNow());
  std::vector<Place> got;
  for (const XDialogField& f : form.fields) got.push_back({f.name, f.left, f.top});
  // Has to stop the test on a wrong count, because the loop below indexes places with the
  // positions of got.
  ASSERT_EQ(got.size(), GetParam().places.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, GetParam().places[i].name) << i;
    EXPECT_EQ(got[i].left, GetParam().places[i].left) << got[i].name;
    EXPECT_EQ(got[i].top, GetParam().places[i].top) << got[i].name;
  }
  EXPECT_EQ(form.width, GetParam().width);
}

// Rows are 24 apart and have two halves, at left 75 and 240. The form grows from 240 to 380 once
// the right half or a full row is used. "elf Zeichen" has 11 characters, too long for a half: its
// box moves to 240, closes the row and widens the form to 399. "kurz" fits, so the next field
// shares its row. A memo takes two rows: 31 + 48 = 79. An info label closes a half-filled row, and
// the next field starts 21 below its top, 60 + 21 = 81, for a label 16 high.
INSTANTIATE_TEST_SUITE_P(
    Cases, XDialogLayoutTest,
    ::testing::Values(
        LayoutCase{"one_integer_keeps_the_narrow_form", "<I>a</I>", {{"I1", 75, 31}}, 240},
        LayoutCase{"two_integers_share_a_row_third_starts_next",
                   "<I>a</I><I>b</I><I>c</I>",
                   {{"I1", 75, 31}, {"I2", 240, 31}, {"I3", 75, 55}},
                   380},
        LayoutCase{"row_break_starts_next_row", "<I>a</I><X><I>b</I>", {{"I1", 75, 31}, {"I2", 75, 55}}, 240},
        LayoutCase{"long_box_text_ends_its_row",
                   "<B1>a</B1><B1:>elf Zeichen</B1:><I1>x</I1>",
                   {{"B1", 240, 31}, {"I1", 75, 55}},
                   240 + 134 + 25},
        LayoutCase{"short_box_leaves_room", "<B1>a</B1><B1:>kurz</B1:><I1>x</I1>", {{"B1", 75, 31}, {"I1", 240, 31}}, 380},
        LayoutCase{"text_field_takes_a_whole_row", "<I>a</I><S>b</S><I>c</I>",
                   {{"I1", 75, 31}, {"S1", 75, 55}, {"I2", 75, 79}}, 380},
        LayoutCase{"memo_is_two_rows_high", "<M>a</M><S>b</S>", {{"M1", 75, 31}, {"S1", 75, 79}}, 380},
        LayoutCase{"info_label_after_a_half_row", "<I>a</I><L1>Hinweis</L1><I>b</I>",
                   {{"I1", 75, 31}, {"L1", 25, 60}, {"I2", 75, 81}}, 240},
        LayoutCase{"fields_keep_the_markup_order", "<Z>z</Z><D>d</D><C>c</C>",
                   {{"Z1", 75, 31}, {"D1", 240, 31}, {"C1", 75, 55}}, 380}));

TEST_F(XDialogClock, EmptyMarkupShowsTitleIntroductionAndButtons) {
  XDialogValues v;
  const XDialogLayout form = XDialogBuild("", true, v, &FixedLabel, FixedNow());
  EXPECT_EQ(form.title, "xDialog-Abfrage");
  EXPECT_EQ(form.intro.caption, "F\xC3\xBCllen Sie die nachfolgenden Felder aus.");
  EXPECT_TRUE(form.fields.empty());
  EXPECT_EQ(form.fieldCount, 0);
  // With no field the buttons go 10 below the place where the first row would have started: 31 +
  // 10.
  EXPECT_EQ(form.buttonTop, 41);
  EXPECT_EQ(form.height, 41 + 25 + 40);
}

TEST_F(XDialogClock, WideIntroductionWidensTheForm) {
  XDialogValues v;
  const XDialogLayout form =
      XDialogBuild("<L0>x</L0>", true, v, [](const std::string&, const std::string&) { return XLabelSize{400, 32}; },
                   FixedNow());
  // The form is 50 wider than the introduction, and the buttons follow its height: it ends at 5 +
  // 32 = 37, a row would start at 47, and the buttons stand at 57.
  EXPECT_EQ(form.width, 450);
  EXPECT_EQ(form.buttonTop, 5 + 32 + 10 + 10);
}

TEST_F(XDialogClock, HalfRowAtTheEndLeavesMoreRoomAboveTheButtons) {
  XDialogValues v;
  // The row starts at 31 and its right half stays free; the buttons go 35 below its top, at 66.
  EXPECT_EQ(XDialogBuild("<I>a</I>", true, v, &FixedLabel, FixedNow()).buttonTop, 31 + 35);
}

TEST_F(XDialogClock, OnlyInfoLabelTaggedTwoShowsTheDefaultOfLabelOne) {
  XDialogValues v;
  const XDialogLayout form = XDialogBuild("<L2>Hallo</L2>", true, v, &FixedLabel, FixedNow());
  ASSERT_EQ(form.fields.size(), 1U);
  // The field is named by its place among the info labels, so its caption is looked up under L1.
  // The markup has no such tag, and the Hallo under L2 is not used.
  EXPECT_EQ(form.fields[0].name, "L1");
  EXPECT_EQ(form.fields[0].caption, "Info-1");
}

TEST_F(XDialogClock, NinthTextFieldIsSkippedNinthAmountIsShown) {
  std::string texts, amounts;
  // The comma joins the two appends, so both strings grow in this one statement.
  for (int i = 0; i < 9; ++i) texts += "<S>t</S>", amounts += "<C>c</C>";
  XDialogValues v;
  const XDialogLayout t = XDialogBuild(texts, true, v, &FixedLabel, FixedNow());
  const XDialogLayout c = XDialogBuild(amounts, true, v, &FixedLabel, FixedNow());
  EXPECT_EQ(t.fields.size(), 8U);
  EXPECT_EQ(t.fields.back().name, "S8");
  EXPECT_EQ(c.fields.size(), 9U);
  // fieldCount includes the skipped ninth text field, so it can be larger than the number of
  // entries in fields. Use fields.size() to walk the layout.
  EXPECT_EQ(t.fieldCount, 9);
}

TEST_F(XDialogClock, CaptionsBoundsAndDefaults) {
  XDialogValues v;
  const XDialogLayout form =
      XDialogBuild("<I>Tag</I><I(>0</I(><I)>999</I)><D></D><B3>Link</B3><B3:>auf den Desktop</B3:><S>_</S>", true, v,
                   &FixedLabel, FixedNow());
  ASSERT_EQ(form.fields.size(), 4U);
  EXPECT_EQ(form.fields[0].caption, "Tag");
  EXPECT_TRUE(form.fields[0].hasMin && form.fields[0].hasMax);
  EXPECT_EQ(form.fields[0].maxValue, 999);
  EXPECT_EQ(form.fields[1].caption, "");
  // A check box keeps the number of its tag, unlike the integer fields: the first box here is
  // tagged B3, is named B3 and has slot 3.
  EXPECT_EQ(form.fields[2].name, "B3");
  EXPECT_EQ(form.fields[2].slot, 3);
  EXPECT_EQ(form.fields[2].boxText, "auf den Desktop");
  EXPECT_EQ(form.fields[3].caption, "Text-1");
}

TEST_F(XDialogClock, NumbersFollowTheKindsCountNotTheTagsNumber) {
  XDialogValues v;
  // The second integer field is named I2 whatever it was tagged, so the tags of I5
  // are not its own.
  const XDialogLayout form = XDialogBuild("<I1>a</I1><I5>b</I5>", true, v, &FixedLabel, FixedNow());
  ASSERT_EQ(form.fields.size(), 2U);
  EXPECT_EQ(form.fields[1].name, "I2");
  EXPECT_EQ(form.fields[1].caption, "Wert-2");
}

// ---- the component ----

// A window that answers as a user would: the entries it makes, then OK or cancel.
class AnsweringHost : public UiHost {
 public:
  bool answer = true;
  XDialogLayout shown;
  XDialogValues seen;
  std::function<void(XDialogValues&)> enter;
  // Copies the values before enter changes them, so seen holds what Execute offered and not what
  // was typed. An unset enter has to be skipped, as calling an empty std::function throws.
  bool ShowXDialog(const XDialogLayout& form, XDialogValues& values) override {
    shown = form;
    seen = values;
    if (enter) enter(values);
    return answer;
  }
};

TEST_F(XDialogClock, StartsEmptyWithTodayAndNow) {
  tXdialog d;
  EXPECT_TRUE(d.LoadValues);
  EXPECT_EQ(d.GetText(1), "");
  EXPECT_EQ(d.GetInteger(9), 0);
  EXPECT_EQ(d.GetDate(5), kToday);
  // Compared with a tolerance of a few rounding steps: a time is a fractional number, and 10:30
  // may be reached by another calculation.
  EXPECT_DOUBLE_EQ(d.GetTime(5), EncodeTime(10, 30, 0));
  EXPECT_FALSE(d.GetBoolean(1));
}

TEST_F(XDialogClock, ReadersAndWritersOutsideOneToNine) {
  tXdialog d;
  // Indexes run from 1 to 9. Writes outside are dropped, and reads outside give what an untouched
  // value gives: an empty text, 0, false, or today for a date. SetDate cuts the time off, so noon
  // on 2 February 2020 reads back as the bare day.
  d.SetText(0, "x");
  d.SetInteger(10, 5);
  d.SetDate(3, EncodeDateTime(2020, 2, 2, 12, 0, 0));
  EXPECT_EQ(d.GetText(0), "");
  EXPECT_EQ(d.GetInteger(10), 0);
  EXPECT_EQ(d.GetDate(0), kToday);
  EXPECT_EQ(d.GetDate(10), kToday);
  EXPECT_EQ(d.GetDate(3), EncodeDate(2020, 2, 2));
  EXPECT_FALSE(d.GetBoolean(-1));
}

TEST_F(XDialogClock, ValueTagsSetTheKeptValues) {
  tXdialog d;
  AnsweringHost host;
  // Answering with a cancel makes sure that the values read below come from the tags and not from
  // the window. The markup also puts the value tag of the integer before its field: both still get
  // number 1.
  host.answer = false;
  SetUiHost(&host);
  EXPECT_FALSE(d.Execute("<S>Name</S><S=>Meier</S=><I=>year</I=><I>x</I><C>b</C><C=>12,5</C=><D>d</D><D=>fdm1</D=>"
                         "<Z>z</Z><Z=>now</Z=><B1>j</B1><B1=>1</B1=><M>m</M><M=>a<BR>b</M=>"));
  EXPECT_EQ(host.seen.texts[1], "Meier");
  EXPECT_EQ(host.shown.fields[0].caption, "Name");
  EXPECT_EQ(d.GetText(1), "Meier");
  EXPECT_EQ(d.GetInteger(1), 2024);
  // Amounts are whole numbers of ten-thousandths, and the comma is the decimal sign: 12.5 * 10000
  // = 125000.
  EXPECT_EQ(d.GetCurrency(1), 125000);
  EXPECT_EQ(d.GetDate(1), EncodeDate(2024, 2, 1));
  EXPECT_DOUBLE_EQ(d.GetTime(1), EncodeTime(10, 30, 0));
  EXPECT_TRUE(d.GetBoolean(1));
  // The memo keeps its break tag as written; the reader does not turn it into a line end.
  EXPECT_EQ(d.GetMemo(1), "a<BR>b");
}

TEST_F(XDialogClock, CancelKeepsWhatTheValueTagSetNotTheEntry) {
  tXdialog d;
  AnsweringHost host;
  host.answer = false;
  // The entry goes into the values the window was given. On cancel these are not taken over, and
  // the 5 from the value tag stays.
  host.enter = [](XDialogValues& v) { v.integers[1] = 77; };
  SetUiHost(&host);
  EXPECT_FALSE(d.Execute("<I>Wert</I><I=>5</I=>"));
  EXPECT_EQ(d.GetInteger(1), 5);
}

TEST_F(XDialogClock, OkTakesTheEntriesOver) {
  tXdialog d;
  AnsweringHost host;
  host.enter = [](XDialogValues& v) {
    v.integers[1] = 77;
    // The markup has no date field, yet this entry is taken over as well: OK is not limited to the
    // fields shown. The 18:00 is cut off on the way.
    v.dates[2] = EncodeDateTime(2024, 5, 5, 18, 0, 0);
  };
  SetUiHost(&host);
  EXPECT_TRUE(d.Execute("<I>Wert</I><I=>5</I=>"));
  EXPECT_EQ(d.GetInteger(1), 77);
  EXPECT_EQ(d.GetDate(2), EncodeDate(2024, 5, 5));
}

TEST_F(XDialogClock, KeptValuesOutliveTheCallWithoutLoadValues) {
  tXdialog d;
  AnsweringHost host;
  host.enter = [](XDialogValues& v) { v.texts[1] = "zuletzt"; };
  SetUiHost(&host);
  ASSERT_TRUE(d.Execute("<S>a</S><S=>erst</S=>"));
  // From here on value tags are ignored, so "neu" must not replace the "zuletzt" that the first OK
  // stored. Clearing enter below makes the window hand the kept values back unchanged.
  d.LoadValues = false;
  host.answer = false;
  host.enter = nullptr;
  EXPECT_FALSE(d.Execute("<S>a</S><S=>neu</S=>"));
  EXPECT_EQ(host.seen.texts[1], "zuletzt");
  EXPECT_EQ(d.GetText(1), "zuletzt");
}

TEST_F(XDialogClock, WithoutAWindowTheCallIsACancelAndValueTagsStillApply) {
  tXdialog d;
  // No host is installed in this test. Applying value tags and counting fields do not depend on a
  // window, so both have taken effect although the call returns false.
  EXPECT_FALSE(d.Execute("<B1>Link</B1><B1=>1</B1=><I>a</I><I>b</I>"));
  EXPECT_TRUE(d.GetBoolean(1));
  EXPECT_EQ(d.FieldCount(), 3);
}

}  // namespace
}  // namespace kv
