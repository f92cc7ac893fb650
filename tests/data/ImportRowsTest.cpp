// The import buffer's compact rows keep every kind of cell exactly, and the chunked
// reader of a text file gives the same lines and the same decoding as a whole-file
// read, wherever its pieces end.
#include <gtest/gtest.h>

#include <fstream>

#include "DbTestEnv.h"
#include "tasks/data/import/ImportRow.h"
#include "tasks/data/import/TextFileLines.h"

namespace kv::test {
namespace {

bool Same(const DbValue& a, const DbValue& b) {
  return a.Type == b.Type && a.Int == b.Int && a.Scale == b.Scale && a.Float == b.Float && a.Bytes == b.Bytes &&
         a.When.Year == b.When.Year && a.When.Fraction == b.When.Fraction;
}

TEST(ImportRow, KeepsEveryKindOfCellAndChangesOneInPlace) {
  DbDateTime when{1850, 2, 28, 23, 59, 58, 1234};
  const std::vector<DbValue> cells = {DbValue::OfText(""), DbValue::OfText(std::string(300, 'x')), DbValue::Null(),
                                      DbValue::OfInt(-7), DbValue::OfDecimal(-123400, 4), DbValue::OfFloat(87.1),
                                      DbValue::OfBool(true), DbValue::OfDateTime(when),
                                      DbValue::OfBlob(std::string("\0\xFF\x80", 3)), DbValue::OfText("Tür")};
  ImportRow row(cells);
  ASSERT_EQ(row.size(), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_TRUE(Same(row[i], cells[i])) << i;
  row.Set(1, DbValue::OfInt(5));
  row.Set(3, DbValue::OfText(std::string(200, 'y')));
  EXPECT_EQ(row[1].Int, 5);
  EXPECT_EQ(row[3].Bytes, std::string(200, 'y'));
  EXPECT_EQ(row.Values().back().Bytes, "Tür");
  row.Append(DbValue());
  EXPECT_EQ(row.size(), cells.size() + 1);
  EXPECT_THROW((void)row.at(cells.size() + 1), std::out_of_range);
}

struct LinesCase {
  const char* name;
  std::string bytes;
  TextFileEncoding encoding;
  std::vector<std::string> lines;
};

class FileLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(FileLines, AreTheSameForEveryPieceSize) {
  const LinesCase& c = GetParam();
  const std::string path = ScratchRoot() + "/lines-" + c.name + ".txt";
  std::ofstream(path, std::ios::binary) << c.bytes;
  for (std::size_t piece : {1, 2, 3, 5, 4096}) {
    TextFileLines file(piece);
    ASSERT_TRUE(file.Open(path, c.encoding).ok());
    std::vector<std::string> got;
    std::string line;
    while (file.Next(line)) got.push_back(line);
    EXPECT_TRUE(file.Failed().ok());
    EXPECT_EQ(got, c.lines) << "piece " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileLines,
    ::testing::Values(
        LinesCase{"Breaks", "a\r\nb\nc\rd\r\n\r\ne", TextFileEncoding::Detect, {"a", "b", "c", "d", "", "e"}},
        LinesCase{"LastBreakAddsNoLine", "a\r\n", TextFileEncoding::Detect, {"a"}},
        LinesCase{"Empty", "", TextFileEncoding::Detect, {}},
        LinesCase{"MarkDropped", "\xEF\xBB\xBFT\xC3\xBCr\n", TextFileEncoding::Detect, {"T\xC3\xBCr"}},
        LinesCase{"MarkOnlyAtTheStart", "\n\xEF\xBB\xBFx", TextFileEncoding::Detect, {"", "\xEF\xBB\xBFx"}},
        LinesCase{"Win1252WhenNoUtf8", "T\xC3\xBCr\nT\xFCr\n", TextFileEncoding::Detect, {"T\xC3\x83\xC2\xBCr", "T\xC3\xBCr"}},
        LinesCase{"MarkKeepsUtf8", "\xEF\xBB\xBFT\xFCr", TextFileEncoding::Detect, {"T\xFCr"}},
        LinesCase{"Utf8OptionRereadsBrokenFile", "\xEF\xBB\xBFT\xFCr", TextFileEncoding::Utf8, {"T\xC3\xBCr"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
