#include "foundation/ExpandedText.h"

#include "foundation/TextUtils.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool SameText(std::string_view a, std::string_view b, bool caseSensitive) {
  return caseSensitive ? a == b : AnsiSameText(a, b);
}

}  // namespace

ValueRef MakeValue(std::string text, std::string_view label, ValueSource source) {
  return std::make_shared<const ExpandedValue>(ExpandedValue{std::move(text), std::string(label), source});
}

ExpandedText::ExpandedText(std::string_view own) { AddText(own); }

void ExpandedText::AddText(std::string_view own) {
  if (own.empty()) return;
  if (!pieces_.empty() && !pieces_.back().value)
    pieces_.back().text.append(own);
  else
    pieces_.push_back({std::string(own), nullptr});
}

void ExpandedText::AddValue(ValueRef value) { pieces_.push_back({std::string(), std::move(value)}); }

ValueRef ExpandedText::AddValue(std::string value, std::string_view label, ValueSource source) {
  ValueRef v = MakeValue(std::move(value), label, source);
  AddValue(v);
  return v;
}

void ExpandedText::Add(const ExpandedText& more) {
  for (const Piece& p : more.pieces_) {
    if (p.value)
      AddValue(p.value);
    else
      AddText(p.text);
  }
}

bool ExpandedText::HasValues() const {
  for (const Piece& p : pieces_)
    if (p.value) return true;
  return false;
}

std::size_t ExpandedText::Size() const {
  std::size_t n = 0;
  for (const Piece& p : pieces_) n += p.value ? 1 : p.text.size();
  return n;
}

std::string ExpandedText::Open() const {
  if (pieces_.size() == 1 && !pieces_[0].value) return pieces_[0].text;
  std::string out;
  for (const Piece& p : pieces_) out += p.value ? p.value->text : p.text;
  return out;
}

bool ExpandedText::OpenWithin(std::size_t limit, std::string& out) const {
  out.clear();
  for (const Piece& p : pieces_) {
    const std::string& part = p.value ? p.value->text : p.text;
    if (out.size() + part.size() > limit) return false;
    out += part;
  }
  return true;
}

void ExpandedText::OpenValue(const ValueRef& value) {
  std::vector<Piece> pieces;
  pieces.swap(pieces_);
  for (Piece& p : pieces) {
    if (p.value == value)
      AddText(value->text);
    else if (p.value)
      AddValue(std::move(p.value));
    else
      AddText(p.text);
  }
}

ExpandedText::Place ExpandedText::Normal(Place p) const {
  while (p.piece < pieces_.size() && !pieces_[p.piece].value && p.at >= pieces_[p.piece].text.size()) {
    p.at -= pieces_[p.piece].text.size();
    ++p.piece;
  }
  if (p.piece >= pieces_.size()) return End();
  return p;
}

ExpandedText::Place ExpandedText::Find(std::string_view s, Place from, bool caseSensitive) const {
  if (s.empty()) return End();
  for (Place p = Normal(from); p.piece < pieces_.size(); p = {p.piece + 1, 0}) {
    const Piece& piece = pieces_[p.piece];
    if (piece.value) continue;
    const std::size_t at = FindTextFrom(s, piece.text, caseSensitive, p.at);
    if (at != std::string::npos) return {p.piece, at};
  }
  return End();
}

ExpandedText::Place ExpandedText::FindLast(std::string_view s, bool caseSensitive) const {
  Place last = End();
  for (Place p = Find(s, Begin(), caseSensitive); p != End(); p = Find(s, Advance(p, s.size()), caseSensitive))
    last = p;
  return last;
}

ExpandedText::Place ExpandedText::Back() const {
  if (pieces_.empty() || pieces_.back().value) return End();
  return {pieces_.size() - 1, pieces_.back().text.size()};
}

ExpandedText::Span ExpandedText::FindPieces(const ExpandedText& what, bool caseSensitive) const {
  const std::vector<Piece>& w = what.pieces_;
  if (w.empty()) return {End(), End()};
  if (w.size() == 1 && !w[0].value) {
    const Place at = Find(w[0].text, Begin(), caseSensitive);
    return {at, at == End() ? End() : Advance(at, w[0].text.size())};
  }
  // Where the match that begins at piece i ends.
  const auto endFrom = [&](std::size_t i) -> Place {
    const Piece& last = w.back();
    return last.value ? Normal({i + w.size(), 0}) : Normal({i + w.size() - 1, last.text.size()});
  };
  // Pieces between the first and the last match whole; the first (the job's text) ends
  // its piece, the last begins its piece.
  const auto matchesFrom = [&](std::size_t at) {
    for (std::size_t k = 1; k < w.size(); ++k) {
      if (at + k >= pieces_.size()) return false;
      const Piece& mine = pieces_[at + k];
      if (w[k].value || mine.value) {
        if (w[k].value != mine.value) return false;
        continue;
      }
      const bool last = k + 1 == w.size();
      if (last ? !(mine.text.size() >= w[k].text.size() &&
                   SameText(std::string_view(mine.text).substr(0, w[k].text.size()), w[k].text, caseSensitive))
               : !SameText(mine.text, w[k].text, caseSensitive))
        return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& mine = pieces_[i];
    if (w[0].value) {
      if (mine.value == w[0].value && matchesFrom(i)) return {{i, 0}, endFrom(i)};
      continue;
    }
    if (mine.value || mine.text.size() < w[0].text.size()) continue;
    const std::size_t at = mine.text.size() - w[0].text.size();
    if (SameText(std::string_view(mine.text).substr(at), w[0].text, caseSensitive) && matchesFrom(i))
      return {{i, at}, endFrom(i)};
  }
  return {End(), End()};
}

ExpandedText ExpandedText::Slice(Place from, Place to) const {
  ExpandedText out;
  from = Normal(from);
  to = Normal(to);
  for (std::size_t i = from.piece; i < pieces_.size() && i <= to.piece; ++i) {
    const Piece& p = pieces_[i];
    if (p.value) {
      if (i < to.piece) out.AddValue(p.value);
      continue;
    }
    const std::size_t a = i == from.piece ? from.at : 0;
    const std::size_t b = i == to.piece ? to.at : p.text.size();
    if (b > a) out.AddText(std::string_view(p.text).substr(a, b - a));
  }
  return out;
}

bool ReplaceEachWithin(const ExpandedText& text, std::string_view search, const ExpandedText& with,
                       bool caseSensitive, std::size_t limit, ExpandedText& out) {
  out = ExpandedText();
  const std::size_t withSize = with.Size();
  std::size_t size = 0;
  for (const ExpandedText::Piece& p : text.Pieces()) {
    if (p.value) {
      if (++size > limit) return false;
      out.AddValue(p.value);
      continue;
    }
    std::size_t from = 0;
    if (!search.empty()) {
      for (std::size_t at; (at = FindTextFrom(search, p.text, caseSensitive, from)) != std::string::npos;
           from = at + search.size()) {
        size += at - from + withSize;
        if (size > limit) return false;
        out.AddText(std::string_view(p.text).substr(from, at - from));
        out.Add(with);
      }
    }
    size += p.text.size() - from;
    if (size > limit) return false;
    out.AddText(std::string_view(p.text).substr(from));
  }
  return true;
}

}  // namespace kv
