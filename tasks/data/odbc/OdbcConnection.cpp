#include "tasks/data/odbc/OdbcConnection.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <mutex>

#include "platform/Text.h"
#include "platform/TextDecoding.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv {

namespace {

constexpr SQLLEN kChunk = 65536;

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
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8DecodeAt(s, i, cp);
    if (len == 0) cp = 0xFFFD;  // a byte that is no UTF-8 becomes the replacement character
    i += len == 0 ? 1 : len;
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

// "-12.3400" into -123400 at scale 4; false when it does not fit 18 digits.
bool ParseDecimal(const std::string& text, std::int64_t& unscaled, int& scale) {
  unscaled = 0;
  scale = 0;
  bool negative = false, point = false, digits = false;
  int count = 0;
  for (char c : text) {
    if (c == '-' && !digits) {
      negative = true;
    } else if (c == '+' && !digits) {
    } else if (c == '.' || c == ',') {
      if (point) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (count >= 18) return false;
      if (unscaled != 0 || c != '0') ++count;
      unscaled = unscaled * 10 + (c - '0');
      if (point) ++scale;
    } else if (c != ' ') {
      return false;
    }
  }
  if (negative) unscaled = -unscaled;
  return digits;
}

// The decimal text of the driver at the column's own scale, as the engine keeps it; a
// number beyond 18 digits stays text.
DbValue DecimalValue(const std::string& text, int columnScale) {
  std::int64_t unscaled = 0;
  int scale = 0;
  if (!ParseDecimal(text, unscaled, scale)) return DbValue::OfText(text);
  while (scale < columnScale && unscaled < 922337203685477580LL && unscaled > -922337203685477580LL)
    unscaled *= 10, ++scale;
  return DbValue::OfDecimal(unscaled, scale);
}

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
    case SQL_TIME: return DbType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return DbType::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return DbType::Blob;
    default: return DbType::Text;
  }
}

class OdbcResult;

struct Handles {
  bool utf8Text = false;              // texts read as the driver's UTF-8 bytes
  OdbcResult* active = nullptr;       // the open result, ended before the next statement
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT running = SQL_NULL_HSTMT;  // the statement Cancel breaks off
  std::mutex mutex;                   // guards running against Cancel from another thread
};

class OdbcResult : public DbResult {
 public:
  OdbcResult(std::shared_ptr<Handles> h, SQLHSTMT stmt) : h_(std::move(h)), stmt_(stmt) {}
  ~OdbcResult() override { Release(); }
  OdbcResult(const OdbcResult&) = delete;
  OdbcResult& operator=(const OdbcResult&) = delete;

  Status Describe() {
    SQLSMALLINT count = 0;
    if (!Ok(SQLNumResultCols(stmt_, &count))) return Diagnostics(SQL_HANDLE_STMT, stmt_, "SQLNumResultCols");
    for (SQLSMALLINT i = 1; i <= count; ++i) {
      SQLCHAR name[512];
      SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      if (!Ok(SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLen, &type, &size, &digits,
                             &nullable)))
        return Diagnostics(SQL_HANDLE_STMT, stmt_, "SQLDescribeCol");
      DbColumn c;
      c.Name = reinterpret_cast<char*>(name);
      c.Type = TypeOf(type, digits);
      c.Size = static_cast<int>(std::min<SQLULEN>(size, 0x7FFFFFFF));
      if (c.Type == DbType::Float) c.Size = type == SQL_REAL ? 4 : 8;  // bytes, as Firebird gives them
      c.Scale = digits;
      c.TextBlob = type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR;
      c.Nullable = nullable != SQL_NO_NULLS;
      columns_.push_back(c);
    }
    row_.resize(columns_.size());
    if (!columns_.empty()) TryBlockFetch();
    return Status::Ok();
  }

  const std::vector<DbColumn>& Columns() const override { return columns_; }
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
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      Status st = Read(static_cast<SQLUSMALLINT>(i + 1), columns_[i], row_[i]);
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
    std::vector<Block> blocks(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const DbColumn& c = columns_[i];
      Block& b = blocks[i];
      switch (c.Type) {
        case DbType::Integer: b.cType = SQL_C_SBIGINT, b.width = sizeof(SQLBIGINT); break;
        case DbType::Float: b.cType = SQL_C_DOUBLE, b.width = sizeof(double); break;
        case DbType::Boolean: b.cType = SQL_C_BIT, b.width = 1; break;
        case DbType::Decimal: b.cType = SQL_C_CHAR, b.width = 64; break;
        case DbType::Date: b.cType = SQL_C_TYPE_DATE, b.width = sizeof(SQL_DATE_STRUCT); break;
        case DbType::Time: b.cType = SQL_C_TYPE_TIME, b.width = sizeof(SQL_TIME_STRUCT); break;
        case DbType::DateTime: b.cType = SQL_C_TYPE_TIMESTAMP, b.width = sizeof(SQL_TIMESTAMP_STRUCT); break;
        case DbType::Text:
          if (c.TextBlob || c.Size <= 0 || c.Size > 2000) return;
          // Room for four UTF-8 bytes or two UTF-16 units a character, and the terminator.
          if (h_->utf8Text)
            b.cType = SQL_C_CHAR, b.width = static_cast<SQLLEN>(c.Size) * 4 + 1;
          else
            b.cType = SQL_C_WCHAR, b.width = static_cast<SQLLEN>(c.Size) * 4 + 2;
          break;
        default: return;
      }
      b.data.assign(static_cast<std::size_t>(b.width) * kBlockRows, 0);
      b.ind.assign(kBlockRows, 0);
    }
    if (!Ok(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
        !Ok(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0)) ||
        !Ok(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0))) {
      SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
      return;
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      Block& b = blocks[i];
      if (!Ok(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), b.cType, b.data.data(), b.width, b.ind.data()))) {
        SQLFreeStmt(stmt_, SQL_UNBIND);
        SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
        return;
      }
    }
    blocks_ = std::move(blocks);
  }

  void Release() {
    if (!stmt_) return;
    if (h_->active == this) h_->active = nullptr;
    {
      std::lock_guard<std::mutex> lock(h_->mutex);
      if (h_->running == stmt_) h_->running = SQL_NULL_HSTMT;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    stmt_ = SQL_NULL_HSTMT;
  }

 private:
  static constexpr SQLULEN kBlockRows = 1024;
  struct Block {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;
    std::vector<char> data;
    std::vector<SQLLEN> ind;
  };

  Result<bool> NextFromBlock() {
    if (at_ >= fetched_) {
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
    const char* p = b.data.data() + row * static_cast<std::size_t>(b.width);
    switch (c.Type) {
      case DbType::Integer: { SQLBIGINT x; std::memcpy(&x, p, sizeof x); v = DbValue::OfInt(x); return; }
      case DbType::Float: { double x; std::memcpy(&x, p, sizeof x); v = DbValue::OfFloat(x); return; }
      case DbType::Boolean: v = DbValue::OfBool(*p != 0); return;
      case DbType::Decimal:
        v = DecimalValue(std::string(p, strnlen(p, static_cast<std::size_t>(b.width))), c.Scale);
        return;
      case DbType::Date: {
        SQL_DATE_STRUCT d; std::memcpy(&d, p, sizeof d);
        v = DbValue::OfDate(d.year, d.month, d.day);
        return;
      }
      case DbType::Time: {
        SQL_TIME_STRUCT t; std::memcpy(&t, p, sizeof t);
        v = DbValue::OfTime(t.hour, t.minute, t.second);
        return;
      }
      case DbType::DateTime: {
        SQL_TIMESTAMP_STRUCT t; std::memcpy(&t, p, sizeof t);
        v = DbValue::OfDateTime({t.year, t.month, t.day, t.hour, t.minute, t.second, static_cast<int>(t.fraction / 100000)});
        return;
      }
      default: {
        if (b.cType == SQL_C_CHAR) {
          const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(ind), static_cast<std::size_t>(b.width) - 1);
          v = DbValue::OfText(std::string_view(p, n));
          return;
        }
        const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(ind), static_cast<std::size_t>(b.width) - 2);
        std::u16string u(bytes / 2, u'\0');
        std::memcpy(u.data(), p, u.size() * 2);
        v = DbValue::OfText(Utf16ToUtf8(std::u16string_view(u.data(), u.size())));
        return;
      }
    }
  }

  Status Fail(const char* what) {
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
      const SQLLEN got = (ind == SQL_NO_TOTAL || ind > room) ? room : ind;
      out.append(buf.data(), static_cast<std::size_t>(got));
      if (r == SQL_SUCCESS) break;
    }
    return Status::Ok();
  }

  Status Read(SQLUSMALLINT col, const DbColumn& c, DbValue& v) {
    SQLLEN ind = 0;
    SQLRETURN r = SQL_SUCCESS;
    switch (c.Type) {
      case DbType::Integer: {
        SQLBIGINT x = 0;
        r = SQLGetData(stmt_, col, SQL_C_SBIGINT, &x, 0, &ind);
        v = DbValue::OfInt(x);
        break;
      }
      case DbType::Float: {
        double x = 0;
        r = SQLGetData(stmt_, col, SQL_C_DOUBLE, &x, 0, &ind);
        v = DbValue::OfFloat(x);
        break;
      }
      case DbType::Boolean: {
        unsigned char x = 0;
        r = SQLGetData(stmt_, col, SQL_C_BIT, &x, 0, &ind);
        v = DbValue::OfBool(x != 0);
        break;
      }
      case DbType::Decimal: {
        char text[80] = {0};
        r = SQLGetData(stmt_, col, SQL_C_CHAR, text, sizeof text, &ind);
        if (Ok(r) && ind != SQL_NULL_DATA) v = DecimalValue(text, c.Scale);
        break;
      }
      case DbType::Date: {
        SQL_DATE_STRUCT d{};
        r = SQLGetData(stmt_, col, SQL_C_TYPE_DATE, &d, sizeof d, &ind);
        v = DbValue::OfDate(d.year, d.month, d.day);
        break;
      }
      case DbType::Time: {
        SQL_TIME_STRUCT t{};
        r = SQLGetData(stmt_, col, SQL_C_TYPE_TIME, &t, sizeof t, &ind);
        v = DbValue::OfTime(t.hour, t.minute, t.second);
        break;
      }
      case DbType::DateTime: {
        SQL_TIMESTAMP_STRUCT t{};
        r = SQLGetData(stmt_, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &ind);
        v = DbValue::OfDateTime({t.year, t.month, t.day, t.hour, t.minute, t.second,
                                 static_cast<int>(t.fraction / 100000)});
        break;
      }
      case DbType::Blob: {
        bool isNull = false;
        v = DbValue::OfBlob("");
        Status st = ReadLong(col, SQL_C_BINARY, v.Bytes, isNull);
        if (!st.ok()) return st;
        if (isNull) v = DbValue::Null();
        return Status::Ok();
      }
      default: {
        bool isNull = false;
        if (h_->utf8Text) {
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
  std::vector<DbValue> row_;
  std::vector<Block> blocks_;
  SQLULEN fetched_ = 0, at_ = 0;
};

// The bound values must live until the statement has run.
struct Bound {
  std::u16string wide;
  std::string text;
  SQL_DATE_STRUCT date{};
  SQL_TIME_STRUCT time{};
  SQL_TIMESTAMP_STRUCT stamp{};
  SQLBIGINT i = 0;
  double f = 0;
  unsigned char bit = 0;
  SQLLEN ind = 0;
};

Status BindParams(SQLHSTMT stmt, const DbParams& params, std::vector<Bound>& bound) {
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
      case DbType::Null: b.ind = SQL_NULL_DATA; break;
      case DbType::Integer: cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, b.i = v.Int, data = &b.i, size = 19; break;
      case DbType::Float: cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, b.f = v.Float, data = &b.f, size = 15; break;
      case DbType::Boolean: cType = SQL_C_BIT, sqlType = SQL_BIT, b.bit = v.Int ? 1 : 0, data = &b.bit; break;
      case DbType::Decimal:
        b.text = DecimalText(v.Int, v.Scale, '.');
        cType = SQL_C_CHAR, sqlType = SQL_DECIMAL, size = 18, digits = static_cast<SQLSMALLINT>(v.Scale);
        data = b.text.data(), length = static_cast<SQLLEN>(b.text.size()), b.ind = length;
        break;
      case DbType::Date:
        b.date = {static_cast<SQLSMALLINT>(v.When.Year), static_cast<SQLUSMALLINT>(v.When.Month),
                  static_cast<SQLUSMALLINT>(v.When.Day)};
        cType = SQL_C_TYPE_DATE, sqlType = SQL_TYPE_DATE, size = 10, data = &b.date;
        break;
      case DbType::Time:
        b.time = {static_cast<SQLUSMALLINT>(v.When.Hour), static_cast<SQLUSMALLINT>(v.When.Minute),
                  static_cast<SQLUSMALLINT>(v.When.Second)};
        cType = SQL_C_TYPE_TIME, sqlType = SQL_TYPE_TIME, size = 8, data = &b.time;
        break;
      case DbType::DateTime:
        b.stamp = {static_cast<SQLSMALLINT>(v.When.Year), static_cast<SQLUSMALLINT>(v.When.Month),
                   static_cast<SQLUSMALLINT>(v.When.Day), static_cast<SQLUSMALLINT>(v.When.Hour),
                   static_cast<SQLUSMALLINT>(v.When.Minute), static_cast<SQLUSMALLINT>(v.When.Second),
                   static_cast<SQLUINTEGER>(v.When.Fraction) * 100000u};
        cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, size = 23, data = &b.stamp;
        break;
      case DbType::Text:
        b.wide = ToUtf16(v.Bytes);
        cType = SQL_C_WCHAR;
        sqlType = b.wide.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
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

  Result<std::unique_ptr<DbResult>> Query(std::string_view sql, const DbParams& params) override {
    auto r = Run(sql, params);
    if (!r) return r.status();
    return std::unique_ptr<DbResult>(std::move(r).value().release());
  }

  Status Commit() override { return EndTran(SQL_COMMIT); }
  Status Rollback() override { return EndTran(SQL_ROLLBACK); }

  void Cancel() override {
    std::lock_guard<std::mutex> lock(h_->mutex);
    if (h_->running != SQL_NULL_HSTMT) SQLCancel(h_->running);
  }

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
  auto result = std::make_unique<OdbcResult>(h_, stmt);
  h_->active = result.get();
  SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kOdbcCommandTimeoutSeconds)), 0);
  // The text reaches the server as it stands: no escape clauses are rewritten.
  SQLSetStmtAttr(stmt, SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_NOSCAN_ON)), 0);
  std::vector<Bound> bound;
  Status st = BindParams(stmt, params, bound);
  if (!st.ok()) return st;
  {
    std::lock_guard<std::mutex> lock(h_->mutex);
    h_->running = stmt;
  }
  const std::string text(sql);
  const SQLRETURN r = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                                    static_cast<SQLINTEGER>(text.size()));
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
  SQLSetEnvAttr(h->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  auto conn = std::make_unique<OdbcConnection>(h);
  if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, h->env, &h->dbc))) return Diagnostics(SQL_HANDLE_ENV, h->env, "SQLAllocHandle");
  SQLSetConnectAttr(h->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(15)), 0);
  SQLCHAR out[2048];
  SQLSMALLINT outLen = 0;
  const SQLRETURN r = SQLDriverConnect(h->dbc, nullptr,
                                       reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
                                       SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
  if (!Ok(r)) {
    Status st = Diagnostics(SQL_HANDLE_DBC, h->dbc, "SQLDriverConnect");
    SQLFreeHandle(SQL_HANDLE_DBC, h->dbc);
    h->dbc = SQL_NULL_HDBC;
    return st;
  }
  SQLSetConnectAttr(h->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
  return std::unique_ptr<DbConnection>(std::move(conn));
}

}  // namespace kv
