/*
 * Opens an ODBC connection and runs one statement at a time on it, turning parameters into bound
 * ODBC values and result columns back into typed database values. Each statement ends the open
 * result, is prepared with its parameters, executed and then described, which fixes how each
 * column is fetched and whether rows come in blocks or singly. The connection and its results
 * share one handle record, through which a new statement closes the earlier result and Cancel
 * reaches the running one. A result frees its statement at its last row, on a fetch error or when
 * it is ended from outside, and gives no more rows after that.
 */
#include "tasks/data/odbc/OdbcConnection.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/Text.h"
#include "platform/TextDecoding.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv {

namespace {

// Bytes asked for in each SQLGetData call on a long value. It must stay even, as UTF-16 chunks are
// cut to whole units by taking two bytes off it.
constexpr SQLLEN kChunk = 65536;
// The text of an exact number (65 digits, a sign and a point) or a time with nine
// fraction digits, and its terminator.
constexpr SQLLEN kNumberTextWidth = 80;

// Must run before another call on the same handle and before the handle is freed, since either
// discards the records. The first record gives the code if its native number is not 0, otherwise
// the code stays -1. Two records with the native numbers 208 and 8180 thus give code 208 and both
// messages, joined by " / ".
Status Diagnostics(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  std::string text;
  int code = -1;
  SQLCHAR state[6] = {0};
  SQLINTEGER native = 0;
  SQLCHAR msg[1024];
  SQLSMALLINT len = 0;
  for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, msg, sizeof msg, &len) == SQL_SUCCESS; ++i) {
    if (!text.empty()) text += " / ";
    text += "[" + std::string(reinterpret_cast<char*>(state)) + "] " + reinterpret_cast<char*>(msg);
    if (i == 1 && native != 0) code = static_cast<int>(native);
  }
  if (text.empty()) text = std::string(what) + " fehlgeschlagen";
  return Status::Error(code, text);
}

bool Ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// UTF-8 as UTF-16 of SQLWCHAR (two bytes on unixODBC); back through Utf16ToUtf8.
std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  // A UTF-8 sequence never yields more UTF-16 units than it has bytes (four bytes give two units),
  // so this one reservation is enough.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8DecodeAt(s, i, cp);
    if (len == 0) cp = 0xFFFD;  // a byte that is no UTF-8 becomes the replacement character
    i += len == 0 ? 1 : len;
    // Beyond the basic plane a character takes a surrogate pair. U+1F600 less 0x10000 is 0xF600;
    // its upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// MS SQL Server's time(n) as the SQL Server drivers name it.
constexpr SQLSMALLINT kSqlSsTime2 = -154;

// How a column's values are fetched. Exact numbers and times come as the driver's text:
// a 64-bit integer would change a DECIMAL(20) or an unsigned BIGINT beyond 2^63, and
// SQL_TIME_STRUCT has no fraction (and no sign, where a TIME is a span of hours).
SQLSMALLINT FetchType(const DbColumn& c, SQLSMALLINT sqlType, bool isUnsigned, bool utf8Text) {
  switch (c.Type) {
    case DbType::Integer:
      // TypeOf calls a DECIMAL without decimals an Integer, yet it may have more digits than 64
      // bits hold, so the driver's SQL type decides here and not the column type.
      if (sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC) return SQL_C_CHAR;
      return sqlType == SQL_BIGINT && isUnsigned ? SQL_C_UBIGINT : SQL_C_SBIGINT;
    case DbType::Decimal:
    case DbType::Time: return SQL_C_CHAR;
    case DbType::Float: return SQL_C_DOUBLE;
    case DbType::Boolean: return SQL_C_BIT;
    case DbType::Date: return SQL_C_TYPE_DATE;
    case DbType::DateTime: return SQL_C_TYPE_TIMESTAMP;
    case DbType::Blob: return SQL_C_BINARY;
    default: return utf8Text ? SQL_C_CHAR : SQL_C_WCHAR;
  }
}

// The driver's text of an exact number at the column's own scale; text that is no
// number stays text, so nothing is changed on the way.
DbValue NumberValue(std::string_view text, const DbColumn& c) {
  DbValue v;
  // Only a Decimal column passes its scale on; an Integer column is read with scale 0.
  if (!ParseDbNumber(text, c.Type == DbType::Decimal ? c.Scale : 0, v)) return DbValue::OfText(text);
  // Digits that were parsed as a Decimal of scale 0 get the column's own type back, so that a
  // DECIMAL(20,0) column does not mix Integer and Decimal values from row to row.
  if (c.Type == DbType::Integer && v.Type == DbType::Decimal && v.Scale == 0) v.Type = DbType::Integer;
  return v;
}

// "13:14:15.5", "-838:59:59", "100:00:00.1234567" (hours of any width); false for any
// other text.
bool ParseTimeText(std::string_view t, DbDateTime& w) {
  w = DbDateTime{};
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') w.Negative = true, ++i;
  // Takes digits up to maxDigits and leaves the position after them. A longer number is not
  // refused here: its next digit then fails the colon test, so an hour has one to four digits and
  // a minute exactly two.
  auto number = [&](int& out, std::size_t minDigits, std::size_t maxDigits) {
    std::size_t n = 0;
    out = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && n < maxDigits) out = out * 10 + (t[i++] - '0'), ++n;
    return n >= minDigits;
  };
  if (!number(w.Hour, 1, 4) || i >= t.size() || t[i++] != ':') return false;
  if (!number(w.Minute, 2, 2) || i >= t.size() || t[i++] != ':') return false;
  if (!number(w.Second, 2, 2) || w.Minute > 59 || w.Second > 59) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    int digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      // Digits beyond the nanosecond are no part of any engine's times; a driver that
      // wrote one would be read as the text it is.
      if (++digits > 9) return false;
      w.Nanosecond = w.Nanosecond * 10 + (t[i++] - '0');
    }
    // Scales the fraction to nanoseconds: "13:14:15.5" leaves 5 with one digit, and eight
    // multiplications by ten make it 500000000.
    for (int d = digits; d < 9; ++d) w.Nanosecond *= 10;
  }
  while (i < t.size() && t[i] == ' ') ++i;
  // Blanks at the end are allowed, as a driver may pad the text; anything else left over makes it
  // no time.
  return i == t.size();
}

DbValue TimeValue(std::string_view text) {
  DbDateTime w;
  if (!ParseTimeText(text, w)) return DbValue::OfText(text);
  // A negative zero such as "-00:00:00" loses its sign, so that it is the same value as
  // "00:00:00".
  if (w.Negative && w.Hour == 0 && w.Minute == 0 && w.Second == 0 && w.Nanosecond == 0) w.Negative = false;
  return DbValue::OfTime(w);
}

// A value fetched as text (numbers and times) to its type.
DbValue FromText(std::string_view text, const DbColumn& c) {
  return c.Type == DbType::Time ? TimeValue(text) : NumberValue(text, c);
}

DbValue StampValue(const SQL_TIMESTAMP_STRUCT& t) {
  DbDateTime w{t.year, t.month, t.day, t.hour, t.minute, t.second, false, static_cast<int>(t.fraction)};
  return DbValue::OfDateTime(w);
}

// Maps the driver's SQL type to the column type that both fetching and decoding go by. A
// NUMERIC(10,2) is Decimal and a NUMERIC(10,0) is Integer. The older ODBC 2 codes for dates and
// times are taken beside the newer ones, and a type not listed, such as a GUID, is read as text.
DbType TypeOf(SQLSMALLINT sqlType, SQLSMALLINT digits) {
  switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return DbType::Integer;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return digits > 0 ? DbType::Decimal : DbType::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return DbType::Float;
    case SQL_BIT: return DbType::Boolean;
    case SQL_TYPE_DATE:
    case SQL_DATE: return DbType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSqlSsTime2: return DbType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return DbType::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return DbType::Blob;
    default: return DbType::Text;
  }
}

class OdbcResult;

// State shared by the connection and its results through a shared_ptr, so a result that outlives
// its connection can still look here when it is released. Only running is guarded by the mutex;
// active is used without a lock, so statements and fetches on one connection belong to one thread
// at a time.
struct Handles {
  bool utf8Text = false;              // texts read as the driver's UTF-8 bytes
  OdbcResult* active = nullptr;       // the open result, ended before the next statement
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT running = SQL_NULL_HSTMT;  // the statement Cancel breaks off
  std::mutex mutex;                   // guards running against Cancel from another thread
};

// Owns one statement handle and the current row. Describe has to succeed before rows are read. A
// null stmt_ marks an ended result: Next then answers false, while the last decoded row stays
// readable.
class OdbcResult : public DbResult {
 public:
  OdbcResult(std::shared_ptr<Handles> h, SQLHSTMT stmt) : h_(std::move(h)), stmt_(stmt) {}
  ~OdbcResult() override { Release(); }
  OdbcResult(const OdbcResult&) = delete;
  OdbcResult& operator=(const OdbcResult&) = delete;

  Status Describe() {
    SQLSMALLINT count = 0;
    if (!Ok(SQLNumResultCols(stmt_, &count))) return Diagnostics(SQL_HANDLE_STMT, stmt_, "SQLNumResultCols");
    // ODBC counts columns from 1, the vectors from 0. A statement without a result set has no
    // columns, which Execute uses to tell it from a query.
    for (SQLSMALLINT i = 1; i <= count; ++i) {
      SQLCHAR name[512];
      SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      if (!Ok(SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLen, &type, &size, &digits,
                             &nullable)))
        return Diagnostics(SQL_HANDLE_STMT, stmt_, "SQLDescribeCol");
      SQLLEN isUnsigned = SQL_FALSE;
      // A driver that cannot answer this leaves the column signed, which does not fail the query.
      if (!Ok(SQLColAttribute(stmt_, static_cast<SQLUSMALLINT>(i), SQL_DESC_UNSIGNED, nullptr, 0, nullptr,
                              &isUnsigned)))
        isUnsigned = SQL_FALSE;
      DbColumn c;
      c.Name = reinterpret_cast<char*>(name);
      c.Type = TypeOf(type, digits);
      // The driver's size is unsigned and may be wider than an int, so it is capped at the largest
      // int before the cast.
      c.Size = static_cast<int>(std::min<SQLULEN>(size, 0x7FFFFFFF));
      if (c.Type == DbType::Float) c.Size = type == SQL_REAL ? 4 : 8;  // bytes, as Firebird gives them
      // The largest unsigned 64-bit number, 18446744073709551615, has 20 digits, one more than the
      // largest signed one.
      if (type == SQL_BIGINT && isUnsigned == SQL_TRUE) c.Size = 20;
      c.Scale = digits;
      c.TextBlob = type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR;
      // A column whose nullability the driver does not know counts as nullable.
      c.Nullable = nullable != SQL_NO_NULLS;
      columns_.push_back(c);
      fetch_.push_back(FetchType(c, type, isUnsigned == SQL_TRUE, h_->utf8Text));
    }
    row_.resize(columns_.size());
    if (!columns_.empty()) TryBlockFetch();
    return Status::Ok();
  }

  const std::vector<DbColumn>& Columns() const override { return columns_; }
  // The reference points into the one row buffer, so its content changes with the following Next.
  // A column number out of range throws.
  const DbValue& Value(std::size_t column) const override { return row_.at(column); }

  Result<bool> Next() override {
    if (!stmt_ || columns_.empty()) return false;
    if (!blocks_.empty()) return NextFromBlock();
    const SQLRETURN r = SQLFetch(stmt_);
    if (r == SQL_NO_DATA) {
      Release();
      return false;
    }
    if (!Ok(r)) return Fail("SQLFetch");
    // Columns are read in ascending order because many drivers allow SQLGetData only from left to
    // right, and each column only once per row.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      Status st = Read(static_cast<SQLUSMALLINT>(i + 1), columns_[i], fetch_[i], row_[i]);
      if (!st.ok()) {
        Release();
        return st;
      }
    }
    return true;
  }

  // Rows of short columns are fetched in blocks into bound buffers; long values (BLOBs,
  // memos, wide texts) need SQLGetData and come row by row instead.
  void TryBlockFetch() {
    // The buffers are built in a local vector and reach blocks_ only once everything is bound.
    // Each early return therefore leaves blocks_ empty, which is how Next knows to go row by row;
    // a single long column is enough to decide that for the whole result.
    std::vector<Block> blocks(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const DbColumn& c = columns_[i];
      Block& b = blocks[i];
      b.cType = fetch_[i];
      switch (b.cType) {
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT: b.width = sizeof(SQLBIGINT); break;
        case SQL_C_DOUBLE: b.width = sizeof(double); break;
        case SQL_C_BIT: b.width = 1; break;
        case SQL_C_TYPE_DATE: b.width = sizeof(SQL_DATE_STRUCT); break;
        case SQL_C_TYPE_TIMESTAMP: b.width = sizeof(SQL_TIMESTAMP_STRUCT); break;
        case SQL_C_CHAR:
        case SQL_C_WCHAR:
          if (c.Type != DbType::Text) {
            // Numbers of up to 65 digits with sign and point; times with nine fraction digits.
            b.width = kNumberTextWidth;
            break;
          }
          // The limit bounds the memory: a text column of 2000 characters takes 8001 bytes a row
          // as UTF-8, so about 8 MB for a block of 1024 rows. An unknown size of 0 gives no width
          // to bind.
          if (c.TextBlob || c.Size <= 0 || c.Size > 2000) return;
          // Room for four UTF-8 bytes or two UTF-16 units a character, and the terminator.
          b.width = static_cast<SQLLEN>(c.Size) * 4 + (b.cType == SQL_C_CHAR ? 1 : 2);
          break;
        default: return;
      }
      b.data.assign(static_cast<std::size_t>(b.width) * kBlockRows, 0);
      b.ind.assign(kBlockRows, 0);
    }
    // The driver keeps the address of fetched_ and writes the row count there at each fetch, so
    // the result must not move in memory while its statement lives. If the driver refuses one of
    // these settings, the array size goes back to 1 for the row by row path.
    if (!Ok(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
        !Ok(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0)) ||
        !Ok(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0))) {
      SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
      return;
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      Block& b = blocks[i];
      if (!Ok(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), b.cType, b.data.data(), b.width, b.ind.data()))) {
        // Columns bound so far point into the local buffers, which end with this return; without
        // the unbinding a later SQLFetch would write into freed memory.
        SQLFreeStmt(stmt_, SQL_UNBIND);
        SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
        return;
      }
    }
    // Moving the vector hands over its storage, so the addresses given to SQLBindCol stay valid.
    // Nothing may resize these buffers later.
    blocks_ = std::move(blocks);
  }

  // Ends the result and may be called repeatedly. Besides the destructor, the connection calls it
  // before a new statement, on closing and on its own destruction.
  void Release() {
    if (!stmt_) return;
    if (h_->active == this) h_->active = nullptr;
    {
      // running is cleared under the lock before the handle is freed. Cancel holds the same lock
      // during SQLCancel, so it either finishes first or finds no statement, and never touches a
      // freed handle.
      std::lock_guard<std::mutex> lock(h_->mutex);
      if (h_->running == stmt_) h_->running = SQL_NULL_HSTMT;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    stmt_ = SQL_NULL_HSTMT;
  }

 private:
  static constexpr SQLULEN kBlockRows = 1024;
  // The bound buffer of one column: kBlockRows values of width bytes one after another, and for
  // each row its length or the NULL mark in ind.
  struct Block {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;
    std::vector<char> data;
    std::vector<SQLLEN> ind;
  };

  // Decodes one row of the buffered block and fetches the next block once all are used. With 2500
  // rows the fetches bring 1024, 1024 and 452 rows, and the fourth finds the end.
  Result<bool> NextFromBlock() {
    if (at_ >= fetched_) {
      // Set to 0 beforehand so that a fetch which reports no row count is taken as the end and
      // does not repeat the previous block.
      fetched_ = 0;
      at_ = 0;
      const SQLRETURN r = SQLFetch(stmt_);
      if (r == SQL_NO_DATA || (Ok(r) && fetched_ == 0)) {
        Release();
        return false;
      }
      if (!Ok(r)) return Fail("SQLFetch");
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) Decode(blocks_[i], static_cast<std::size_t>(at_), columns_[i], row_[i]);
    ++at_;
    return true;
  }

  static void Decode(const Block& b, std::size_t row, const DbColumn& c, DbValue& v) {
    const SQLLEN ind = b.ind[row];
    if (ind == SQL_NULL_DATA) {
      v = DbValue::Null();
      return;
    }
    // Row n starts n widths into the buffer. The bytes are copied out with memcpy, since a char
    // buffer may not be read directly as another type.
    const char* p = b.data.data() + row * static_cast<std::size_t>(b.width);
    switch (b.cType) {
      case SQL_C_SBIGINT: { SQLBIGINT x; std::memcpy(&x, p, sizeof x); v = DbValue::OfInt(x); return; }
      case SQL_C_UBIGINT: { SQLUBIGINT x; std::memcpy(&x, p, sizeof x); v = Unsigned(x); return; }
      case SQL_C_DOUBLE: { double x; std::memcpy(&x, p, sizeof x); v = DbValue::OfFloat(x); return; }
      case SQL_C_BIT: v = DbValue::OfBool(*p != 0); return;
      case SQL_C_TYPE_DATE: {
        SQL_DATE_STRUCT d; std::memcpy(&d, p, sizeof d);
        v = DbValue::OfDate(d.year, d.month, d.day);
        return;
      }
      case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t; std::memcpy(&t, p, sizeof t);
        v = StampValue(t);
        return;
      }
      case SQL_C_CHAR: {
        // The driver reports the full length even where it cut the value to fit, and SQL_NO_TOTAL
        // is negative and becomes huge when cast. The minimum keeps the view inside this row's
        // slot, without the terminator.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(ind), static_cast<std::size_t>(b.width) - 1);
        v = c.Type == DbType::Text ? DbValue::OfText(std::string_view(p, n)) : FromText(std::string_view(p, n), c);
        return;
      }
      default: {
        // Lengths are in bytes also for wide text; two bytes are kept back for the terminator, and
        // half the rest is the number of UTF-16 units.
        const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(ind), static_cast<std::size_t>(b.width) - 2);
        std::u16string u(bytes / 2, u'\0');
        std::memcpy(u.data(), p, u.size() * 2);
        v = DbValue::OfText(Utf16ToUtf8(std::u16string_view(u.data(), u.size())));
        return;
      }
    }
  }

  // An unsigned BIGINT: beyond 2^63 - 1 as its digits.
  static DbValue Unsigned(SQLUBIGINT x) {
    // 9223372036854775807 still fits a signed integer; 9223372036854775808 would turn negative
    // there and goes through its decimal text instead.
    if (x <= static_cast<SQLUBIGINT>(std::numeric_limits<std::int64_t>::max())) return DbValue::OfInt(static_cast<std::int64_t>(x));
    DbValue v;
    (void)ParseDbNumber(std::to_string(x), 0, v);  // decimal digits always read
    return v;
  }

  Status Fail(const char* what) {
    // The diagnostics belong to the statement handle, so they are read before Release frees it.
    Status st = Diagnostics(SQL_HANDLE_STMT, stmt_, what);
    Release();
    return st;
  }

  // Long values come in chunks; the driver says how much is left or that it does not know.
  Status ReadLong(SQLUSMALLINT col, SQLSMALLINT cType, std::string& out, bool& isNull) {
    out.clear();
    isNull = false;
    std::string buf(static_cast<std::size_t>(kChunk) + 2, '\0');
    for (;;) {
      SQLLEN ind = 0;
      const SQLRETURN r = SQLGetData(stmt_, col, cType, buf.data(), kChunk, &ind);
      if (r == SQL_NO_DATA) break;
      if (!Ok(r)) return Diagnostics(SQL_HANDLE_STMT, stmt_, "SQLGetData");
      if (ind == SQL_NULL_DATA) {
        isNull = true;
        return Status::Ok();
      }
      // A text chunk that fills the buffer ends in a terminator that is not data.
      const SQLLEN room = cType == SQL_C_BINARY ? kChunk : cType == SQL_C_WCHAR ? kChunk - 2 : kChunk - 1;
      // ind is what was left before this call, not what it delivered. A BLOB of 100000 bytes first
      // reports 100000 and fills 65536, then reports 34464 and is done. A total the driver does
      // not know also means a full chunk.
      const SQLLEN got = (ind == SQL_NO_TOTAL || ind > room) ? room : ind;
      out.append(buf.data(), static_cast<std::size_t>(got));
      // SQL_SUCCESS marks the last piece; SQL_SUCCESS_WITH_INFO says that the value was cut and
      // more follows. An empty value ends here with no bytes and is not NULL.
      if (r == SQL_SUCCESS) break;
    }
    return Status::Ok();
  }

  // Reads one column of the current row without a bound buffer. For fixed-size types the value is
  // set first and replaced by NULL at the end if the indicator says so; the long types return from
  // their own branch, where ReadLong has already reported NULL.
  Status Read(SQLUSMALLINT col, const DbColumn& c, SQLSMALLINT cType, DbValue& v) {
    SQLLEN ind = 0;
    SQLRETURN r = SQL_SUCCESS;
    switch (cType) {
      case SQL_C_SBIGINT: {
        SQLBIGINT x = 0;
        r = SQLGetData(stmt_, col, cType, &x, 0, &ind);
        v = DbValue::OfInt(x);
        break;
      }
      case SQL_C_UBIGINT: {
        SQLUBIGINT x = 0;
        r = SQLGetData(stmt_, col, cType, &x, 0, &ind);
        v = Unsigned(x);
        break;
      }
      case SQL_C_DOUBLE: {
        double x = 0;
        r = SQLGetData(stmt_, col, cType, &x, 0, &ind);
        v = DbValue::OfFloat(x);
        break;
      }
      case SQL_C_BIT: {
        unsigned char x = 0;
        r = SQLGetData(stmt_, col, cType, &x, 0, &ind);
        v = DbValue::OfBool(x != 0);
        break;
      }
      case SQL_C_TYPE_DATE: {
        SQL_DATE_STRUCT d{};
        r = SQLGetData(stmt_, col, cType, &d, sizeof d, &ind);
        v = DbValue::OfDate(d.year, d.month, d.day);
        break;
      }
      case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t{};
        r = SQLGetData(stmt_, col, cType, &t, sizeof t, &ind);
        v = StampValue(t);
        break;
      }
      case SQL_C_BINARY: {
        bool isNull = false;
        v = DbValue::OfBlob("");
        // The chunks go straight into the value's own bytes, which spares a second copy of a large
        // BLOB.
        Status st = ReadLong(col, SQL_C_BINARY, v.Bytes, isNull);
        if (!st.ok()) return st;
        if (isNull) v = DbValue::Null();
        return Status::Ok();
      }
      default: {
        if (c.Type != DbType::Text) {
          char text[kNumberTextWidth] = {0};
          r = SQLGetData(stmt_, col, SQL_C_CHAR, text, sizeof text, &ind);
          if (Ok(r) && ind != SQL_NULL_DATA) v = FromText(text, c);
          break;
        }
        bool isNull = false;
        if (cType == SQL_C_CHAR) {
          v = DbValue::OfText("");
          Status st = ReadLong(col, SQL_C_CHAR, v.Bytes, isNull);
          if (!st.ok()) return st;
          if (isNull) v = DbValue::Null();
          return Status::Ok();
        }
        std::string wide;
        Status st = ReadLong(col, SQL_C_WCHAR, wide, isNull);
        if (!st.ok()) return st;
        if (isNull) {
          v = DbValue::Null();
        } else {
          // The conversion waits until all chunks are joined, because a surrogate pair may be
          // split between two of them.
          std::u16string u(wide.size() / 2, u'\0');
          std::memcpy(u.data(), wide.data(), u.size() * 2);
          v = DbValue::OfText(Utf16ToUtf8(std::u16string_view(u.data(), u.size())));
        }
        return Status::Ok();
      }
    }
    if (!Ok(r)) return Diagnostics(SQL_HANDLE_STMT, stmt_, "SQLGetData");
    if (ind == SQL_NULL_DATA) v = DbValue::Null();
    return Status::Ok();
  }

  std::shared_ptr<Handles> h_;
  SQLHSTMT stmt_;
  std::vector<DbColumn> columns_;
  std::vector<SQLSMALLINT> fetch_;  // the C type each column is fetched as
  std::vector<DbValue> row_;
  std::vector<Block> blocks_;
  SQLULEN fetched_ = 0, at_ = 0;
};

// The bound values must live until the statement has run.
struct Bound {
  std::u16string wide;
  std::string text;
  SQL_DATE_STRUCT date{};
  SQL_TIMESTAMP_STRUCT stamp{};
  SQLBIGINT i = 0;
  double f = 0;
  unsigned char bit = 0;
  SQLLEN ind = 0;
};

Status BindParams(SQLHSTMT stmt, const DbParams& params, std::vector<Bound>& bound) {
  // Sized once before any address is taken: the driver keeps pointers into these elements until
  // execution, and growing the vector later would leave them dangling.
  bound.resize(params.size());
  for (std::size_t n = 0; n < params.size(); ++n) {
    const DbValue& v = params[n];
    Bound& b = bound[n];
    const auto col = static_cast<SQLUSMALLINT>(n + 1);
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
    SQLULEN size = 1;
    void* data = nullptr;
    SQLLEN length = 0;
    b.ind = 0;
    switch (v.Type) {
      // A NULL has no type of its own here and goes as a VARCHAR of size 1, with the indicator
      // alone carrying the NULL.
      case DbType::Null: b.ind = SQL_NULL_DATA; break;
      case DbType::Float: cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, b.f = v.Float, data = &b.f, size = 15; break;
      case DbType::Boolean: cType = SQL_C_BIT, sqlType = SQL_BIT, b.bit = v.Int ? 1 : 0, data = &b.bit; break;
      case DbType::Integer:
        if (!v.IsWide()) {
          cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, b.i = v.Int, data = &b.i, size = 19;
          break;
        }
        [[fallthrough]];  // beyond 64 bits: its digits, as a decimal's
      case DbType::Decimal: {
        // The exact digits; the precision is their count, so a DECIMAL(38) keeps all.
        b.text = DbNumberText(v, '.');
        const auto count = std::count_if(b.text.begin(), b.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        cType = SQL_C_CHAR, sqlType = SQL_DECIMAL, digits = static_cast<SQLSMALLINT>(v.Scale);
        // "-12.50" has four digits, so the precision is raised to 18 with scale 2, while the
        // length stays the 6 characters of the text. A number with 38 digits gets precision 38.
        size = static_cast<SQLULEN>(std::max<std::ptrdiff_t>(count, 18));
        data = b.text.data(), length = static_cast<SQLLEN>(b.text.size()), b.ind = length;
        break;
      }
      case DbType::Date:
        b.date = {static_cast<SQLSMALLINT>(v.When.Year), static_cast<SQLUSMALLINT>(v.When.Month),
                  static_cast<SQLUSMALLINT>(v.When.Day)};
        cType = SQL_C_TYPE_DATE, sqlType = SQL_TYPE_DATE, size = 10, data = &b.date;
        break;
      case DbType::Time:
        // As text: SQL_TIME_STRUCT has no fraction and no sign.
        b.text = DbTimeText(v.When);
        cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, size = b.text.size();
        data = b.text.data(), length = static_cast<SQLLEN>(b.text.size()), b.ind = length;
        break;
      case DbType::DateTime:
        b.stamp = {static_cast<SQLSMALLINT>(v.When.Year), static_cast<SQLUSMALLINT>(v.When.Month),
                   static_cast<SQLUSMALLINT>(v.When.Day), static_cast<SQLUSMALLINT>(v.When.Hour),
                   static_cast<SQLUSMALLINT>(v.When.Minute), static_cast<SQLUSMALLINT>(v.When.Second),
                   static_cast<SQLUINTEGER>(v.When.Nanosecond)};
        digits = static_cast<SQLSMALLINT>(FractionDigits(v.When.Nanosecond));
        cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP;
        // The size counts the characters of the written form: 19 for "2024-01-31 13:14:15", and
        // with a point and three fraction digits 23.
        size = digits > 0 ? 20 + static_cast<SQLULEN>(digits) : 19;
        data = &b.stamp;
        break;
      case DbType::Text:
        b.wide = ToUtf16(v.Bytes);
        cType = SQL_C_WCHAR;
        // Above 4000 UTF-16 units the text goes as a long type, as that is the limit of an
        // ordinary NVARCHAR(n) in SQL Server.
        sqlType = b.wide.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        // An empty text is still declared with size 1, since drivers may refuse a size of 0; its
        // length of 0 bytes keeps it empty and distinct from NULL.
        size = std::max<SQLULEN>(b.wide.size(), 1);
        data = b.wide.data(), length = static_cast<SQLLEN>(b.wide.size() * 2), b.ind = length;
        break;
      case DbType::Blob:
        b.text = v.Bytes;
        cType = SQL_C_BINARY, sqlType = SQL_LONGVARBINARY, size = std::max<SQLULEN>(b.text.size(), 1);
        data = b.text.data(), length = static_cast<SQLLEN>(b.text.size()), b.ind = length;
        break;
    }
    if (!Ok(SQLBindParameter(stmt, col, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, length, &b.ind)))
      return Diagnostics(SQL_HANDLE_STMT, stmt, "SQLBindParameter");
  }
  return Status::Ok();
}

// Holds the session and lets one result be open at a time. After Close, statements and transaction
// calls answer with an error. The environment handle stays until destruction, because a connection
// handle has to be freed before its environment.
class OdbcConnection : public DbConnection {
 public:
  explicit OdbcConnection(std::shared_ptr<Handles> h) : h_(std::move(h)) {}
  ~OdbcConnection() override {
    // The driver commits every statement itself; there is nothing to give up here.
    EndResult();
    if (h_->dbc != SQL_NULL_HDBC) {
      SQLDisconnect(h_->dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, h_->dbc);
    }
    if (h_->env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, h_->env);
  }
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Without result columns the answer is the driver's row count, where -1 means unknown. With
  // columns the rows are read to the end and counted, so an error that occurs only while fetching
  // is reported too.
  Result<std::int64_t> Execute(std::string_view sql, const DbParams& params) override {
    auto r = Run(sql, params);
    if (!r) return r.status();
    std::int64_t rows = -1;
    OdbcResult& res = *r.value();
    if (res.Columns().empty()) return affected_;
    rows = 0;
    for (;;) {
      auto more = res.Next();
      if (!more) return more.status();
      if (!*more) break;
      ++rows;
    }
    return rows;
  }

  // The caller owns the result, but it ends as soon as another statement runs or the connection
  // closes; its Next then answers false, just as at the end of the rows.
  Result<std::unique_ptr<DbResult>> Query(std::string_view sql, const DbParams& params) override {
    auto r = Run(sql, params);
    if (!r) return r.status();
    return std::unique_ptr<DbResult>(std::move(r).value().release());
  }

  Status Commit() override { return EndTran(SQL_COMMIT); }
  Status Rollback() override { return EndTran(SQL_ROLLBACK); }

  // Meant for another thread while a statement runs or its rows are fetched. Without a statement
  // it does nothing, and it leaves no mark that would stop a later one.
  void Cancel() override {
    std::lock_guard<std::mutex> lock(h_->mutex);
    if (h_->running != SQL_NULL_HSTMT) SQLCancel(h_->running);
  }

  // May be called again without effect. The handle is freed and cleared even if the disconnect
  // fails; that failure is still returned.
  Status Close() override {
    EndResult();
    if (h_->dbc == SQL_NULL_HDBC) return Status::Ok();
    Status result;
    if (!Ok(SQLDisconnect(h_->dbc))) result = Diagnostics(SQL_HANDLE_DBC, h_->dbc, "SQLDisconnect");
    SQLFreeHandle(SQL_HANDLE_DBC, h_->dbc);
    h_->dbc = SQL_NULL_HDBC;
    return result;
  }

 private:
  void EndResult() {
    if (h_->active) h_->active->Release();
  }

  Status EndTran(SQLSMALLINT how) {
    if (h_->dbc == SQL_NULL_HDBC) return Status::Error(-1, "Die Verbindung ist geschlossen");
    if (!Ok(SQLEndTran(SQL_HANDLE_DBC, h_->dbc, how))) return Diagnostics(SQL_HANDLE_DBC, h_->dbc, "SQLEndTran");
    return Status::Ok();
  }

  Result<std::unique_ptr<OdbcResult>> Run(std::string_view sql, const DbParams& params);

  std::shared_ptr<Handles> h_;
  std::int64_t affected_ = -1;
};

Result<std::unique_ptr<OdbcResult>> OdbcConnection::Run(std::string_view sql, const DbParams& params) {
  if (h_->dbc == SQL_NULL_HDBC) return Status::Error(-1, "Die Verbindung ist geschlossen");
  EndResult();
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, h_->dbc, &stmt))) return Diagnostics(SQL_HANDLE_DBC, h_->dbc, "SQLAllocHandle");
  // The result owns the statement from here on, so each early return below frees it and clears
  // active through the destructor.
  auto result = std::make_unique<OdbcResult>(h_, stmt);
  h_->active = result.get();
  // The outcome of these two settings is not checked: a driver that does not know one still runs
  // the statement.
  SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kOdbcCommandTimeoutSeconds)), 0);
  // The text reaches the server as it stands: no escape clauses are rewritten.
  SQLSetStmtAttr(stmt, SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_NOSCAN_ON)), 0);
  std::vector<Bound> bound;
  Status st = BindParams(stmt, params, bound);
  if (!st.ok()) return st;
  {
    std::lock_guard<std::mutex> lock(h_->mutex);
    // Set just before execution and left in place afterwards, so that Cancel also reaches a long
    // fetch; Release clears it.
    h_->running = stmt;
  }
  const std::string text(sql);
  const SQLRETURN r = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                                    static_cast<SQLINTEGER>(text.size()));
  // SQL_NO_DATA is no error here: ODBC 3 drivers answer so when an UPDATE or DELETE matches no
  // row.
  if (!Ok(r) && r != SQL_NO_DATA) return Diagnostics(SQL_HANDLE_STMT, stmt, "SQLExecDirect");
  SQLLEN rows = -1;
  if (Ok(SQLRowCount(stmt, &rows))) affected_ = rows;
  st = result->Describe();
  if (!st.ok()) return st;
  return result;
}

}  // namespace

Result<std::unique_ptr<DbConnection>> OpenOdbc(const std::string& connectionString, OdbcText text) {
  auto h = std::make_shared<Handles>();
  h->utf8Text = text == OdbcText::Utf8;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h->env))) return Status::Error(-1, "ODBC nicht verfügbar");
  // The version must be set before a connection handle is allocated from the environment; the
  // driver manager refuses the allocation otherwise.
  SQLSetEnvAttr(h->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  // The connection owns the handles before the next step can fail, so an early return frees the
  // environment.
  auto conn = std::make_unique<OdbcConnection>(h);
  if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, h->env, &h->dbc))) return Diagnostics(SQL_HANDLE_ENV, h->env, "SQLAllocHandle");
  // The login limit of 15 seconds works only if set before connecting.
  SQLSetConnectAttr(h->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(15)), 0);
  SQLCHAR out[2048];
  SQLSMALLINT outLen = 0;
  // No dialog is shown, so an incomplete connection string is an error. The completed string the
  // driver writes to out is not used further.
  const SQLRETURN r = SQLDriverConnect(h->dbc, nullptr,
                                       reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
                                       SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
  if (!Ok(r)) {
    Status st = Diagnostics(SQL_HANDLE_DBC, h->dbc, "SQLDriverConnect");
    // Freed and cleared here so that the destructor does not call SQLDisconnect on a handle that
    // never connected. The diagnostics were taken just before, while the handle still existed.
    SQLFreeHandle(SQL_HANDLE_DBC, h->dbc);
    h->dbc = SQL_NULL_HDBC;
    return st;
  }
  SQLSetConnectAttr(h->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
  return std::unique_ptr<DbConnection>(std::move(conn));
}

}  // namespace kv
