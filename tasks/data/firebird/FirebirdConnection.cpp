/*
 * Implements a database connection over the Firebird client library: it attaches to or creates a
 * database, runs SQL with bound parameters and hands rows back as DbValue. Attach builds an
 * FbConnection, whose Query prepares a statement, packs the parameters through InputMessage and
 * returns an FbResult that decodes a row on each Next. Connection and result share one Session
 * holding the attachment, the transaction started on first need and the one open result. That
 * result must be released before its transaction ends, and the transaction before the attachment
 * is detached; Query, EndTransaction and the destructor keep this order.
 */
#include "tasks/data/firebird/FirebirdConnection.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/Text.h"

namespace kv {

using namespace Firebird;

namespace {

// The client library reports failures through its status object; ThrowStatusWrapper
// turns them into FbException inside this file, and every entry point below turns that
// into a Status. Nothing of it leaves the backend.
constexpr unsigned kDialect = 3;
// These ids are the engine's own numbers for its character sets, compared with column metadata and
// sent with parameters, so they cannot be renumbered.
constexpr int kCharsetUtf8 = 4;
constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;
// Segment lengths are 16-bit in the engine, so this is the largest piece one getSegment or
// putSegment call can move.
constexpr unsigned kBlobChunk = 65535;
// Times are kept to 1/10000 second, four digits of the fraction.
constexpr int kFractionDigits = 4;
// Belongs to kFractionDigits: a second has 1000000000 ns, divided by 10^4 fractions gives 100000.
// Change both or neither.
constexpr int kNanosPerFraction = 100000;

IMaster* Master() { return fb_get_master_interface(); }

// Folds the whole status vector into one line of text plus one numeric code. The text is cut to
// what fits the buffer, and the code stays -1 when the vector does not start with a usable engine
// error.
Status ErrorOf(IStatus* st) {
  char buf[2048];
  Master()->getUtilInterface()->formatStatus(buf, sizeof buf, st);
  const intptr_t* errors = st->getErrors();
  int code = -1;
  // The first error code (after isc_arg_gds) names the failure; 0 would mean success.
  if (errors && errors[0] == 1 && errors[1] != 0) code = static_cast<int>(errors[1]);
  std::string text(buf);
  for (char& c : text)
    if (c == '\n') c = ' ';
  return Status::Error(code, text);
}

Status ErrorOf(const FbException& e) { return ErrorOf(e.getStatus()); }

// A status object of one call, given back at the end of its scope.
class Call {
 public:
  // raw_ is declared before st_ and therefore initialised first; the wrapper is built on it, so
  // swapping the two fields would hand it an unset pointer.
  Call() : raw_(Master()->getStatus()), st_(raw_) {}
  ~Call() { raw_->dispose(); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  ThrowStatusWrapper* w() { return &st_; }

 private:
  IStatus* raw_;
  ThrowStatusWrapper st_;
};

// Read committed with record versions lets a reader take the last committed version of a row
// instead of stopping at another transaction's pending change, while wait makes conflicting writes
// queue up rather than fail at once. With autocommit the engine commits after each successful
// statement, so a later Rollback no longer undoes it.
std::vector<unsigned char> TransactionParams(FirebirdCommit commit) {
  std::vector<unsigned char> tpb{isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_wait};
  if (commit == FirebirdCommit::EveryStatement) tpb.push_back(isc_tpb_autocommit);
  return tpb;
}

class FbResult;

// What a connection and its open result share; the result keeps it alive so that a
// closed connection leaves the result with nothing to touch instead of a dangling one.
struct Session {
  IAttachment* att = nullptr;
  ITransaction* tra = nullptr;
  // Not owned: FbResult enters itself here at the end of its constructor and takes itself out in
  // Release. At most one result is registered, because Query releases the previous one before it
  // opens another.
  FbResult* active = nullptr;
  FirebirdCommit commit = FirebirdCommit::EveryStatement;
  // Guards att between Cancel and the detach. tra and active are not covered, so apart from Cancel
  // a connection expects its calls from one thread at a time.
  std::mutex attMutex;  // Cancel from another thread against Close

  // Starts the transaction on first use and then returns the same one until EndTransaction clears
  // tra. Statements and the blobs they refer to must share it, which is why the blob helpers also
  // ask here.
  ITransaction* Transaction(ThrowStatusWrapper* st) {
    if (!tra) {
      const auto tpb = TransactionParams(commit);
      tra = att->startTransaction(st, static_cast<unsigned>(tpb.size()), tpb.data());
    }
    return tra;
  }
};

// Collects a blob segment by segment into one string. The blob handle is consumed by a successful
// close; if any call throws, release frees it before the exception moves on to the caller's
// handler.
std::string ReadBlob(Session& s, ThrowStatusWrapper* st, ISC_QUAD* id) {
  std::string out;
  IBlob* blob = s.att->openBlob(st, s.Transaction(st), id, 0, nullptr);
  std::vector<char> buf(kBlobChunk);
  try {
    for (;;) {
      unsigned got = 0;
      const int r = blob->getSegment(st, kBlobChunk, buf.data(), &got);
      // RESULT_SEGMENT means the buffer was filled before the segment ended, so the bytes count
      // and the next call brings the rest. Another result, such as the end of the blob, leaves the
      // loop.
      if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
        out.append(buf.data(), got);
        continue;
      }
      break;
    }
    blob->close(st);
  } catch (...) {
    blob->release();
    throw;
  }
  return out;
}

// Stores the bytes as a new blob in the session's transaction and returns the id that goes into
// the parameter message. 100000 bytes become two segments of 65535 and 34465; an empty string
// writes no segment and still yields a valid, empty blob.
ISC_QUAD WriteBlob(Session& s, ThrowStatusWrapper* st, const std::string& bytes) {
  ISC_QUAD id{};
  IBlob* blob = s.att->createBlob(st, s.Transaction(st), &id, 0, nullptr);
  try {
    for (std::size_t pos = 0; pos < bytes.size(); pos += kBlobChunk) {
      const unsigned n = static_cast<unsigned>(std::min<std::size_t>(kBlobChunk, bytes.size() - pos));
      blob->putSegment(st, n, bytes.data() + pos);
    }
    blob->close(st);
  } catch (...) {
    blob->release();
    throw;
  }
  return id;
}

// Sets the date fields only. For a timestamp the caller passes the same value on to DecodeTime,
// which adds the time and leaves the date alone.
DbDateTime DecodeDate(IUtil* util, ISC_DATE d) {
  DbDateTime w;
  unsigned y = 0, m = 0, day = 0;
  util->decodeDate(d, &y, &m, &day);
  w.Year = static_cast<int>(y), w.Month = static_cast<int>(m), w.Day = static_cast<int>(day);
  return w;
}

void DecodeTime(IUtil* util, ISC_TIME t, DbDateTime& w) {
  unsigned h = 0, mi = 0, s = 0, f = 0;
  util->decodeTime(t, &h, &mi, &s, &f);
  w.Hour = static_cast<int>(h), w.Minute = static_cast<int>(mi), w.Second = static_cast<int>(s);
  // The engine counts the fraction in 1/10000 second: 1234 becomes 123400000 ns, and the largest,
  // 9999, gives 999900000, which still fits an int.
  w.Nanosecond = static_cast<int>(f) * kNanosPerFraction;
}

// Where and how one column lies in the message buffer. Read once per result, so that decoding a
// row needs no metadata calls.
struct FieldLayout {
  unsigned type = 0, offset = 0, nullOffset = 0, length = 0;
  int scale = 0, subType = 0, charset = 0;
};

std::vector<FieldLayout> LayoutOf(IMessageMetadata* meta, ThrowStatusWrapper* st) {
  std::vector<FieldLayout> out(meta->getCount(st));
  for (unsigned i = 0; i < out.size(); ++i) {
    FieldLayout& f = out[i];
    // The lowest bit of an SQL type code only says that the column may be null. Cleared here, so
    // the switches can compare with the plain SQL_ constants; nullability comes from the null flag
    // and isNullable.
    f.type = meta->getType(st, i) & ~1u;
    f.offset = meta->getOffset(st, i);
    f.nullOffset = meta->getNullOffset(st, i);
    f.length = meta->getLength(st, i);
    f.scale = meta->getScale(st, i);
    f.subType = meta->getSubType(st, i);
    f.charset = static_cast<int>(meta->getCharSet(st, i));
  }
  return out;
}

// Describes a column for the caller. The types chosen here have to match what DecodeField and
// TextValue deliver for the same layout, so a new case belongs in both places.
DbColumn ColumnOf(IMessageMetadata* meta, ThrowStatusWrapper* st, unsigned i, const FieldLayout& f) {
  DbColumn c;
  const char* alias = meta->getAlias(st, i);
  // An expression without an alias may have an empty one; then the name of the underlying field is
  // used.
  c.Name = alias && *alias ? alias : meta->getField(st, i);
  c.Nullable = meta->isNullable(st, i);
  c.Size = static_cast<int>(f.length);
  switch (f.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      // The engine keeps decimals as integers with a negative scale: NUMERIC(9,2) is an SQL_LONG
      // with scale -2, reported as Decimal with Scale 2.
      c.Type = f.scale < 0 ? DbType::Decimal : DbType::Integer;
      c.Scale = -f.scale;
      // Here Size counts the decimal digits that fit whatever they are, not bytes: 16 bits reach
      // 32767, so four digits fit but not every five-digit number.
      c.Size = f.type == SQL_SHORT ? 4 : f.type == SQL_LONG ? 9 : 18;
      break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: c.Type = DbType::Float; break;  // Size: 4 single, 8 double precision
    case SQL_BOOLEAN: c.Type = DbType::Boolean; break;
    case SQL_TYPE_DATE: c.Type = DbType::Date; break;
    case SQL_TYPE_TIME: c.Type = DbType::Time, c.Scale = kFractionDigits; break;
    case SQL_TIMESTAMP: c.Type = DbType::DateTime, c.Scale = kFractionDigits; break;
    case SQL_BLOB:
      c.Type = f.subType == 1 ? DbType::Text : DbType::Blob;
      c.TextBlob = f.subType == 1;
      break;
    case SQL_TEXT:
    case SQL_VARYING: c.Type = f.charset == kCharsetOctets ? DbType::Blob : DbType::Text; break;
    default: c.Type = DbType::Text; break;
  }
  return c;
}

// Text of a column without a character set comes as it was stored; the programs that
// wrote such databases stored Windows-1252, which is turned into UTF-8 here.
DbValue TextValue(std::string_view bytes, int charset) {
  // Valid UTF-8 is left as it is, which includes plain ASCII. A lone byte 0xE4, the Windows-1252
  // letter ä, is not valid UTF-8 and so takes the conversion.
  if (charset == kCharsetNone && !IsValidUtf8(bytes)) return DbValue::OfText(Win1252ToUtf8(bytes));
  return DbValue::OfText(bytes);
}

// Turns one column of the fetched message into a DbValue. A blob column holds just an id in the
// message, so its content is read from the server here, within the same transaction and while the
// row is being decoded.
DbValue DecodeField(Session& s, ThrowStatusWrapper* st, const FieldLayout& f, unsigned char* buf) {
  // A flag other than zero means null. It is tested first because the value bytes of a null column
  // carry no meaning.
  if (*reinterpret_cast<short*>(buf + f.nullOffset)) return DbValue::Null();
  unsigned char* p = buf + f.offset;
  IUtil* util = Master()->getUtilInterface();
  // The integer goes on unscaled: a stored 12345 with scale -2 becomes OfDecimal(12345, 2), that
  // is 123.45, with no rounding through a double.
  auto scaled = [&](std::int64_t v) { return f.scale < 0 ? DbValue::OfDecimal(v, -f.scale) : DbValue::OfInt(v); };
  switch (f.type) {
    // The numbers are copied out with memcpy rather than read through a cast pointer, which avoids
    // alignment and aliasing trouble in the raw byte buffer.
    case SQL_SHORT: { std::int16_t v; std::memcpy(&v, p, sizeof v); return scaled(v); }
    case SQL_LONG: { std::int32_t v; std::memcpy(&v, p, sizeof v); return scaled(v); }
    case SQL_INT64: { std::int64_t v; std::memcpy(&v, p, sizeof v); return scaled(v); }
    case SQL_FLOAT: { float v; std::memcpy(&v, p, sizeof v); return DbValue::OfFloat(v); }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: { double v; std::memcpy(&v, p, sizeof v); return DbValue::OfFloat(v); }
    case SQL_BOOLEAN: return DbValue::OfBool(*p != 0);
    case SQL_TYPE_DATE: {
      ISC_DATE d; std::memcpy(&d, p, sizeof d);
      DbValue v = DbValue::OfDateTime(DecodeDate(util, d));
      // OfDateTime is used for dates and times as well, so the type is narrowed afterwards to
      // agree with the one ColumnOf announced.
      v.Type = DbType::Date;
      return v;
    }
    case SQL_TYPE_TIME: {
      ISC_TIME t; std::memcpy(&t, p, sizeof t);
      DbDateTime w;
      DecodeTime(util, t, w);
      DbValue v = DbValue::OfDateTime(w);
      v.Type = DbType::Time;
      return v;
    }
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP ts; std::memcpy(&ts, p, sizeof ts);
      DbDateTime w = DecodeDate(util, ts.timestamp_date);
      DecodeTime(util, ts.timestamp_time, w);
      return DbValue::OfDateTime(w);
    }
    case SQL_BLOB: {
      ISC_QUAD id; std::memcpy(&id, p, sizeof id);
      std::string bytes = ReadBlob(s, st, &id);
      return f.subType == 1 ? DbValue::OfText(bytes) : DbValue::OfBlob(bytes);
    }
    case SQL_VARYING: {
      // A VARYING starts with a two-byte length, followed by that many bytes; what lies behind
      // them up to the declared length is not part of the value.
      std::uint16_t n; std::memcpy(&n, p, sizeof n);
      std::string_view bytes(reinterpret_cast<const char*>(p + 2), n);
      return f.charset == kCharsetOctets ? DbValue::OfBlob(bytes) : TextValue(bytes, f.charset);
    }
    case SQL_TEXT: {
      std::string_view bytes(reinterpret_cast<const char*>(p), f.length);
      // Must come before the trimming below: in binary data a trailing 0x20 is content, not
      // padding.
      if (f.charset == kCharsetOctets) return DbValue::OfBlob(bytes);
      // CHAR comes padded to its byte length (four bytes a character in UTF-8).
      while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
      return TextValue(bytes, f.charset);
    }
    // Types without a case of their own, which ColumnOf reports as Text, show up as a question
    // mark instead of failing the whole row.
    default: return DbValue::OfText("?");
  }
}

// A value the engine cannot take as it is fails before the statement runs: the
// encoding of dates and times would change it without a word.
Status FirebirdHolds(const DbValue& v, std::size_t number) {
  const DbDateTime& w = v.When;
  const auto refused = [&](const std::string& why) {
    return Status::Error(-1, "Parameter " + std::to_string(number) + ": " + DbDateTimeIso(v) + " " + why);
  };
  if (v.Type == DbType::Time || v.Type == DbType::DateTime) {
    // 123400000 ns is a whole 1234 fractions and passes; 123450000 leaves a remainder of 50000,
    // which the division in Fill would silently drop.
    if (w.Nanosecond % kNanosPerFraction != 0)
      return refused("hat mehr Nachkommastellen der Sekunde, als Firebird hält (" + std::to_string(kFractionDigits) +
                     ")");
    if (w.Negative || w.Hour > 23) return refused("ist keine Uhrzeit, die Firebird hält (00:00:00 bis 23:59:59)");
  }
  if ((v.Type == DbType::Date || v.Type == DbType::DateTime) && (w.Year < 1 || w.Year > 9999))
    return refused("liegt außerhalb der Daten, die Firebird hält (0001-01-01 bis 9999-12-31)");
  return Status::Ok();
}

// The input message of the bound parameters, built from the values' own types; the
// engine converts them to the types of the markers.
class InputMessage {
 public:
  // Works in two passes, because the offsets exist only once every parameter has been described:
  // Describe sets the types, getMetadata fixes the layout, then Fill writes the values into a
  // zeroed buffer. Without parameters meta and data stay null, which tells the engine that there
  // is no input.
  InputMessage(Session& s, ThrowStatusWrapper* st, const DbParams& params) {
    if (params.empty()) return;
    IMetadataBuilder* b = Master()->getMetadataBuilder(st, static_cast<unsigned>(params.size()));
    try {
      for (unsigned i = 0; i < params.size(); ++i) Describe(b, st, i, params[i]);
      meta_ = b->getMetadata(st);
    } catch (...) {
      b->release();
      throw;
    }
    b->release();
    buf_.assign(meta_->getMessageLength(st), 0);
    for (unsigned i = 0; i < params.size(); ++i) Fill(s, st, i, params[i]);
  }
  ~InputMessage() {
    if (meta_) meta_->release();
  }
  InputMessage(const InputMessage&) = delete;
  InputMessage& operator=(const InputMessage&) = delete;

  IMessageMetadata* meta() { return meta_; }
  void* data() { return buf_.empty() ? nullptr : buf_.data(); }

 private:
  // A double that a float holds exactly goes as one: the engine then widens it without a
  // change, where its conversion of a double refuses the largest floats.
  static bool SinglePrecision(double d) {
    // The range is tested before the cast, since converting a double beyond the range of float is
    // undefined. 0.5 survives the round trip and goes as a float; 0.1 does not and stays a double.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    return static_cast<double>(static_cast<float>(d)) == d;
  }

  // Text above 32000 bytes goes as a blob because a VARCHAR of the engine ends at 32765 bytes.
  // Describe and Fill both ask here, so that the declared type and the bytes written agree.
  static bool AsBlob(const DbValue& v) {
    return v.Type == DbType::Blob || (v.Type == DbType::Text && v.Bytes.size() > 32000);
  }

  // Declares the type of one parameter. Each branch has its counterpart in Fill that writes
  // exactly this layout; changing one without the other would make the engine misread the buffer.
  // The + 1 on the type codes marks the value as nullable.
  static void Describe(IMetadataBuilder* b, ThrowStatusWrapper* st, unsigned i, const DbValue& v) {
    switch (v.Type) {
      case DbType::Integer:
      case DbType::Decimal:
        if (v.IsWide()) {
          // Beyond 64 bits as its digits: the engine reads them into the marker's type or
          // says that it cannot hold them.
          b->setType(st, i, SQL_VARYING + 1);
          b->setLength(st, i, static_cast<unsigned>(v.Bytes.size()));
          b->setCharSet(st, i, kCharsetUtf8);
        } else {
          b->setType(st, i, SQL_INT64 + 1);
          // The sign turns round against DecodeField: 123.45 held as 12345 with Scale 2 is
          // declared with scale -2.
          b->setScale(st, i, v.Type == DbType::Decimal ? -v.Scale : 0);
          b->setLength(st, i, 8);
        }
        break;
      case DbType::Float:
        if (SinglePrecision(v.Float))
          b->setType(st, i, SQL_FLOAT + 1), b->setLength(st, i, 4);
        else
          b->setType(st, i, SQL_DOUBLE + 1), b->setLength(st, i, 8);
        break;
      case DbType::Boolean: b->setType(st, i, SQL_BOOLEAN + 1); b->setLength(st, i, 1); break;
      case DbType::Date: b->setType(st, i, SQL_TYPE_DATE + 1); b->setLength(st, i, 4); break;
      case DbType::Time: b->setType(st, i, SQL_TYPE_TIME + 1); b->setLength(st, i, 4); break;
      case DbType::DateTime: b->setType(st, i, SQL_TIMESTAMP + 1); b->setLength(st, i, 8); break;
      case DbType::Null:
      case DbType::Text:
      case DbType::Blob:
        if (AsBlob(v)) {
          b->setType(st, i, SQL_BLOB + 1);
          b->setSubType(st, i, v.Type == DbType::Text ? 1 : 0);
          b->setLength(st, i, sizeof(ISC_QUAD));
        } else {
          b->setType(st, i, SQL_VARYING + 1);
          // Length counts the content without the two-byte prefix. It is at least 1 so that a null
          // or an empty string still describes a valid column.
          b->setLength(st, i, static_cast<unsigned>(std::max<std::size_t>(v.Bytes.size(), 1)));
          b->setCharSet(st, i, kCharsetUtf8);
        }
        break;
    }
  }

  // Writes one value at the offset the metadata assigned. A long text or a blob is first stored
  // through WriteBlob, so building the message can already talk to the server and must happen in
  // the transaction that runs the statement.
  void Fill(Session& s, ThrowStatusWrapper* st, unsigned i, const DbValue& v) {
    unsigned char* p = buf_.data() + meta_->getOffset(st, i);
    short* nullFlag = reinterpret_cast<short*>(buf_.data() + meta_->getNullOffset(st, i));
    *nullFlag = v.IsNull() ? -1 : 0;
    // For a null the flag alone counts; its value bytes stay zero from the assign in the
    // constructor.
    if (v.IsNull()) return;
    IUtil* util = Master()->getUtilInterface();
    const DbDateTime& w = v.When;
    switch (v.Type) {
      case DbType::Integer:
      case DbType::Decimal:
        if (v.IsWide())
          Varying(p, v.Bytes);
        else
          std::memcpy(p, &v.Int, 8);
        break;
      case DbType::Float:
        if (SinglePrecision(v.Float)) {
          const float f = static_cast<float>(v.Float);
          std::memcpy(p, &f, 4);
        } else {
          std::memcpy(p, &v.Float, 8);
        }
        break;
      case DbType::Boolean: *p = v.Int ? 1 : 0; break;
      case DbType::Date: {
        ISC_DATE d = util->encodeDate(static_cast<unsigned>(w.Year), static_cast<unsigned>(w.Month),
                                      static_cast<unsigned>(w.Day));
        std::memcpy(p, &d, sizeof d);
        break;
      }
      case DbType::Time: {
        // FirebirdHolds has already refused negative times, hours above 23 and finer fractions, so
        // the casts to unsigned and the division lose nothing: 123400000 ns gives 1234.
        ISC_TIME t = util->encodeTime(static_cast<unsigned>(w.Hour), static_cast<unsigned>(w.Minute),
                                      static_cast<unsigned>(w.Second),
                                      static_cast<unsigned>(w.Nanosecond / kNanosPerFraction));
        std::memcpy(p, &t, sizeof t);
        break;
      }
      case DbType::DateTime: {
        ISC_TIMESTAMP ts;
        ts.timestamp_date = util->encodeDate(static_cast<unsigned>(w.Year), static_cast<unsigned>(w.Month),
                                             static_cast<unsigned>(w.Day));
        ts.timestamp_time = util->encodeTime(static_cast<unsigned>(w.Hour), static_cast<unsigned>(w.Minute),
                                             static_cast<unsigned>(w.Second),
                                             static_cast<unsigned>(w.Nanosecond / kNanosPerFraction));
        std::memcpy(p, &ts, sizeof ts);
        break;
      }
      // Text and Blob end up here; Null has returned above.
      default:
        if (AsBlob(v)) {
          ISC_QUAD id = WriteBlob(s, st, v.Bytes);
          std::memcpy(p, &id, sizeof id);
        } else {
          Varying(p, v.Bytes);
        }
        break;
    }
  }

  // Writes the length prefix and the bytes. Text arrives here with at most 32000 bytes, as AsBlob
  // sends longer text elsewhere, so its length fits the 16-bit prefix.
  static void Varying(unsigned char* p, const std::string& bytes) {
    const std::uint16_t n = static_cast<std::uint16_t>(bytes.size());
    std::memcpy(p, &n, 2);
    std::memcpy(p + 2, bytes.data(), n);
  }

  IMessageMetadata* meta_ = nullptr;
  std::vector<unsigned char> buf_;
};

// One open result, either a cursor (rs_ set) or the single output row of an executed statement
// (single_). It owns statement, cursor and metadata, and gives them back in Release, which may
// come from Next, from the destructor or from the connection. Columns and the last decoded row are
// its own copies and remain readable after that.
class FbResult : public DbResult {
 public:
  FbResult(std::shared_ptr<Session> s, IStatement* stmt, IResultSet* rs, IMessageMetadata* meta,
           std::vector<unsigned char> singleRow)
      : s_(std::move(s)), stmt_(stmt), rs_(rs), meta_(meta), single_(std::move(singleRow)) {
    Call st;
    layout_ = LayoutOf(meta_, st.w());
    for (unsigned i = 0; i < layout_.size(); ++i) columns_.push_back(ColumnOf(meta_, st.w(), i, layout_[i]));
    buf_.assign(meta_->getMessageLength(st.w()), 0);
    row_.resize(layout_.size());
    // Registered last, once the layout and buffers are complete, so that the connection can
    // release it from here on.
    s_->active = this;
  }
  ~FbResult() override { Release(); }
  FbResult(const FbResult&) = delete;
  FbResult& operator=(const FbResult&) = delete;

  const std::vector<DbColumn>& Columns() const override { return columns_; }
  const DbValue& Value(std::size_t column) const override { return row_.at(column); }

  Result<bool> Next() override {
    // Release clears meta_, so it doubles as the open flag: after the end, an error or a Close of
    // the connection, Next just reports no more rows.
    if (!meta_) return false;
    Call st;
    try {
      bool have = false;
      if (rs_) {
        have = rs_->fetchNext(st.w(), buf_.data()) == IStatus::RESULT_OK;
      } else if (!singleDone_) {
        // An executed procedure: its one row of output came with the execution.
        singleDone_ = true;
        // A statement without output columns was given an empty row by Query, so its first Next
        // already returns false.
        have = !single_.empty();
        buf_ = single_;
      }
      if (!have) {
        // The cursor is given back as soon as the rows run out, without waiting for the caller to
        // drop the result.
        Release();
        return false;
      }
      for (std::size_t i = 0; i < layout_.size(); ++i) row_[i] = DecodeField(*s_, st.w(), layout_[i], buf_.data());
      return true;
    } catch (const FbException& e) {
      Status failed = ErrorOf(e);
      Release();
      return failed;
    }
  }

  // Gives the cursor back (the end of the rows, the result's end, the connection's close).
  void Release() {
    // Only its own entry is cleared. A result replaced by a newer query may be destroyed later and
    // must not unregister its successor. Every handle below is set to null once freed, so further
    // calls do nothing.
    if (s_ && s_->active == this) s_->active = nullptr;
    Call st;
    if (rs_) {
      try {
        // A successful close gives up the interface itself, so release is called only when it
        // throws. The cursor goes before the statement it was opened from.
        rs_->close(st.w());
      } catch (const FbException&) {
        rs_->release();  // a cursor of a lost connection: only the handle is left to free
      }
      rs_ = nullptr;
    }
    if (stmt_) {
      try {
        stmt_->free(st.w());
      } catch (const FbException&) {
        stmt_->release();
      }
      stmt_ = nullptr;
    }
    if (meta_) {
      meta_->release();
      meta_ = nullptr;
    }
  }

 private:
  std::shared_ptr<Session> s_;
  IStatement* stmt_;
  IResultSet* rs_;
  IMessageMetadata* meta_;
  std::vector<unsigned char> single_;
  bool singleDone_ = false;
  std::vector<FieldLayout> layout_;
  std::vector<DbColumn> columns_;
  std::vector<unsigned char> buf_;
  std::vector<DbValue> row_;
};

// Runs statements one after another on a single attachment, with one open result at a time. The
// state lives in the shared Session, so a result that outlives the connection finds its handles
// already released instead of pointing into a detached database.
class FbConnection : public DbConnection {
 public:
  FbConnection(IAttachment* att, FirebirdCommit commit) : s_(std::make_shared<Session>()) {
    s_->att = att;
    s_->commit = commit;
  }
  ~FbConnection() override {
    if (!s_->att) return;
    // Without a Close the work of the open transaction is given up, never half kept.
    EndResult();
    // The order is result, transaction, attachment. Failures are swallowed because a destructor
    // has nobody to report them to; the handle is then just released.
    Call st;
    try {
      if (s_->tra) s_->tra->rollback(st.w());
    } catch (const FbException&) {
      s_->tra->release();
    }
    s_->tra = nullptr;
    std::lock_guard<std::mutex> lock(s_->attMutex);
    try {
      s_->att->detach(st.w());
    } catch (const FbException&) {
      s_->att->release();
    }
    s_->att = nullptr;
  }
  FbConnection(const FbConnection&) = delete;
  FbConnection& operator=(const FbConnection&) = delete;

  // Returns the affected records, or for a select the number of rows. An error in the middle of
  // the fetch is returned instead of a partial count. The result is a local here, so its statement
  // is freed on return.
  Result<std::int64_t> Execute(std::string_view sql, const DbParams& params) override {
    auto r = Query(sql, params);
    if (!r) return r.status();
    std::int64_t rows = affected_;
    // A select run as a statement: its rows are read to the end and counted.
    if (!r.value()->Columns().empty() && isSelect_) {
      // Query leaves affected_ at -1 for a select, so counting has to start again from zero.
      rows = 0;
      for (;;) {
        auto more = r.value()->Next();
        if (!more) return more.status();
        if (!*more) break;
        ++rows;
      }
    }
    return rows;
  }

  Result<std::unique_ptr<DbResult>> Query(std::string_view sql, const DbParams& params) override {
    if (!s_->att) return Status::Error(-1, "Die Verbindung ist geschlossen");
    // All parameters are checked before the previous result is ended, so a refused value leaves
    // that result open and starts no transaction.
    for (std::size_t i = 0; i < params.size(); ++i)
      if (Status held = FirebirdHolds(params[i], i + 1); !held.ok()) return held;
    // From here on an earlier result of this connection is finished, even if the new statement
    // fails to prepare.
    EndResult();
    Call st;
    IStatement* stmt = nullptr;
    IMessageMetadata* out = nullptr;
    try {
      ITransaction* tra = s_->Transaction(st.w());
      // A string_view need not end in a zero byte, so the text is copied before its c_str goes to
      // prepare.
      const std::string text(sql);
      stmt = s_->att->prepare(st.w(), tra, static_cast<unsigned>(text.size()), text.c_str(), kDialect,
                              IStatement::PREPARE_PREFETCH_METADATA);
      InputMessage in(*s_, st.w(), params);
      const unsigned type = stmt->getType(st.w());
      out = stmt->getOutputMetadata(st.w());
      isSelect_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
      affected_ = -1;
      // Only selects get a cursor. Other statements run to completion here, and what output they
      // have comes back in one message.
      if (isSelect_) {
        IResultSet* rs = stmt->openCursor(st.w(), tra, in.meta(), in.data(), out, 0);
        return std::unique_ptr<DbResult>(new FbResult(s_, stmt, rs, out, {}));
      }
      std::vector<unsigned char> row(out->getMessageLength(st.w()), 0);
      stmt->execute(st.w(), tra, in.meta(), in.data(), out, row.empty() ? nullptr : row.data());
      affected_ = static_cast<std::int64_t>(stmt->getAffectedRecords(st.w()));
      // An empty row is the sign for FbResult that there is nothing to fetch, so a plain update or
      // DDL statement yields no rows.
      if (out->getCount(st.w()) == 0) row.clear();
      return std::unique_ptr<DbResult>(new FbResult(s_, stmt, nullptr, out, std::move(row)));
    } catch (const FbException& e) {
      Status failed = ErrorOf(e);
      // No result has taken over these handles when a library call above throws, so they are
      // released here.
      if (out) out->release();
      if (stmt) stmt->release();
      return failed;
    }
  }

  Status Commit() override { return EndTransaction(true); }
  Status Rollback() override { return EndTransaction(false); }

  // Meant to be called from another thread while a statement runs. The lock keeps the attachment
  // from being detached between the test and the call; the running statement then fails in its own
  // thread with an error Status.
  void Cancel() override {
    std::lock_guard<std::mutex> lock(s_->attMutex);
    if (!s_->att) return;
    Call st;
    try {
      s_->att->cancelOperation(st.w(), fb_cancel_raise);
    } catch (const FbException&) {
      // Nothing was running: there is nothing to break off.
    }
  }

  // Commits, unlike the destructor, which rolls back. A second call returns Ok, and the destructor
  // finds att null and does nothing.
  Status Close() override {
    if (!s_->att) return Status::Ok();
    Status result = EndTransaction(true);
    // Taken only after the commit, so Cancel can still reach the attachment while the commit is
    // running.
    std::lock_guard<std::mutex> lock(s_->attMutex);
    Call st;
    try {
      s_->att->detach(st.w());
    } catch (const FbException& e) {
      // The first failure is kept: an error of the commit says more about the data than a failed
      // detach after it.
      if (result.ok()) result = ErrorOf(e);
      s_->att->release();
    }
    s_->att = nullptr;
    return result;
  }

 private:
  void EndResult() {
    if (s_->active) s_->active->Release();
  }

  // Ends the open result first, because its cursor lives in this transaction, then commits or
  // rolls back. Without a transaction there is nothing to do and the answer is Ok.
  Status EndTransaction(bool commit) {
    EndResult();
    if (!s_->tra) return Status::Ok();
    Call st;
    Status result;
    try {
      if (commit)
        s_->tra->commit(st.w());
      else
        s_->tra->rollback(st.w());
    } catch (const FbException& e) {
      result = ErrorOf(e);
      s_->tra->release();
    }
    // Cleared after a failure as well, so a failed commit cannot be repeated; the next statement
    // starts a new transaction.
    s_->tra = nullptr;
    return result;
  }

  std::shared_ptr<Session> s_;
  // Both fields describe the latest Query and are read by Execute right after it; the next Query
  // overwrites them.
  bool isSelect_ = false;
  std::int64_t affected_ = -1;
};

// The client library ends the embedded engine when the process gets SIGTERM or SIGINT,
// under the running statement ("connection shutdown"). The program handles these signals
// itself: a halt lets the data operation end its row and close its connections, so the
// engine's own shutdown on a signal is refused; at the process's exit it shuts down.
int RefuseShutdownOnSignal(const int reason, const int mask, void*) {
  // A nonzero answer refuses the shutdown. Requests for another reason get 0 and go ahead.
  return mask == fb_shut_confirmation && reason == fb_shutrsn_signal ? 1 : 0;
}

void KeepEngineOnSignals() {
  // A local static is initialised once even when several threads attach together, so the callback
  // is registered a single time per process.
  static const bool done = [] {
    ISC_STATUS_ARRAY status{};
    // Without the callback the engine still works; only a signal would end it early.
    (void)fb_shutdown_callback(status, RefuseShutdownOnSignal, fb_shut_confirmation, nullptr);
    return true;
  }();
  (void)done;
}

// Shared by opening and creating, which differ in the provider call and two extra parameters. The
// library's exceptions end here as a Status; on success the attachment passes to the new
// FbConnection.
Result<std::unique_ptr<DbConnection>> Attach(const FirebirdLogin& login, bool create, const std::string& charset) {
  KeepEngineOnSignals();
  Call st;
  IXpbBuilder* dpb = nullptr;
  try {
    IUtil* util = Master()->getUtilInterface();
    dpb = util->getXpbBuilder(st.w(), IXpbBuilder::DPB, nullptr, 0);
    // Empty credentials are left out rather than sent as empty strings, so the client library
    // applies its own rules for a login without them.
    if (!login.User.empty()) dpb->insertString(st.w(), isc_dpb_user_name, login.User.c_str());
    if (!login.Password.empty()) dpb->insertString(st.w(), isc_dpb_password, login.Password.c_str());
    // With this the engine converts text to and from UTF-8 on the connection, which the UTF-8
    // parameters of InputMessage rely on. Columns with character set NONE are not converted, hence
    // TextValue.
    dpb->insertString(st.w(), isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(st.w(), isc_dpb_sql_dialect, kDialect);
    if (create) {
      // Page size and default character set are fixed when a database is created, so they are sent
      // only then.
      dpb->insertInt(st.w(), isc_dpb_page_size, 8192);
      dpb->insertString(st.w(), isc_dpb_set_db_charset, charset.c_str());
    }
    IProvider* provider = Master()->getDispatcher();
    IAttachment* att = nullptr;
    try {
      const unsigned len = dpb->getBufferLength(st.w());
      // The buffer belongs to the builder, so dpb may be disposed only after the attach call has
      // returned.
      const unsigned char* buf = dpb->getBuffer(st.w());
      att = create ? provider->createDatabase(st.w(), login.Database.c_str(), len, buf)
                   : provider->attachDatabase(st.w(), login.Database.c_str(), len, buf);
    } catch (...) {
      provider->release();
      throw;
    }
    provider->release();
    dpb->dispose();
    return std::unique_ptr<DbConnection>(new FbConnection(att, login.Commit));
  } catch (const FbException& e) {
    if (dpb) dpb->dispose();
    return ErrorOf(e);
  }
}

}  // namespace

// The character set stays empty because Attach reads it only when it creates a database.
Result<std::unique_ptr<DbConnection>> OpenFirebird(const FirebirdLogin& login) { return Attach(login, false, {}); }

Result<std::unique_ptr<DbConnection>> CreateFirebirdDatabase(const FirebirdLogin& login,
                                                            const std::string& defaultCharset) {
  return Attach(login, true, defaultCharset);
}

}  // namespace kv
