/*
 * Packs the cells of a row into one string and unpacks them again on request. Encode writes a type
 * byte, then the fixed part, then for some types a length and bytes; FixedSize, CellEnd and Decode
 * must follow exactly that layout. No cell offsets are stored, so reaching a cell means walking
 * over those before it.
 */
#include "tasks/data/ImportRow.h"

#include <cstring>
#include <stdexcept>

namespace kv {

namespace {

// Cells whose bytes follow their fixed part: texts and bytes, and numbers, whose digits
// follow when they do not fit 64 bits (none otherwise).
bool HasBytes(DbType t) {
  // Numbers carry a length byte even without digits: a plain Integer cell takes 1 + 8 + 1 = 10
  // bytes.
  return t == DbType::Text || t == DbType::Blob || t == DbType::Integer || t == DbType::Decimal;
}

// The encoding of one cell, appended to out.
void Encode(const DbValue& v, std::string& out) {
  out.push_back(static_cast<char>(v.Type));
  // Copies the value as it lies in memory, so the encoding depends on the platform's byte order
  // and type sizes.
  auto raw = [&out](const auto& x) { out.append(reinterpret_cast<const char*>(&x), sizeof x); };
  switch (v.Type) {
    case DbType::Null: break;
    case DbType::Integer:
    case DbType::Boolean: raw(v.Int); break;
    case DbType::Decimal:
      raw(v.Int);
      raw(v.Scale);
      break;
    case DbType::Float: raw(v.Float); break;
    case DbType::Date:
    case DbType::Time:
    case DbType::DateTime: raw(v.When); break;
    case DbType::Text:
    case DbType::Blob: break;
  }
  if (!HasBytes(v.Type)) return;
  // The length in 7-bit groups, low first: one byte up to 127.
  for (std::size_t n = v.Bytes.size();; n >>= 7) {
    // The high bit says that another group follows. A length of 300 becomes 0xAC (44 plus the
    // mark) and then 0x02; a length of 0 still writes one byte.
    out.push_back(static_cast<char>((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
    if (n <= 0x7F) break;
  }
  out += v.Bytes;
}

// Has to agree with what Encode writes for each type; a wrong size would shift every later cell of
// the row.
std::size_t FixedSize(DbType t) {
  switch (t) {
    case DbType::Integer:
    case DbType::Boolean: return sizeof(std::int64_t);
    case DbType::Decimal: return sizeof(std::int64_t) + sizeof(int);
    case DbType::Float: return sizeof(double);
    case DbType::Date:
    case DbType::Time:
    case DbType::DateTime: return sizeof(DbDateTime);
    default: return 0;
  }
}

// The length of a text cell behind its type byte; p moves past it.
std::size_t ReadLength(const char*& p) {
  std::size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*p++);
    // Puts the groups back together: 0xAC, 0x02 gives 44 + (2 << 7) = 300.
    length |= static_cast<std::size_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return length;
  }
}

}  // namespace

ImportRow::ImportRow(const std::vector<DbValue>& values) {
  for (const DbValue& v : values) Append(v);
}

std::size_t ImportRow::CellEnd(std::size_t at) const {
  const auto type = static_cast<DbType>(data_[at]);
  if (!HasBytes(type)) return at + 1 + FixedSize(type);
  const char* p = data_.data() + at + 1 + FixedSize(type);
  const std::size_t length = ReadLength(p);
  return static_cast<std::size_t>(p - data_.data()) + length;
}

std::size_t ImportRow::Offset(std::size_t cell) const {
  std::size_t at = 0;
  // The cost grows with the cell's index; to read a whole row, Values does it in a single pass.
  for (std::size_t i = 0; i < cell; ++i) at = CellEnd(at);
  return at;
}

DbValue ImportRow::Decode(std::size_t at) const {
  DbValue v;
  v.Type = static_cast<DbType>(data_[at]);
  const char* p = data_.data() + at + 1;
  switch (v.Type) {
    case DbType::Null: break;
    case DbType::Integer:
    // The type byte and texts of varying length leave numbers at odd addresses, hence memcpy
    // instead of a cast pointer.
    case DbType::Boolean: std::memcpy(&v.Int, p, sizeof v.Int); break;
    case DbType::Decimal:
      std::memcpy(&v.Int, p, sizeof v.Int);
      std::memcpy(&v.Scale, p + sizeof v.Int, sizeof v.Scale);
      break;
    case DbType::Float: std::memcpy(&v.Float, p, sizeof v.Float); break;
    case DbType::Date:
    case DbType::Time:
    case DbType::DateTime: std::memcpy(&v.When, p, sizeof v.When); break;
    case DbType::Text:
    case DbType::Blob: break;
  }
  if (HasBytes(v.Type)) {
    p += FixedSize(v.Type);
    const std::size_t length = ReadLength(p);
    v.Bytes.assign(p, length);
  }
  return v;
}

// The index is not checked here and must be below size(); at() does the check.
DbValue ImportRow::operator[](std::size_t cell) const { return Decode(Offset(cell)); }

DbValue ImportRow::at(std::size_t cell) const {
  if (cell >= count_) throw std::out_of_range("ImportRow::at");
  return (*this)[cell];
}

std::vector<DbValue> ImportRow::Values() const {
  std::vector<DbValue> out;
  out.reserve(count_);
  for (std::size_t i = 0, at = 0; i < count_; ++i, at = CellEnd(at)) out.push_back(Decode(at));
  return out;
}

void ImportRow::Set(std::size_t cell, const DbValue& value) {
  if (cell >= count_) throw std::out_of_range("ImportRow::Set");
  const std::size_t at = Offset(cell);
  std::string encoded;
  Encode(value, encoded);
  // The new encoding may be longer or shorter; the cells behind it move along, and with no stored
  // offsets nothing else needs updating.
  data_.replace(at, CellEnd(at) - at, encoded);
}

void ImportRow::Append(const DbValue& value) {
  Encode(value, data_);
  ++count_;
}

}  // namespace kv
