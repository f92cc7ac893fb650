/*
 * Checks where a bound label places itself beside the rectangle of its owner, and what leaves it
 * where it is. SetPosition stores the side and AdjustToOwner computes the corner from that side,
 * the margins and the label's current size, so the tests fix the size and side before they place.
 */
#include <gtest/gtest.h>

#include <QPalette>
#include <QWidget>
#include <climits>

#include "controls/kvlbledt.h"

using namespace kv;

TEST(BoundLabel, NewLabelDefaults) {
  TBoundLabel2 label;
  EXPECT_EQ(label.Position(), TxLabelPos::lpLeftCenter);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 128));
  EXPECT_EQ(label.objectName(), "SubLabel");
  EXPECT_EQ(label.Caption(), "SubLabel");
  EXPECT_EQ(label.Margins(), (LabelMargins{3, 3, 3, 3}));
  EXPECT_EQ(label.Owner(), nullptr);
  EXPECT_EQ(label.parentWidget(), nullptr);
}

TEST(BoundLabel, AdjustToOwnerKeepsTheLabelSize) {
  TBoundLabel2 label;
  label.SetAutoSize(false);
  label.setGeometry(0, 0, 37, 13);
  label.SetPosition(TxLabelPos::lpTopLeft);  // no owner: only stored
  EXPECT_EQ(label.Position(), TxLabelPos::lpTopLeft);
  EXPECT_EQ(label.geometry(), QRect(0, 0, 37, 13));
  label.AdjustToOwner(5, 20, 100, 21);
  // Above the owner with left edges aligned: x stays 5, y is 20 - 13 - 3 (margin) = 4.
  EXPECT_EQ(label.geometry(), QRect(5, 4, 37, 13));
  label.SetPosition(TxLabelPos::lpLeftCenter);
  label.AdjustToOwner(5, 20, 100, 21);
  // Left of the owner: x = 5 - 37 - 3 = -35. The centres meet with halves rounded down: y = 20 +
  // 10 - 6 = 24.
  EXPECT_EQ(label.geometry(), QRect(-35, 24, 37, 13));
}

TEST(BoundLabel, WidthAndHeightKeepTheCorner) {
  TBoundLabel2 label;
  label.SetAutoSize(false);
  label.setGeometry(0, 0, 20, 10);
  label.SetPosition(TxLabelPos::lpRightCenter);
  label.AdjustToOwner(100, 100, 50, 30);
  const QPoint corner = label.pos();
  // A new size does not place the label again. It stays at (153, 110) until the next
  // AdjustToOwner.
  label.SetWidth(60);
  label.SetHeight(16);
  EXPECT_EQ(label.pos(), corner);
  EXPECT_EQ(label.size(), QSize(60, 16));
  // The next placement uses the new size: centred on 100 + 15 - 8.
  label.AdjustToOwner(100, 100, 50, 30);
  EXPECT_EQ(label.geometry(), QRect(153, 107, 60, 16));
}

TEST(BoundLabel, OverflowLeavesTheLabelInPlace) {
  TBoundLabel2 label;
  label.SetAutoSize(false);
  label.setGeometry(1, 2, 20, 10);
  label.SetPosition(TxLabelPos::lpRightTop);
  // The right edge, INT_MAX - 5 + 10, does not fit an int. The exception comes before the geometry
  // is touched.
  EXPECT_THROW(label.AdjustToOwner(INT_MAX - 5, 0, 10, 10), IntOverflowError);
  EXPECT_EQ(label.geometry(), QRect(1, 2, 20, 10));
  EXPECT_THROW(label.SetPosition(static_cast<TxLabelPos>(12)), RangeError);
  EXPECT_EQ(label.Position(), TxLabelPos::lpRightTop);
  // The property takes the plain number and checks the same range as the setter; 3 is lpTopLeft.
  EXPECT_THROW(label.setProperty("Position", 12), RangeError);
  label.setProperty("Position", 3);
  EXPECT_EQ(label.Position(), TxLabelPos::lpTopLeft);
}

TEST(BoundLabel, OwnerThatIsNoEditorOnlyStoresThePosition) {
  QWidget owner;
  owner.setGeometry(50, 50, 100, 20);
  TBoundLabel2 label(&owner);
  const QRect before = label.geometry();
  label.SetPosition(TxLabelPos::lpBottomRight);
  EXPECT_EQ(label.Position(), TxLabelPos::lpBottomRight);
  EXPECT_EQ(label.geometry(), before);
}

TEST(BoundLabel, CaptionSizesTheLabelWithoutMovingIt) {
  TBoundLabel2 label;
  label.move(7, 9);
  label.SetCaption(QStringLiteral("Quellordner"));
  const QSize longSize = label.size();
  // Automatic sizing is on without being asked for, so the shorter caption narrows the label.
  label.SetCaption(QStringLiteral("Q"));
  EXPECT_EQ(label.pos(), QPoint(7, 9));
  EXPECT_LT(label.width(), longSize.width());
  EXPECT_GT(label.height(), 0);
}
