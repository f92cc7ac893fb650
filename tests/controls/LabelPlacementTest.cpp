/*
 * Checks the arithmetic that puts a label beside an editor, with plain numbers and no widgets.
 * PlaceLabel takes a place, the editor's rectangle, the label's width and height and the margins,
 * and returns the label's top-left corner. The first tests pin down ordinary placement and the
 * rounding of centred places, the later ones the ends of the int range, where PlaceLabel must
 * throw instead of wrapping. The last test covers the conversions between places, integers and
 * names.
 */
#include <gtest/gtest.h>

#include <climits>

#include "controls/LabelPlacement.h"

using namespace kv;

namespace {

using P = TxLabelPos;

// Distinct margins show that each place uses only the margin of its own side.
const LabelMargins kMargins{/*Left*/ 1, /*Top*/ 2, /*Right*/ 4, /*Bottom*/ 8};

struct PlaceCase {
  P pos;
  LabelPoint expected;
};

}  // namespace

TEST(LabelPlacement, AllTwelvePlaces) {
  // Editor at (100, 50), 80 x 21; label 30 x 12.
  const LabelRect editor{100, 50, 80, 21};
  // The first row uses left margin 1 only: X = 100 - 30 - 1 = 69 and Y = 50 + 10 - 6 = 54. A row
  // that took the margin of a wrong side would be off by a visible amount, as 1, 2, 4 and 8 all
  // differ.
  const PlaceCase cases[] = {
      {P::lpLeftCenter, {100 - 30 - 1, 50 + 10 - 6}},
      {P::lpLeftTop, {69, 50}},
      {P::lpLeftBottom, {69, 50 + 21 - 12}},
      {P::lpTopLeft, {100, 50 - 12 - 2}},
      {P::lpTopCenter, {100 + 40 - 15, 36}},
      {P::lpTopRight, {100 + 80 - 30, 36}},
      {P::lpBottomLeft, {100, 50 + 21 + 8}},
      {P::lpBottomCenter, {125, 79}},
      {P::lpBottomRight, {150, 79}},
      {P::lpRightTop, {100 + 80 + 4, 50}},
      {P::lpRightCenter, {184, 54}},
      {P::lpRightBottom, {184, 59}},
  };
  // Fails when a place is added to the enum's count without a row here.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kLabelPosCount));
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceLabel(c.pos, editor, 30, 12, kMargins), c.expected) << LabelPosName(c.pos);
  }
}

TEST(LabelPlacement, CentringHalvesEachSizeFirst) {
  // H = 20, h = 13: T + 10 - 6 = T + 4 (not T + 3 from (H - h) / 2).
  EXPECT_EQ(PlaceLabel(P::lpLeftCenter, {0, 100, 50, 20}, 10, 13, {}).Y, 104);
  // Odd editor, even label (H = 21, h = 12): T + 10 - 6 on both sides.
  EXPECT_EQ(PlaceLabel(P::lpLeftCenter, {0, 100, 50, 21}, 10, 12, {}).Y, 104);
  EXPECT_EQ(PlaceLabel(P::lpRightCenter, {0, 100, 50, 21}, 10, 12, {}).Y, 104);
  // The same for widths: W = 21, w = 12 gives L + 10 - 6.
  EXPECT_EQ(PlaceLabel(P::lpTopCenter, {100, 0, 21, 20}, 12, 5, {}).X, 104);
}

TEST(LabelPlacement, ExamplePlacesAndNoClamping) {
  // Editor at (5, 20), label 37 x 13, margins 3.
  EXPECT_EQ(PlaceLabel(P::lpTopLeft, {5, 20, 100, 21}, 37, 13, {}), (LabelPoint{5, 4}));
  // Empty braces for the margins mean the default of 3 on each side: X = 5 - 37 - 3 = -35, Y = 20
  // + 10 - 6 = 24.
  EXPECT_EQ(PlaceLabel(P::lpLeftCenter, {5, 20, 100, 21}, 37, 13, {}), (LabelPoint{-35, 24}));
  // Near the top edge the label simply gets a negative top.
  EXPECT_EQ(PlaceLabel(P::lpTopLeft, {0, 0, 10, 10}, 5, 13, {}).Y, -16);
}

TEST(LabelPlacement, ZeroMarginTouchesTheEditor) {
  // The zeros must be spelled out, since empty braces would give margins of 3.
  const LabelMargins none{0, 0, 0, 0};
  const LabelPoint p = PlaceLabel(P::lpLeftTop, {40, 7, 60, 21}, 25, 13, none);
  EXPECT_EQ(p.X + 25, 40);
  EXPECT_EQ(PlaceLabel(P::lpTopLeft, {40, 30, 60, 21}, 25, 13, none).Y + 13, 30);
}

TEST(LabelPlacement, HalfReadsTheSizeAsUnsigned) {
  EXPECT_EQ(HalfOf(21), 10);
  EXPECT_EQ(HalfOf(0), 0);
  // Read as unsigned, -1 is 2^32 - 1, and half of that, rounded down, is 2^31 - 1.
  EXPECT_EQ(HalfOf(-1), INT_MAX);
  EXPECT_EQ(HalfOf(INT_MIN), 1 << 30);
  // A negative height centres far below: T + 2^31 - 1 - half(h).
  EXPECT_EQ(PlaceLabel(P::lpLeftCenter, {0, 0, 0, -1}, 0, 0, {}).Y, INT_MAX);
}

TEST(LabelPlacement, OverflowRaises) {
  struct Case {
    const char* what;
    P pos;
    LabelRect editor;
    int w, h;
    LabelMargins m;
  };
  // Each row leaves the int range by a sum that is easy to follow. The first needs INT_MAX - 10 +
  // 11 = INT_MAX + 1, the third INT_MIN + 5 - 6 = INT_MIN - 1. In the row with height -1 the half
  // is INT_MAX, so a top of 1 is already too much.
  const Case cases[] = {
      {"right of an editor at the right end", P::lpRightTop, {INT_MAX - 10, 0, 11, 0}, 0, 0, {0, 0, 0, 0}},
      {"right margin pushes past the end", P::lpRightCenter, {INT_MAX - 10, 0, 5, 0}, 0, 0, {0, 0, 10, 0}},
      {"left of an editor at the left end", P::lpLeftTop, {INT_MIN + 5, 0, 0, 0}, 6, 0, {0, 0, 0, 0}},
      {"huge left margin", P::lpLeftBottom, {-40, 0, 0, 0}, 0, 0, {INT_MAX, 0, 0, 0}},
      {"above the top end", P::lpTopLeft, {0, INT_MIN, 0, 0}, 0, 1, {0, 0, 0, 0}},
      {"below the bottom end", P::lpBottomCenter, {0, INT_MAX, 0, 1}, 0, 0, {0, 0, 0, 0}},
      {"centre of a negative height", P::lpLeftCenter, {0, 1, 0, -1}, 0, 0, {0, 0, 0, 0}},
      {"right edges past the end", P::lpTopRight, {INT_MAX, 0, 1, 0}, 0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(PlaceLabel(c.pos, c.editor, c.w, c.h, c.m), IntOverflowError) << c.what;
  }
  // The same numbers one step inside the range place without error.
  EXPECT_EQ(PlaceLabel(P::lpRightTop, {INT_MAX - 10, 0, 10, 0}, 0, 0, {0, 0, 0, 0}).X, INT_MAX);
  EXPECT_EQ(PlaceLabel(P::lpLeftTop, {INT_MIN + 6, 0, 0, 0}, 6, 0, {0, 0, 0, 0}).X, INT_MIN);
}

TEST(LabelPlacement, ValuesAndNames) {
  for (int i = 0; i < kLabelPosCount; ++i) {
    const TxLabelPos pos = LabelPosFromInt(i);
    EXPECT_EQ(static_cast<int>(pos), i);
    // Number, place and name must lead back to the same place, so names have to be distinct.
    EXPECT_EQ(LabelPosFromName(LabelPosName(pos)), pos);
  }
  EXPECT_EQ(LabelPosName(P::lpLeftCenter), "lpLeftCenter");
  EXPECT_EQ(LabelPosName(P::lpRightBottom), "lpRightBottom");
  EXPECT_EQ(static_cast<int>(P::lpRightBottom), 11);
  EXPECT_EQ(sizeof(TxLabelPos), 1U);
  EXPECT_THROW(LabelPosFromInt(-1), RangeError);
  EXPECT_THROW(LabelPosFromInt(12), RangeError);
  EXPECT_FALSE(LabelPosFromName("lpleftcenter").has_value());
  // 12 is the first value after lpRightBottom; the cast builds a place that no enumerator names.
  EXPECT_FALSE(IsValidLabelPos(static_cast<TxLabelPos>(12)));
  EXPECT_THROW(PlaceLabel(static_cast<TxLabelPos>(12), {}, 0, 0, {}), RangeError);
}
