/*
 * Rows are serialised one after another into pending_, moved to the temporary file in chunks, and
 * rebuilt from it one at a time into row_. Row drives the reading: it flushes what is pending,
 * lets Seek move the cursor when the wanted row lies behind or far ahead, then calls ReadNext up
 * to that row. The cursor is current_ together with next_. PutValue and ReadNext share one byte
 * layout, so a change to one needs the same change in the other.
 */
#include "tasks/data/sql/RowSpool.h"
#include "platform/Status.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Folders.h"

namespace kv {

namespace {

constexpr std::int64_t kMarkEvery = 1024;
constexpr std::size_t kChunk = 1 << 20;

void PutInt(std::vector<char>& out, std::int64_t v) {
  const char* p = reinterpret_cast<const char*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

void PutBytes(std::vector<char>& out, const std::string& bytes) {
  PutInt(out, static_cast<std::int64_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// A value is one type byte and its payload, integers taking 8 bytes in the machine's own byte
// order: a null takes 1 byte, the Integer 5 takes 17 (type, number, digit length 0).
void PutValue(std::vector<char>& out, const DbValue& v) {
  out.push_back(static_cast<char>(v.Type));
  switch (v.Type) {
    case DbType::Null: break;
    case DbType::Boolean: PutInt(out, v.Int); break;
    case DbType::Integer:
    case DbType::Decimal:
      // A wide number's digits follow (none for one of 64 bits).
      PutInt(out, v.Int);
      if (v.Type == DbType::Decimal) PutInt(out, v.Scale);
      PutBytes(out, v.Bytes);
      break;
    case DbType::Float: {
      std::int64_t bits = 0;
      // The bits are copied, not converted to a number, so the double comes back exactly.
      std::memcpy(&bits, &v.Float, sizeof bits);
      PutInt(out, bits);
      break;
    }
    case DbType::Text:
    case DbType::Blob: PutBytes(out, v.Bytes); break;
    case DbType::Date:
    case DbType::Time:
    case DbType::DateTime:
      for (int part : {v.When.Year, v.When.Month, v.When.Day, v.When.Hour, v.When.Minute, v.When.Second,
                       v.When.Negative ? 1 : 0, v.When.Nanosecond})
        PutInt(out, part);
      break;
  }
}

Status SysError(const char* what) { return Status::FromErrno(errno, what); }

}  // namespace

Status RowSpool::Append(const std::vector<DbValue>& row) {
  if (!fd_) {
    std::string dir;
    if (Status st = UserPrivateTempDir(dir); !st.ok()) return st;
    fd_.Reset(::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd_) {
      // A file system without unnamed files: a named one, removed at once.
      std::string path = dir + "/spool-XXXXXX";
      fd_.Reset(::mkostemp(path.data(), O_CLOEXEC));
      if (!fd_) return SysError("Zwischendatei");
      ::unlink(path.c_str());
    }
  }
  // Taken before the row's bytes are added and counting the pending ones, this is the offset the
  // row will have once flushed. Rows 0, 1024 and 2048 get marks 0, 1 and 2.
  if (count_ % kMarkEvery == 0) marks_.push_back(size_ + pending_.size());
  PutInt(pending_, static_cast<std::int64_t>(row.size()));
  for (const DbValue& v : row) PutValue(pending_, v);
  ++count_;
  return pending_.size() >= kChunk ? Flush() : Status::Ok();
}

Status RowSpool::Flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::pwrite(fd_.Get(), pending_.data() + done, pending_.size() - done,
                               static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return SysError("Zwischendatei schreiben");
    done += static_cast<std::size_t>(n);
  }
  // Reached only when every byte is written. After an error size_ and pending_ are unchanged, so
  // another Flush writes the same bytes at the same offsets.
  size_ += pending_.size();
  pending_.clear();
  return Status::Ok();
}

void RowSpool::Clear() {
  fd_.Reset();
  count_ = 0;
  size_ = 0;
  pending_.clear();
  marks_.clear();
  // With -1 here Row cannot hand out the old row_, and the emptied buffer keeps offsets in a new
  // file from finding bytes of the old one.
  current_ = -1;
  next_ = 0;
  readBuffer_.clear();
  bufferStart_ = 0;
}

// Sets the cursor just before the nearest marked row at or below the wanted one, reading nothing:
// row 2500 uses mark 2, current_ becomes 2047 and ReadNext continues with row 2048. Row has
// checked the range before, so the mark exists.
Status RowSpool::Seek(std::int64_t row) {
  const std::size_t mark = static_cast<std::size_t>(row / kMarkEvery);
  current_ = static_cast<std::int64_t>(mark) * kMarkEvery - 1;
  next_ = marks_[mark];
  return Status::Ok();
}

Status RowSpool::ReadNext() {
  // Bytes from the cursor on, through a buffer of a chunk.
  auto take = [&](void* to, std::size_t n) -> Status {
    char* out = static_cast<char*>(to);
    while (n > 0) {
      // The file only grows until Clear, so buffered bytes stay valid; bytes flushed later lie
      // past the buffer's end and cause a new read.
      if (next_ < bufferStart_ || next_ >= bufferStart_ + readBuffer_.size()) {
        readBuffer_.resize(kChunk);
        const ssize_t got = ::pread(fd_.Get(), readBuffer_.data(), kChunk, static_cast<off_t>(next_));
        if (got <= 0) return got < 0 ? SysError("Zwischendatei lesen") : Status::Error(-1, "Zwischendatei zu kurz");
        readBuffer_.resize(static_cast<std::size_t>(got));
        bufferStart_ = next_;
      }
      const std::size_t at = static_cast<std::size_t>(next_ - bufferStart_);
      const std::size_t k = std::min(n, readBuffer_.size() - at);
      std::memcpy(out, readBuffer_.data() + at, k);
      out += k;
      n -= k;
      next_ += k;
    }
    return Status::Ok();
  };
  auto takeInt = [&](std::int64_t& v) { return take(&v, sizeof v); };
  auto takeBytes = [&](std::string& bytes) {
    std::int64_t n = 0;
    Status st = takeInt(n);
    if (!st.ok()) return st;
    bytes.resize(static_cast<std::size_t>(n));
    return take(bytes.data(), bytes.size());
  };
  std::int64_t columns = 0;
  if (Status st = takeInt(columns); !st.ok()) return st;
  row_.assign(static_cast<std::size_t>(columns), DbValue{});
  for (DbValue& v : row_) {
    char type = 0;
    if (Status st = take(&type, 1); !st.ok()) return st;
    v.Type = static_cast<DbType>(type);
    std::int64_t a = 0;
    Status st = Status::Ok();
    switch (v.Type) {
      case DbType::Null: break;
      case DbType::Boolean: st = takeInt(v.Int); break;
      case DbType::Integer:
      case DbType::Decimal:
        st = takeInt(v.Int);
        if (st.ok() && v.Type == DbType::Decimal) st = takeInt(a);
        v.Scale = static_cast<int>(a);
        if (st.ok()) st = takeBytes(v.Bytes);
        break;
      case DbType::Float:
        st = takeInt(a);
        std::memcpy(&v.Float, &a, sizeof a);
        break;
      case DbType::Text:
      case DbType::Blob: st = takeBytes(v.Bytes); break;
      case DbType::Date:
      case DbType::Time:
      case DbType::DateTime: {
        int negative = 0;
        for (int* part : {&v.When.Year, &v.When.Month, &v.When.Day, &v.When.Hour, &v.When.Minute, &v.When.Second,
                          &negative, &v.When.Nanosecond}) {
          if (st.ok()) st = takeInt(a);
          *part = static_cast<int>(a);
        }
        v.When.Negative = negative != 0;
        break;
      }
    }
    if (!st.ok()) return st;
  }
  ++current_;
  return Status::Ok();
}

// The pointer refers to row_, whose content is replaced when a call reads another row; asking for
// the same row again reads nothing. Up to 1024 rows ahead are read through in order, anything
// further or backwards goes by a mark.
Result<const std::vector<DbValue>*> RowSpool::Row(std::int64_t i) {
  if (i < 0 || i >= count_) return Status::Error(-1, "keine solche Zeile in der Zwischendatei");
  if (!pending_.empty())
    if (Status st = Flush(); !st.ok()) return st;
  if (i != current_) {
    if (i < current_ || i > current_ + kMarkEvery)
      if (Status st = Seek(i); !st.ok()) return st;
    while (current_ < i)
      if (Status st = ReadNext(); !st.ok()) return st;
  }
  return &row_;
}

}  // namespace kv
