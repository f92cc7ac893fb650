/*
 * Converts label places between enum, stored name and number, and computes the label's corner for
 * a place. PlaceLabel combines one column and one row formula per place, all built on the checked
 * add and subtract, so a result that doesn't fit an int raises an error instead of wrapping.
 */
#include "controls/LabelPlacement.h"

#include <array>
#include <cstdint>

namespace kv {
namespace {

// Indexed by the ordinal of TxLabelPos, so the order here must match the enum for both directions
// of the lookup.
constexpr std::array<std::string_view, kLabelPosCount> kNames{
    "lpLeftCenter", "lpLeftTop",      "lpLeftBottom",  "lpTopLeft",  "lpTopCenter",   "lpTopRight",
    "lpBottomLeft", "lpBottomCenter", "lpBottomRight", "lpRightTop", "lpRightCenter", "lpRightBottom"};

}  // namespace

// The enum's underlying type is unsigned, so only the upper end needs a test.
bool IsValidLabelPos(TxLabelPos pos) { return static_cast<int>(pos) < kLabelPosCount; }

std::string_view LabelPosName(TxLabelPos pos) {
  return IsValidLabelPos(pos) ? kNames[static_cast<std::size_t>(pos)] : std::string_view{};
}

std::optional<TxLabelPos> LabelPosFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<TxLabelPos>(i);
  }
  return std::nullopt;
}

TxLabelPos LabelPosFromInt(int value) {
  // Must come before the cast: narrowed to the enum's eight bits, 256 would become 0 and pass as
  // lpLeftCenter.
  if (value < 0 || value >= kLabelPosCount) throw RangeError();
  return static_cast<TxLabelPos>(value);
}

// HalfOf(7) is 3, but HalfOf(-1) is 2147483647, where a signed division would give 0.
int HalfOf(int v) { return static_cast<int>(static_cast<std::uint32_t>(v) >> 1U); }

int CheckedAdd(int a, int b) {
  int r = 0;
  // Plain signed overflow is undefined in C++, so it can't be detected after the fact; the builtin
  // reports it and r is returned only when exact.
  if (__builtin_add_overflow(a, b, &r)) throw IntOverflowError();
  return r;
}

int CheckedSub(int a, int b) {
  int r = 0;
  if (__builtin_sub_overflow(a, b, &r)) throw IntOverflowError();
  return r;
}

// For an editor at 100, 50 sized 80 by 21, a 40 by 15 label and margins of 3, lpLeftCenter gives X
// = 100 - 40 - 3 = 57 and Y = 50 + 10 - 7 = 53.
LabelPoint PlaceLabel(TxLabelPos pos, const LabelRect& e, int w, int h, const LabelMargins& m) {
  const int L = e.Left, T = e.Top, W = e.Width, H = e.Height;
  // The three columns and rows a place can take, each evaluated only when used so that
  // an overflow is raised only by the arithmetic the place really does.
  auto leftOf = [&] { return CheckedSub(CheckedSub(L, w), m.Left); };
  auto rightOf = [&] { return CheckedAdd(CheckedAdd(L, W), m.Right); };
  // Halving each size separately matters for odd ones: widths 80 and 41 give an offset of 40 - 20
  // = 20, while half the difference would be 19.
  auto hCentre = [&] { return CheckedSub(CheckedAdd(L, HalfOf(W)), HalfOf(w)); };
  auto rightEdges = [&] { return CheckedSub(CheckedAdd(L, W), w); };
  auto above = [&] { return CheckedSub(CheckedSub(T, h), m.Top); };
  auto below = [&] { return CheckedAdd(CheckedAdd(T, H), m.Bottom); };
  auto vCentre = [&] { return CheckedSub(CheckedAdd(T, HalfOf(H)), HalfOf(h)); };
  auto bottomEdges = [&] { return CheckedSub(CheckedAdd(T, H), h); };

  switch (pos) {
    case TxLabelPos::lpLeftCenter: return {leftOf(), vCentre()};
    case TxLabelPos::lpLeftTop: return {leftOf(), T};
    case TxLabelPos::lpLeftBottom: return {leftOf(), bottomEdges()};
    case TxLabelPos::lpTopLeft: return {L, above()};
    case TxLabelPos::lpTopCenter: return {hCentre(), above()};
    case TxLabelPos::lpTopRight: return {rightEdges(), above()};
    case TxLabelPos::lpBottomLeft: return {L, below()};
    case TxLabelPos::lpBottomCenter: return {hCentre(), below()};
    case TxLabelPos::lpBottomRight: return {rightEdges(), below()};
    case TxLabelPos::lpRightTop: return {rightOf(), T};
    case TxLabelPos::lpRightCenter: return {rightOf(), vCentre()};
    case TxLabelPos::lpRightBottom: return {rightOf(), bottomEdges()};
  }
  // Reached only by a value cast from outside the twelve, since each named place returns above.
  throw RangeError();
}

}  // namespace kv
