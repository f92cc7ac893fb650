#include <gtest/gtest.h>

#include "engine/FileScan.h"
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
  EXPECT_FALSE(s.PassesFilter(Rec("a", 1, LocalFileTime(2021, 3, 4, 13, 0, 0) + 1)));
}

TEST(FileScanFilter, DefaultWindowAndBoundsWithoutPackedForm) {
  TFileScan s;
  s.SetIncludeMasks("*");
  EXPECT_EQ(s.MinDateBound(), kNoPackedFileTime);  // before 1980: no lower limit
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, LocalFileTime(1975, 1, 1, 0, 0, 0))));
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, LocalFileTime(2099, 12, 30, 23, 59, 58))));
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, LocalFileTime(2099, 12, 31, 0, 0, 0))));
  EXPECT_FALSE(s.PassesFilter(Rec("a", 1, LocalFileTime(2099, 12, 31, 0, 0, 2))));
  // Dates after 2043, where the packed value was once compared signed, still order.
  s.SetMinDate(EncodeDateTime(2050, 1, 1, 0, 0, 0));
  EXPECT_FALSE(s.PassesFilter(Rec("a", 1, LocalFileTime(2049, 12, 31, 0, 0, 0))));
  EXPECT_TRUE(s.PassesFilter(Rec("a", 1, LocalFileTime(2050, 1, 1, 0, 0, 0))));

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
  EXPECT_FALSE(s.PassesFilter(Rec("secret.txt", 10)));
  EXPECT_FALSE(s.PassesFilter(Rec("a.txt", 1001)));
}

TEST(FileScanFilter, FindDataDateAtTwoSeconds) {
  const FileTime t = LocalFileTime(2022, 8, 9, 10, 0, 1);
  const TDateTime d = TFileScan::FindDataDate(t);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", d), "2022-08-09 10:00:00");
  EXPECT_EQ(TFileScan::FindDataDate(LocalFileTime(1970, 6, 1, 0, 0, 0)), -1);
}
