/*
 * Asks PassesFilter about hand-built find records, so the masks, size window, date window and
 * attribute set of the scan are checked without a disk. Rec fills in harmless defaults, so a test
 * names just the property it probes; the limits are set on a scan object made anew in each test.
 * The last two tests follow a file time through FindDataDate into a date-time of two-second steps
 * and on into its display text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/walk/FileScan.h"
#include "platform/DateTime.h"
#include "platform/DosAttributes.h"

using namespace kv;

namespace {

FileTime LocalFileTime(int y, int mo, int d, int h, int mi, int s) {
  return FileTimeFromUnix(DateTimeToUnix(EncodeDateTime(y, mo, d, h, mi, s)));
}

FindRecord Rec(const char* name, std::int64_t size = 100, FileTime write = 0, int attrs = faArchive) {
  FindRecord r;
  r.Name = name;
  r.Size = size;
  // A write time of 0 means "not given" and becomes noon of 1 June 2020, so file time 0 itself
  // cannot be asked for through this helper.
  r.LastWriteTime = write ? write : LocalFileTime(2020, 6, 1, 12, 0, 0);
  r.Attributes = attrs;
  return r;
}

}  // namespace

TEST(FileScanFilter, SizeWindowOnlyWhenOn) {
  TFileScan s;
  s.SetIncludeMasks("*");
  s.MinSize = 10;
  s.MaxSize = 20;
  EXPECT_TRUE(s.PassesFilter(Rec("a", 9)));  // window off
  s.SizeFilter = true;
  // Both ends of 10 to 20 belong to the window. The last size is 4294967311, whose low 32 bits are
  // 15: a comparison cut to 32 bits would let it in.
  const std::pair<std::int64_t, bool> cases[] = {{9, false}, {10, true}, {20, true}, {21, false},
                                                 {(1LL << 32) + 15, false}};
  for (const auto& [size, pass] : cases) EXPECT_EQ(s.PassesFilter(Rec("a", size)), pass) << size;
}

TEST(FileScanFilter, DateWindowBoundsInclusiveAtTwoSeconds) {
  TFileScan s;
  s.SetIncludeMasks("*");
  const FileTime noon = LocalFileTime(2021, 3, 4, 12, 0, 0);
  s.SetMinDate(EncodeDateTime(2021, 3, 4, 12, 0, 1));  // rounds down to 12:00:00
  s.SetMaxDate(EncodeDateTime(2021, 3, 4, 13, 0, 0));
  EXPECT_EQ(s.MinDateBound(), noon);
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, noon)));
  EXPECT_FALSE(s.PassesFilter(Rec("a", 1, noon - 1)));
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, LocalFileTime(2021, 3, 4, 13, 0, 0))));
  // The file's own time is compared unrounded: taken down to two seconds, one unit past 13:00:00
  // would become 13:00:00 again and pass.
  EXPECT_FALSE(s.PassesFilter(Rec("a", 1, LocalFileTime(2021, 3, 4, 13, 0, 0) + 1)));
}

TEST(FileScanFilter, DefaultWindowAndBoundsWithoutPackedForm) {
  TFileScan s;
  s.SetIncludeMasks("*");
  EXPECT_EQ(s.MinDateBound(), kNoPackedFileTime);  // before 1980: no lower limit
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, LocalFileTime(1975, 1, 1, 0, 0, 0))));
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, LocalFileTime(2099, 12, 30, 23, 59, 58))));
  // The default upper limit is the first moment of 31 December 2099: midnight passes, the next
  // two-second step does not.
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, LocalFileTime(2099, 12, 31, 0, 0, 0))));
  EXPECT_FALSE(s.PassesFilter(Rec("a", 1, LocalFileTime(2099, 12, 31, 0, 0, 2))));
  // Dates after 2043, where the packed value was once compared signed, still order.
  s.SetMinDate(EncodeDateTime(2050, 1, 1, 0, 0, 0));
  EXPECT_FALSE(s.PassesFilter(Rec("a", 1, LocalFileTime(2049, 12, 31, 0, 0, 0))));
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, LocalFileTime(2050, 1, 1, 0, 0, 0))));

  // Opens the lower side again. With the 2050 limit still in place the file from 2000 would fail
  // for that reason and prove nothing about the upper bound.
  s.SetMinDate(0);
  s.SetMaxDate(EncodeDate(1979, 12, 31));  // an upper bound before 1980 lets nothing through
  EXPECT_FALSE(s.PassesFilter(Rec("a", 1, LocalFileTime(2000, 1, 1, 0, 0, 0))));
}

TEST(FileScanFilter, AttributesStoredInverted) {
  TFileScan s;
  s.SetIncludeMasks("*");
  EXPECT_EQ(s.Attributes(), 63);
  s.SetAttributes(61);  // all but hidden
  EXPECT_EQ(s.Attributes(), 61);
  // One attribute outside the allowed set is enough to refuse a file, although archive itself is
  // allowed here.
  EXPECT_FALSE(s.PassesFilter(Rec("a", 1, 0, faHidden | faArchive)));
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, 0, faArchive | faNormal)));  // higher bits never exclude
  s.SetAttributes(0x100 | 63);
  EXPECT_EQ(s.Attributes(), 63);
  s.SetAttributes(faReadOnly | faHidden);  // archive not allowed
  EXPECT_FALSE(s.PassesFilter(Rec("a", 1, 0, faArchive)));
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, 0, faReadOnly)));
}

TEST(FileScanFilter, StagesTogether) {
  TFileScan s;
  s.SetIncludeMasks("*.txt");
  s.SetExcludeMasks("secret*");
  s.SizeFilter = true;
  s.MinSize = 0;
  s.MaxSize = 1000;
  EXPECT_TRUE(s.PassesFilter(Rec("a.txt", 10)));
  EXPECT_FALSE(s.PassesFilter(Rec("a.doc", 10)));
  // This name fits both masks, so the exclude mask wins over the include mask.
  EXPECT_FALSE(s.PassesFilter(Rec("secret.txt", 10)));
  EXPECT_FALSE(s.PassesFilter(Rec("a.txt", 1001)));
}

// The display's text of a file time is DateTimeToStr of its packed date-time, in the
// usual formats and in others.
TEST(FileScanFilter, FindDataDateTextIsTheTextOfThePackedTime) {
  struct Case {
    const char* name;
    FileTime time;
    const char* usual;  // in "dd.mm.yyyy" and "hh:nn:ss"
  };
  const Case cases[] = {
      {"an odd second goes down", LocalFileTime(2022, 8, 9, 10, 0, 1), "09.08.2022 10:00:00"},
      {"midnight is the date alone", LocalFileTime(2024, 2, 29, 0, 0, 0), "29.02.2024"},
      {"the first packed day", LocalFileTime(1980, 1, 1, 0, 0, 2), "01.01.1980 00:00:02"},
      {"the last packed second", LocalFileTime(2107, 12, 31, 23, 59, 59), "31.12.2107 23:59:58"},
      {"before 1980", LocalFileTime(1970, 6, 1, 0, 0, 0), "?"},
      {"after 2107", LocalFileTime(2108, 1, 1, 12, 0, 0), "?"},
  };
  // The settings are shared and changed in place, so each round puts the saved copy back;
  // otherwise the next case's usual text would be built with the changed formats.
  FormatSettings& fs = Locale();
  const FormatSettings saved = fs;
  for (const Case& c : cases) {
    EXPECT_EQ(FindDataDateText(c.time), c.usual) << c.name;
    // Negative for times outside 1980 to 2107; the text is then "?" whatever the formats are.
    const TDateTime d = TFileScan::FindDataDate(c.time);
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.TimeSeparator = '.';
    EXPECT_EQ(FindDataDateText(c.time), d < 0 ? std::string("?") : DateTimeToStr(d)) << c.name;
    fs = saved;
  }
}

TEST(FileScanFilter, FindDataDateAtTwoSeconds) {
  const FileTime t = LocalFileTime(2022, 8, 9, 10, 0, 1);
  const TDateTime d = TFileScan::FindDataDate(t);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", d), "2022-08-09 10:00:00");
  EXPECT_EQ(TFileScan::FindDataDate(LocalFileTime(1970, 6, 1, 0, 0, 0)), -1);
}
