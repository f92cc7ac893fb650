// The data-set helpers of the layer: value classes, literals by column type, quoted
// identifiers, the row buffer's append copy and loading a file into a BLOB column.
#include <fstream>

#include "DbTestEnv.h"
#include "tasks/data/firebird/FirebirdConnection.h"
#include "tasks/data/sql/DataSetHelpers.h"

namespace kv::test {
namespace {

// The defaults suit cases where only the type matters. The memo flag sets TextBlob, which makes
// FieldTypeName answer "Memo" for a text column.
DbColumn Col(DbType type, const char* name = "c", bool memo = false) {
  DbColumn c;
  c.Name = name;
  c.Type = type;
  c.TextBlob = memo;
  c.Size = 9;
  return c;
}

struct LiteralCase {
  const char* name;
  DbType target;
  const char* source;
  const char* literal;
};
class SqlDataTypeValue2 : public ::testing::TestWithParam<LiteralCase> {};
TEST_P(SqlDataTypeValue2, QuotesByTheTargetColumn) {
  EXPECT_EQ(sqlDataTypeValue2(GetParam().source, Col(GetParam().target), true), GetParam().literal);
}
// The source is always text, and the target column decides how it is read. "-5 €" loses its
// currency sign, "1.234,56" becomes '1234.56', and "abc" is no integer and so gives null without
// quotes. The Boolean and Blob cases expect null even though their source holds something.
INSTANTIATE_TEST_SUITE_P(Cases, SqlDataTypeValue2,
                         ::testing::Values(LiteralCase{"Integer", DbType::Integer, "42", "'42'"},
                                           LiteralCase{"NegativeInteger", DbType::Integer, "-5 €", "'-5'"},
                                           LiteralCase{"Text", DbType::Text, "O'Brien", "'O''Brien'"},
                                           LiteralCase{"Float", DbType::Decimal, "1.234,56", "'1234.56'"},
                                           LiteralCase{"Date", DbType::Date, "31.12.2024", "'31.12.2024'"},
                                           LiteralCase{"NullStaysUnquoted", DbType::Integer, "abc", "null"},
                                           LiteralCase{"Boolean", DbType::Boolean, "1", "null"},
                                           LiteralCase{"Blob", DbType::Blob, "x", "null"}),
                         [](const auto& row) { return std::string(row.param.name); });

struct FieldLiteralCase {
  const char* name;
  DbValue value;
  int dialect;
  const char* literal;
};

// GoogleTest prints a parameter with this operator; without it a failed case would show up as a
// dump of its bytes.
std::ostream& operator<<(std::ostream& os, const FieldLiteralCase& c) { return os << c.name; }

// Builds numbers wider than 64 bits, which no integer argument could carry. A text that does not
// parse is reported as a failure, but the value is returned all the same.
DbValue Wide(const char* text) {
  DbValue v;
  EXPECT_TRUE(ParseDbNumber(text, 0, v));
  return v;
}

class SqlFieldLiterals : public ::testing::TestWithParam<FieldLiteralCase> {};
TEST_P(SqlFieldLiterals, WriteTheValueExactlyInTheDialect) {
  EXPECT_EQ(SqlFieldLiteral(GetParam().value, true, GetParam().dialect), GetParam().literal);
}
// The dialects are 1 Firebird, 2 MS SQL and 5 MariaDB. SQL Server reads '15821004' alike under
// every language setting, unlike a date with dashes. Fractions are given in nanoseconds: 123400000
// is written as .1234 and 1234500 as .0012345. The flag before the fraction is the sign, which
// makes 838 hours '-838:59:59'. The byte strings need their explicit length, because the zero byte
// would end them at once. "\xFF" is no valid UTF-8 and is therefore written as hex.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlFieldLiterals,
    ::testing::Values(
        FieldLiteralCase{"UnsignedBeyond64Bits", Wide("18446744073709551615"), 1, "18446744073709551615"},
        FieldLiteralCase{"WideDecimal", Wide("-12345678901234567890.50"), 5, "-12345678901234567890.50"},
        FieldLiteralCase{"DoubleReadsBack", DbValue::OfFloat(0.1), 1, "0.1"},
        FieldLiteralCase{"SmallestSubnormal", DbValue::OfFloat(4.9406564584124654e-324), 5,
                         "5E-324"},
        FieldLiteralCase{"BooleanFirebird", DbValue::OfBool(true), 1, "TRUE"},
        FieldLiteralCase{"BooleanMsSql", DbValue::OfBool(false), 2, "0"},
        FieldLiteralCase{"DateIsoForMariaDb", DbValue::OfDate(1582, 10, 4), 5, "'1582-10-04'"},
        FieldLiteralCase{"DateMsSqlInAnyLanguage", DbValue::OfDate(1582, 10, 4), 2, "'15821004'"},
        FieldLiteralCase{"StampWithItsFraction", DbValue::OfDateTime({2020, 1, 1, 0, 0, 1, false, 123400000}), 1,
                         "'2020-01-01 00:00:01.1234'"},
        FieldLiteralCase{"StampMsSqlInAnyLanguage", DbValue::OfDateTime({2020, 1, 1, 0, 0, 1, false, 1234500}), 2,
                         "'2020-01-01T00:00:01.0012345'"},
        FieldLiteralCase{"SpanOfHours", DbValue::OfTime({0, 0, 0, 838, 59, 59, true, 0}), 5, "'-838:59:59'"},
        FieldLiteralCase{"BytesFirebird", DbValue::OfBlob(std::string("\0\xFF", 2)), 1, "x'00FF'"},
        FieldLiteralCase{"BytesMsSql", DbValue::OfBlob(std::string("\0\xFF", 2)), 2, "0x00FF"},
        FieldLiteralCase{"TextThatIsNoUtf8", DbValue::OfText("\xFF"), 5, "x'FF'"},
        FieldLiteralCase{"MsSqlUnicodeText", DbValue::OfText("Grüße 'x'"), 2, "N'Grüße ''x'''"},
        FieldLiteralCase{"TextNullIsAText", DbValue::OfText("null"), 1, "'null'"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SqlFieldLiteral, QuotesTextAndDatesTheDialectsWay) {
  // Plain text for SQL Server is joined around char(39), while text with umlauts in the cases
  // above takes the N prefix and doubled quotes.
  EXPECT_EQ(SqlFieldLiteral(DbValue::OfText("O'Brien"), true, 2), "'O'+char(39)+'Brien'");
  EXPECT_EQ(SqlFieldLiteral(DbValue::Null(), true, 1), "null");
  EXPECT_EQ(SqlFieldLiteral(DbValue::OfInt(7), true, 1), "7");
  // The number is given without its point, with two decimal places: -12345 stands for -123.45.
  EXPECT_EQ(SqlFieldLiteral(DbValue::OfDecimal(-12345, 2), true, 1), "-123.45");
  // Dialect 5 doubles the backslash as well as the quote, as a single one would escape the
  // character behind it.
  EXPECT_EQ(SqlFieldLiteral(DbValue::OfText("a\\'b"), true, 5), "'a\\\\''b'");
  // With false as the second argument the text comes back bare, neither quoted nor escaped.
  EXPECT_EQ(SqlFieldLiteral(DbValue::OfText("O'Brien"), false, 1), "O'Brien");
}

TEST(QuoteIdentifier, DoublesTheDialectsOwnQuote) {
  EXPECT_EQ(QuoteIdentifier("a\"b", 1), "\"a\"\"b\"");
  // Only the closing bracket is doubled, because only that one can end the name.
  EXPECT_EQ(QuoteIdentifier("a]b", 2), "[a]]b]");
  EXPECT_EQ(QuoteIdentifier("a`b", 5), "`a``b`");
}

TEST(FieldTypeName, NamesTheColumnKinds) {
  EXPECT_EQ(FieldTypeName(Col(DbType::Blob)), "Long");
  EXPECT_EQ(FieldTypeName(Col(DbType::Text, "m", true)), "Memo");
  EXPECT_EQ(FieldTypeName(Col(DbType::DateTime)), "Date/Time");
  EXPECT_EQ(FieldTypeName(Col(DbType::Decimal)), "BCD");
  EXPECT_EQ(SqlFieldKind(Col(DbType::Decimal)), 0);
  EXPECT_EQ(SqlFieldKind(Col(DbType::Integer)), 1);
  EXPECT_EQ(SqlFieldKind(Col(DbType::Time)), 2);
  EXPECT_EQ(SqlFieldKind(Col(DbType::Boolean)), 3);
}

// A result of fixed rows.
class FixedResult : public DbResult {
 public:
  FixedResult(std::vector<DbColumn> c, std::vector<std::vector<DbValue>> rows) : c_(std::move(c)), rows_(std::move(rows)) {}
  const std::vector<DbColumn>& Columns() const override { return c_; }
  // Steps first and then tests: at_ starts at -1, so the first call lands on row 0, and the call
  // after the last row gives false.
  Result<bool> Next() override { return ++at_ < static_cast<int>(rows_.size()); }
  // Valid only after a Next that returned true; before it, at_ is -1 and the index would lie
  // outside the rows.
  const DbValue& Value(std::size_t i) const override { return rows_[static_cast<std::size_t>(at_)][i]; }

 private:
  std::vector<DbColumn> c_;
  std::vector<std::vector<DbValue>> rows_;
  int at_ = -1;
};

TEST(DataSetAppendCopy, CopiesAllColumnsAndCountsTheFailedRowsNegative) {
  RowBuffer target;
  target.Define({Col(DbType::Integer, "nr"), Col(DbType::Text, "name")});
  std::string errors;
  std::int64_t read = 0;
  // Both source columns are named "c", so the copy must go by position and not by name.
  FixedResult ok({Col(DbType::Integer), Col(DbType::Text)},
                 {{DbValue::OfInt(1), DbValue::OfText("a")}, {DbValue::OfInt(2), DbValue::Null()}});
  EXPECT_EQ(AppendRows(ok, target, 0, 0, errors, read), 2);
  EXPECT_EQ(target.RowCount(), 2);
  EXPECT_EQ(errors, "");
  // The second row has "x" for the integer column and fails. One failed row gives -1, while the
  // two good rows still go in, so the target grows from 2 to 4 rows. The error names the target's
  // column, nr.
  FixedResult bad({Col(DbType::Text), Col(DbType::Text)},
                  {{DbValue::OfInt(3), DbValue::OfText("c")}, {DbValue::OfText("x"), DbValue::OfText("d")},
                   {DbValue::OfInt(4), DbValue::OfText("e")}});
  EXPECT_EQ(AppendRows(bad, target, 0, 0, errors, read), -1);
  EXPECT_NE(errors.find("nr"), std::string::npos) << errors;
  EXPECT_EQ(target.RowCount(), 4);
  // This buffer never had its columns defined, so the row cannot be added and counts as failed.
  RowBuffer never;
  FixedResult one({Col(DbType::Integer)}, {{DbValue::OfInt(1)}});
  errors.clear();
  EXPECT_EQ(AppendRows(one, never, 0, 0, errors, read), -1);
}

TEST(RowBuffer, KeepsItsWindowAndCountsTheRest) {
  // Five rows go into a window of two: two are held, but RowCount still says 5.
  RowBuffer b(2);
  b.Define({Col(DbType::Integer)});
  for (int i = 0; i < 5; ++i) KV_ASSERT_OK(b.Append({DbValue::OfInt(i)}));
  EXPECT_EQ(b.Rows().size(), 2u);
  EXPECT_EQ(b.RowCount(), 5);
}

TEST(LoadBlobFromFile, WritesTheBytesAndTheExtensionByBoundParameters) {
  const std::string path = ScratchRoot() + "/blob.fdb";
  // A file left by an earlier run would make the create fail.
  std::remove(path.c_str());
  auto db = CreateFirebirdDatabase({path, "SYSDBA", ""}, "UTF8");
  ASSERT_TRUE(db.ok()) << db.status().text;
  // The blank and the small letters in the table name make it usable only when quoted, so the load
  // has to quote it too.
  KV_ASSERT_OK((*db)->Execute("create table \"Bild er\" (id integer, data blob, ext varchar(3))"));
  KV_ASSERT_OK((*db)->Execute("insert into \"Bild er\" (id) values (1)"));
  const std::string file = ScratchRoot() + "/bild.jpeg";
  // The length is given because of the zero byte inside. The temporary stream is closed at the end
  // of this statement, so the file is complete before it is loaded.
  std::ofstream(file, std::ios::binary) << std::string("\xff\xd8\0\x01", 4);
  // Names the table, the key column, the key's value and the dialect. ID is in upper case because
  // Firebird stores unquoted names that way.
  BlobTarget row{"Bild er", "ID", DbValue::OfInt(1), 1};
  const Status loaded = LoadBlobFromFileExt(**db, row, "DATA", file, "EXT");
  ASSERT_TRUE(loaded.ok()) << loaded.text;
  auto q = (*db)->Query("select data, ext from \"Bild er\"");
  ASSERT_TRUE(q.ok());
  auto rows = AllRows(**q);
  EXPECT_EQ(rows[0][0], std::string("\xff\xd8\0\x01", 4));
  // The extension is cut from "jpeg" to the three characters the column can hold.
  EXPECT_EQ(rows[0][1], "jpe");
  EXPECT_EQ(LoadBlobFromFile(**db, row, "DATA", ScratchRoot() + "/fehlt.bin").text,
            ScratchRoot() + "/fehlt.bin nicht gefunden");
  // No row has the key 99, and a load that meets no row must be an error rather than a silent
  // success.
  BlobTarget none{"Bild er", "ID", DbValue::OfInt(99), 1};
  EXPECT_EQ(LoadBlobFromFile(**db, none, "DATA", file).text, "Bild er hat keinen aktuellen Datensatz");
}

}  // namespace
}  // namespace kv::test
