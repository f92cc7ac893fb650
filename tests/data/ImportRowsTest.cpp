// The import buffer's compact rows keep every kind of cell exactly, and the chunked
// reader of a text file gives the same lines and the same decoding as a whole-file
// read, wherever its pieces end.
#include <gtest/gtest.h>

#include <fstream>

#include "DbTestEnv.h"
#include "tasks/data/ImportRow.h"
#include "tasks/data/import/TextFileLines.h"

namespace kv::test {
namespace {

bool Same(const DbValue& a, const DbValue& b) {
  return a.Type == b.Type && a.Int == b.Int && a.Scale == b.Scale && a.Float == b.Float && a.Bytes == b.Bytes &&
         a.When.Year == b.When.Year && a.When.Nanosecond == b.When.Nanosecond && a.When.Negative == b.When.Negative;
}

DbValue Number(const char* text) {
  DbValue v;
  EXPECT_TRUE(ParseDbNumber(text, 0, v)) << text;
  return v;
}

TEST(ImportRow, KeepsEveryKindOfCellAndChangesOneInPlace) {
  DbDateTime when{1850, 2, 28, 23, 59, 58, false, 123400000};
  const std::vector<DbValue> cells = {DbValue::OfText(""), DbValue::OfText(std::string(300, 'x')), DbValue::Null(),
                                      DbValue::OfInt(-7), DbValue::OfDecimal(-123400, 4), DbValue::OfFloat(87.1),
                                      DbValue::OfBool(true), DbValue::OfDateTime(when),
                                      DbValue::OfBlob(std::string("\0\xFF\x80", 3)),
                                      Number("18446744073709551615"), Number("-12345678901234567890.123"),
                                      DbValue::OfTime({0, 0, 0, 838, 59, 59, true, 500000000}), DbValue::OfText("Tür")};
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
  std::vector<std::size_t> replaced;  // the numbers of the lines with bytes replaced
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
    std::vector<std::size_t> replaced;
    std::string line;
    while (file.Next(line)) {
      got.push_back(line);
      EXPECT_EQ(file.LineNumber(), got.size());
      if (file.Replaced()) replaced.push_back(file.LineNumber());
    }
    EXPECT_TRUE(file.Failed().ok());
    EXPECT_EQ(got, c.lines) << "piece " << piece;
    EXPECT_EQ(replaced, c.replaced) << "piece " << piece;
  }
}

// UTF-16 text of ASCII and Latin-1 characters, little- or big-endian.
std::string Utf16(std::string_view latin1, bool bigEndian) {
  std::string out;
  for (char c : latin1) {
    const char units[2] = {c, '\0'};
    out += bigEndian ? std::string{units[1], units[0]} : std::string(units, 2);
  }
  return out;
}

// UTF-32 text of ASCII and Latin-1 characters, little- or big-endian.
std::string Utf32(std::string_view latin1, bool bigEndian) {
  std::string out;
  for (char c : latin1) {
    const std::string unit = {c, '\0', '\0', '\0'};
    out += bigEndian ? std::string(unit.rbegin(), unit.rend()) : unit;
  }
  return out;
}

const std::string kReplacement = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Cases, FileLines,
    ::testing::Values(
        LinesCase{"Breaks", "a\r\nb\nc\rd\r\n\r\ne", TextFileEncoding::Detect, {"a", "b", "c", "d", "", "e"}, {}},
        LinesCase{"LastBreakAddsNoLine", "a\r\n", TextFileEncoding::Detect, {"a"}, {}},
        LinesCase{"Empty", "", TextFileEncoding::Detect, {}, {}},
        LinesCase{"MarkDropped", "\xEF\xBB\xBFT\xC3\xBCr\n", TextFileEncoding::Detect, {"T\xC3\xBCr"}, {}},
        LinesCase{"MarkOnlyAtTheStart", "\n\xEF\xBB\xBFx", TextFileEncoding::Detect, {"", "\xEF\xBB\xBFx"}, {}},
        LinesCase{"Win1252WhenNoUtf8", "T\xC3\xBCr\nT\xFCr\n", TextFileEncoding::Detect, {"T\xC3\x83\xC2\xBCr", "T\xC3\xBCr"}, {}},
        // A mark or the option says UTF-8: a byte that is none is replaced in its line,
        // the other lines keep their umlauts.
        LinesCase{"MarkReplacesInTheLineOnly", "\xEF\xBB\xBFT\xC3\xBCr\nT\xFCr\n\xC3\xA4", TextFileEncoding::Detect,
                  {"T\xC3\xBCr", "T" + kReplacement + "r", "\xC3\xA4"}, {2}},
        LinesCase{"Utf8OptionReplacesInTheLineOnly", "T\xC3\xBCr\nT\xFCr\n\xC3\xA4\xE2\x82\n", TextFileEncoding::Utf8,
                  {"T\xC3\xBCr", "T" + kReplacement + "r", "\xC3\xA4" + kReplacement + kReplacement}, {2, 3}},
        // A spreadsheet's "Unicode text": UTF-16 behind its mark, whatever the option.
        LinesCase{"Utf16LittleEndian", "\xFF\xFE" + Utf16("a;\xFC\r\nb;c\rd\n", false), TextFileEncoding::Detect,
                  {"a;\xC3\xBC", "b;c", "d"}, {}},
        LinesCase{"Utf16BigEndianWithTheOption", "\xFE\xFF" + Utf16("x\t\xDF\r\n\r\ny", true), TextFileEncoding::Utf8,
                  {"x\t\xC3\x9F", "", "y"}, {}},
        LinesCase{"Utf16SurrogatePairs", std::string("\xFF\xFE\x3D\xD8\x00\xDE\n\x00\x3D\xD8", 10), TextFileEncoding::Detect,
                  {"\xF0\x9F\x98\x80", kReplacement}, {2}},
        LinesCase{"Utf16OddLastByte", "\xFF\xFE" + Utf16("ab", false) + "c", TextFileEncoding::Detect,
                  {"ab" + kReplacement}, {1}},
        // A CR or LF byte inside a UTF-16 unit is no line break.
        LinesCase{"Utf16BreakBytesInsideUnits", std::string("\xFF\xFE\x0A\x01\x0D\x20", 6), TextFileEncoding::Detect,
                  {"\xC4\x8A\xE2\x80\x8D"}, {}},
        // "Unicode" text without a mark: its first line has NULs in every second place
        // (every second, third and fourth for UTF-32), which no text of bytes has.
        LinesCase{"Utf16LittleEndianWithoutMark", Utf16("1;M\xFCller\r\n2;x\r\n", false), TextFileEncoding::Detect,
                  {"1;M\xC3\xBCller", "2;x"}, {}},
        LinesCase{"Utf16BigEndianWithoutMarkDespiteTheOption", Utf16("a\tb\n\xE4", true), TextFileEncoding::Utf8,
                  {"a\tb", "\xC3\xA4"}, {}},
        // A line of characters outside Latin-1 after the first still reads.
        LinesCase{"Utf16WithoutMarkBeyondTheFirstLine", Utf16("x\n", false) + std::string("\x3A\x20\x0A\x00", 4),
                  TextFileEncoding::Detect, {"x", "\xE2\x80\xBA"}, {}},
        LinesCase{"Utf32LittleEndian", std::string("\xFF\xFE\0\0", 4) + Utf32("a;\xFC\r\nb", false),
                  TextFileEncoding::Detect, {"a;\xC3\xBC", "b"}, {}},
        LinesCase{"Utf32BigEndianWithTheOption", std::string("\0\0\xFE\xFF", 4) + Utf32("x\r\ny", true),
                  TextFileEncoding::Utf8, {"x", "y"}, {}},
        // A unit beyond U+10FFFF and a last unit cut short are replaced in their lines.
        LinesCase{"Utf32BadUnits", std::string("\xFF\xFE\0\0", 4) + Utf32("x", false) + std::string("\0\0\x11\0", 4) +
                                       Utf32("\ny", false) + "z",
                  TextFileEncoding::Detect, {"x" + kReplacement, "y" + kReplacement}, {1, 2}},
        LinesCase{"Utf32WithoutMark", Utf32("1;x\n2", false), TextFileEncoding::Detect, {"1;x", "2"}, {}},
        // A stray NUL in a text of bytes does not make it UTF-16.
        LinesCase{"AStrayNulStaysInItsText", std::string("abc\0def\nT\xC3\xBCr\n", 13), TextFileEncoding::Detect,
                  {std::string("abc\0def", 7), "T\xC3\xBCr"}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
