// Every column type of the dialects read exactly, on embedded Firebird, the Firebird
// server and MariaDB: integers of each width, signed and unsigned, exact numbers at their
// precision's edge, float extremes and subnormals, dates before 1900 and after 2038,
// times with every digit of their fraction and MySQL's spans of hours, bytes with NUL
// and bytes beyond 0x7F, texts beyond 64 KiB, the empty text and NULL. Each value is
// written by the engine's own SQL where its parser reads it, else bound.
#include <cfloat>
#include <optional>

#include "TypedValuesEnv.h"

namespace kv::test {
namespace {

// One column type with one value and the text expected back. The value is written either as an SQL
// expression or as a bound parameter, and the presence of bound decides which.
struct TypeCase {
  // Serves as the test's name and, after "t_", as part of the table's name, so it must be unique
  // within its array and made of letters and digits.
  const char* name;
  const char* column;  // the column's type
  const char* value;   // SQL of the engine; empty: the bound value
  std::optional<DbValue> bound;
  // Holds the kind as well as the value, such as "Integer 255" or "Text ''", so a value read as
  // the wrong kind fails even if its digits are right.
  std::string exact;  // what the reader gives (Exact)
};

// GoogleTest prints parameters through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const TypeCase& c) { return os << c.name; }

// One database per engine for the cases of the program run; a table per case.
TypedDb& DbOf(Engine e) {
  // Each engine needs a static of its own, as a single one would keep the engine of the first call
  // for all later ones. A static is built when its branch is first reached, so an engine that no
  // selected test uses is not opened.
  switch (e) {
    case Engine::FbEmbedded: {
      static TypedDb db(e, "ColumnTypes");
      return db;
    }
    case Engine::FbServer: {
      static TypedDb db(e, "ColumnTypes");
      return db;
    }
    // Leaves the switch for the static below it, so the function returns a database on every path.
    case Engine::Maria: break;
  }
  static TypedDb db(Engine::Maria, "ColumnTypes");
  return db;
}

// Creates a table with the single column v, writes one value, reads it back through the same
// connection and compares the text. It returns void because the ASSERT macros leave the function
// by a plain return.
void ReadsExactly(Engine engine, const TypeCase& c) {
  TypedDb& t = DbOf(engine);
  ASSERT_TRUE(t.Ok());
  // The prefix keeps names such as Null, Year and Enum from meeting SQL's reserved words.
  const std::string table = t.Table(std::string("t_") + c.name);
  KV_ASSERT_OK(t.Db().Execute("create table " + table + " (v " + c.column + ")"));
  // Firebird makes a new table usable for data statements only after the creating transaction is
  // committed. MariaDB commits a create table by itself.
  if (IsFirebird(engine)) KV_ASSERT_OK(t.Db().Commit());
  // Values with no dependable literal go in as a parameter, here FLT_MAX and the smallest
  // subnormal float. Tested by presence, not by an empty value text, so a row that has both uses
  // the bound one.
  if (c.bound)
    KV_ASSERT_OK(t.Db().Execute("insert into " + table + " values (?)", {*c.bound}));
  else
    KV_ASSERT_OK(t.Db().Execute("insert into " + table + " values (" + std::string(c.value) + ")"));
  const auto rows = ExactRows(t.Db(), "select v from " + table);
  // Must stop the test here, since the next line reads the first row without a check.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], c.exact);
}

// Needs n of at least 64000, because the unsigned subtraction would wrap below that. For 70000 it
// gives 32000 x, 32000 y and 6000 z. The change of letters shows a lost, repeated or swapped
// block, which a text of one letter would hide, and the z run crosses 65536.
std::string LongText(std::size_t n) { return std::string(32000, 'x') + std::string(32000, 'y') + std::string(n - 64000, 'z'); }

// An empty SQL text goes with a bound value. Scale decides the kind: numeric(18,0) reads as
// Integer, numeric(18,4) as Decimal. Floats are compared after widening to double, hence 17 digits
// for FLT_MAX. The smallest subnormal double is built as 1e-300 * 4.94e-24, two factors that are
// both normal numbers. A char(5) holding 'ab' reads back without its padding, and octets read as
// Blob. The long text joins four pieces of 8000 x, four of 8000 y and one of 6000 z, which matches
// LongText(70000).
const TypeCase kFirebirdCases[] = {
    {"SmallintMin", "smallint", "-32768", {}, "Integer -32768"},
    {"SmallintMax", "smallint", "32767", {}, "Integer 32767"},
    {"IntegerMin", "integer", "-2147483648", {}, "Integer -2147483648"},
    {"BigintMin", "bigint", "-9223372036854775808", {}, "Integer -9223372036854775808"},
    {"BigintMax", "bigint", "9223372036854775807", {}, "Integer 9223372036854775807"},
    {"NumericAtItsEdge", "numeric(18,4)", "99999999999999.9999", {}, "Decimal 99999999999999.9999"},
    {"NumericNegativeEdge", "numeric(18,4)", "-99999999999999.9999", {}, "Decimal -99999999999999.9999"},
    {"DecimalOfAShortInteger", "decimal(4,2)", "-99.99", {}, "Decimal -99.99"},
    {"NumericWithoutScale", "numeric(18,0)", "999999999999999999", {}, "Integer 999999999999999999"},
    {"FloatLargest", "float", "", DbValue::OfFloat(FLT_MAX), "Float 3.4028234663852886e+38"},
    {"FloatSmallestSubnormal", "float", "", DbValue::OfFloat(1.401298464324817e-45), "Float 1.4012984643248171e-45"},
    {"DoubleLargest", "double precision", "1.7976931348623157e308", {}, "Float 1.7976931348623157e+308"},
    {"DoubleSmallestNormal", "double precision", "", DbValue::OfFloat(DBL_MIN), "Float 2.2250738585072014e-308"},
    {"DoubleSmallestSubnormal", "double precision", "cast(1e-300 as double precision) * 4.9406564584124654e-24", {},
     "Float 4.9406564584124654e-324"},
    {"DateFirst", "date", "'0001-01-01'", {}, "Date 0001-01-01"},
    {"DateBefore1900", "date", "'1582-10-04'", {}, "Date 1582-10-04"},
    {"DateAfter2038", "date", "'2038-01-20'", {}, "Date 2038-01-20"},
    {"DateLast", "date", "'9999-12-31'", {}, "Date 9999-12-31"},
    {"TimeSmallestFraction", "time", "'00:00:00.0001'", {}, "Time 00:00:00.0001"},
    {"TimeLastTenThousandth", "time", "'23:59:59.9999'", {}, "Time 23:59:59.9999"},
    {"TimestampBefore1900", "timestamp", "'1850-01-02 03:04:05.0006'", {}, "DateTime 1850-01-02 03:04:05.0006"},
    {"TimestampAfter2038", "timestamp", "'2150-12-31 23:59:59.9999'", {}, "DateTime 2150-12-31 23:59:59.9999"},
    {"BooleanTrue", "boolean", "true", {}, "Boolean TRUE"},
    {"CharPadded", "char(5)", "'ab'", {}, "Text 'ab'"},
    {"VarcharUmlautsAndQuotes", "varchar(20)", "'Grüße ''x'''", {}, "Text 'Grüße 'x''"},
    {"EmptyText", "varchar(5)", "''", {}, "Text ''"},
    {"Null", "integer", "null", {}, "<null>"},
    {"TextOver64KiB", "blob sub_type text",
     // lpad makes a varchar, which holds 8,191 characters of UTF8.
     "cast(lpad('', 8000, 'x') as blob sub_type text) || lpad('', 8000, 'x') || lpad('', 8000, 'x') || "
     "lpad('', 8000, 'x') || lpad('', 8000, 'y') || lpad('', 8000, 'y') || lpad('', 8000, 'y') || "
     "lpad('', 8000, 'y') || lpad('', 6000, 'z')",
     {},
     Exact(DbValue::OfText(LongText(70000)))},
    {"BlobWithNulAndHighBytes", "blob sub_type 0", "x'00FF8000'", {}, "Blob x'00FF8000'"},
    {"OctetsVarchar", "varchar(4) character set octets", "x'00FF'", {}, "Blob x'00FF'"},
};

// Unsigned maxima go past the signed range of their width, and 9223372036854775808 is the first
// value that no signed 64-bit integer holds. Decimals of scale 0 read as Integer even with 65
// digits, beyond any built-in type. A decimal keeps the column's scale, so -12.3 in decimal(10,2)
// gives -12.30, while fractions of a second lose trailing zeros: .5 in time(6) stays .5. Times are
// spans here and may be negative or exceed a day. The bits 10000001 read as the byte 81, and
// binary(4) fills 00FF up to 00FF0000.
const TypeCase kMariaCases[] = {
    {"TinyintMin", "tinyint", "-128", {}, "Integer -128"},
    {"TinyintUnsignedMax", "tinyint unsigned", "255", {}, "Integer 255"},
    {"SmallintUnsignedMax", "smallint unsigned", "65535", {}, "Integer 65535"},
    {"MediumintMin", "mediumint", "-8388608", {}, "Integer -8388608"},
    {"MediumintUnsignedMax", "mediumint unsigned", "16777215", {}, "Integer 16777215"},
    {"IntUnsignedMax", "int unsigned", "4294967295", {}, "Integer 4294967295"},
    {"BigintMin", "bigint", "-9223372036854775808", {}, "Integer -9223372036854775808"},
    {"BigintMax", "bigint", "9223372036854775807", {}, "Integer 9223372036854775807"},
    {"BigintUnsignedBeyond2To63", "bigint unsigned", "9223372036854775808", {}, "Integer 9223372036854775808"},
    {"BigintUnsignedMax", "bigint unsigned", "18446744073709551615", {}, "Integer 18446744073709551615"},
    {"Decimal20AtItsEdge", "decimal(20,0)", "99999999999999999999", {}, "Integer 99999999999999999999"},
    {"Decimal20Negative", "decimal(20,0)", "-12345678901234567890", {}, "Integer -12345678901234567890"},
    {"Decimal65AtItsEdge", "decimal(65,0)", "99999999999999999999999999999999999999999999999999999999999999999", {},
     "Integer 99999999999999999999999999999999999999999999999999999999999999999"},
    {"Decimal65WithScale30", "decimal(65,30)",
     "-99999999999999999999999999999999999.999999999999999999999999999999", {},
     "Decimal -99999999999999999999999999999999999.999999999999999999999999999999"},
    {"DecimalKeepsTrailingZeros", "decimal(10,2)", "-12.3", {}, "Decimal -12.30"},
    {"NumericAtItsEdge", "numeric(18,4)", "99999999999999.9999", {}, "Decimal 99999999999999.9999"},
    {"FloatLargest", "float", "3.4028234663852886e38", {}, "Float 3.4028234663852886e+38"},
    {"DoubleLargest", "double", "1.7976931348623157e308", {}, "Float 1.7976931348623157e+308"},
    {"DoubleSmallestNormal", "double", "2.2250738585072014e-308", {}, "Float 2.2250738585072014e-308"},
    {"DoubleSmallestSubnormal", "double", "4.9406564584124654e-324", {}, "Float 4.9406564584124654e-324"},
    {"DateFirst", "date", "'0001-01-01'", {}, "Date 0001-01-01"},
    {"DateBefore1900", "date", "'1582-10-04'", {}, "Date 1582-10-04"},
    {"DateLast", "date", "'9999-12-31'", {}, "Date 9999-12-31"},
    {"DatetimeMicroseconds", "datetime(6)", "'2020-01-01 00:00:00.123456'", {}, "DateTime 2020-01-01 00:00:00.123456"},
    {"DatetimeBefore1900", "datetime(6)", "'1899-12-31 23:59:59.999999'", {}, "DateTime 1899-12-31 23:59:59.999999"},
    {"DatetimeAfter2038", "datetime(3)", "'2150-06-30 12:00:00.5'", {}, "DateTime 2150-06-30 12:00:00.5"},
    {"TimestampAtItsEnd", "timestamp(6)", "'2038-01-19 03:14:07.999999'", {}, "DateTime 2038-01-19 03:14:07.999999"},
    {"TimeHalfSecond", "time(6)", "'13:14:15.5'", {}, "Time 13:14:15.5"},
    {"TimeMicrosecond", "time(6)", "'00:00:00.000001'", {}, "Time 00:00:00.000001"},
    {"TimeNegativeSpan", "time", "'-838:59:59'", {}, "Time -838:59:59"},
    {"TimeSpanBeyondADay", "time(3)", "'100:00:00.125'", {}, "Time 100:00:00.125"},
    {"Year", "year", "2155", {}, "Integer 2155"},
    {"BitEight", "bit(8)", "b'10000001'", {}, "Blob x'81'"},
    {"VarcharEmojiAndUmlauts", "varchar(10)", "'😀 Grüße'", {}, "Text '😀 Grüße'"},
    {"EmptyText", "varchar(5)", "''", {}, "Text ''"},
    {"Null", "int", "null", {}, "<null>"},
    {"TextOver64KiB", "mediumtext", "concat(repeat('x', 32000), repeat('y', 32000), repeat('z', 6000))", {},
     Exact(DbValue::OfText(LongText(70000)))},
    {"BlobWithNulAndHighBytes", "blob", "x'00FF8000'", {}, "Blob x'00FF8000'"},
    {"BinaryPaddedWithNul", "binary(4)", "x'00FF'", {}, "Blob x'00FF0000'"},
    {"Enum", "enum('a','b')", "'b'", {}, "Text 'b'"},
};

// The parameter pairs an engine with a case, so each Firebird row runs once embedded and once on
// the server, each against its own database.
class FirebirdColumnTypes : public ::testing::TestWithParam<std::tuple<Engine, TypeCase>> {};
TEST_P(FirebirdColumnTypes, ReadExactly) { ReadsExactly(std::get<0>(GetParam()), std::get<1>(GetParam())); }
INSTANTIATE_TEST_SUITE_P(Cases, FirebirdColumnTypes,
                         ::testing::Combine(::testing::Values(Engine::FbEmbedded, Engine::FbServer),
                                            ::testing::ValuesIn(kFirebirdCases)),
                         [](const auto& p) {
                           // The engine's name comes first because both engines share the case
                           // names, and GoogleTest requires unique test names within a suite.
                           return std::string(EngineName(std::get<0>(p.param))) + "_" + std::get<1>(p.param).name;
                         });

// With a single engine the case alone is the parameter. Names such as BigintMin may repeat those
// of the Firebird array, since the suite and the database differ.
class MariaColumnTypes : public ::testing::TestWithParam<TypeCase> {};
TEST_P(MariaColumnTypes, ReadExactly) { ReadsExactly(Engine::Maria, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Cases, MariaColumnTypes, ::testing::ValuesIn(kMariaCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
