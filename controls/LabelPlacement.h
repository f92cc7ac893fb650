#pragma once
// Where a caption label stands around its editor: the twelve places and the placement
// arithmetic. Pure functions over rectangles and ints, so they are testable without a
// display. All sums are checked signed 32-bit operations (IntOverflowError).
#include <cstdint>
#include <optional>
#include <string_view>

#include "controls/ControlErrors.h"

namespace kv {

// The ordinal values are what layouts and settings store.
enum class TxLabelPos : std::uint8_t {
  lpLeftCenter = 0,
  lpLeftTop = 1,
  lpLeftBottom = 2,
  lpTopLeft = 3,
  lpTopCenter = 4,
  lpTopRight = 5,
  lpBottomLeft = 6,
  lpBottomCenter = 7,
  lpBottomRight = 8,
  lpRightTop = 9,
  lpRightCenter = 10,
  lpRightBottom = 11,
};
constexpr int kLabelPosCount = 12;

// The name a layout stores ("lpLeftCenter" ...); "" for a value outside the twelve.
std::string_view LabelPosName(TxLabelPos pos);
// The place of a stored name (exact spelling); nullopt for an unknown name.
std::optional<TxLabelPos> LabelPosFromName(std::string_view name);
// The place of an ordinal value; RangeError outside 0 to 11.
TxLabelPos LabelPosFromInt(int value);
// True for one of the twelve (a cast can produce any byte).
bool IsValidLabelPos(TxLabelPos pos);

// The label's distance to its editor, one per side; 3 on a new label.
struct LabelMargins {
  int Left = 3;
  int Top = 3;
  int Right = 3;
  int Bottom = 3;
  bool operator==(const LabelMargins&) const = default;
};

struct LabelRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const LabelRect&) const = default;
};

struct LabelPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const LabelPoint&) const = default;
};

// v read as an unsigned 32-bit number and shifted right by one (0 to 2^31 - 1).
int HalfOf(int v);
// Checked signed 32-bit arithmetic; IntOverflowError on overflow.
int CheckedAdd(int a, int b);
int CheckedSub(int a, int b);

// The label's top-left corner for an editor rectangle, the label's size and margins.
// Each place uses only the margin of its own side; sizes are halved before centring
// (T + half(H) - half(h)), left to right as written. No clamping: a place beyond the
// parent's edge gets a negative coordinate. RangeError for an invalid position.
LabelPoint PlaceLabel(TxLabelPos pos, const LabelRect& editor, int labelWidth, int labelHeight,
                      const LabelMargins& margins);

}  // namespace kv
