/*
 * Lays out the visible widgets of one form row from left to right with their label room. The size
 * hints and setGeometry both start from a fresh Measure, so a changed caption or visibility counts
 * at the next pass without stored sizes. A width of 0 in a cell marks it as stretching, and
 * setGeometry divides the space left by the others among such cells.
 */
#include "app/FormRowLayout.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

#include "controls/BoundLabel.h"
#include "controls/LabelledEditor.h"

namespace kv {

namespace {

constexpr int kNumberWidth = 110;  // spin editors: room for seven digits and the arrows
constexpr int kMinStretchWidth = 160;

bool IsLeft(TxLabelPos p) {
  return p == TxLabelPos::lpLeftCenter || p == TxLabelPos::lpLeftTop || p == TxLabelPos::lpLeftBottom;
}
bool IsRight(TxLabelPos p) {
  return p == TxLabelPos::lpRightCenter || p == TxLabelPos::lpRightTop || p == TxLabelPos::lpRightBottom;
}

}  // namespace

struct FormRowLayout::Cell {
  QWidget* widget = nullptr;
  LabelledEditor* editor = nullptr;
  int before = 0;  // room for a left label
  int after = 0;   // room for a right label
  int width = 0;   // natural width; 0 when the cell stretches
  int height = 0;
};

FormRowLayout::FormRowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

// A QLayout owns its items but not their widgets, so only the items are deleted here.
FormRowLayout::~FormRowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FormRowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FormRowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FormRowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<FormRowLayout::Cell> FormRowLayout::Measure() const {
  QList<Cell> cells;
  for (QLayoutItem* item : items_) {
    QWidget* w = item->widget();
    // Hidden widgets make their item empty and are left out, so they take neither width nor gap,
    // and the next visible one counts as first.
    if (!w || item->isEmpty()) continue;
    Cell c;
    c.widget = w;
    c.editor = dynamic_cast<LabelledEditor*>(w);
    // Equal minimum and maximum heights mean a fixed height, which takes precedence over the size
    // hint.
    const bool fixed = w->minimumHeight() > 0 && w->minimumHeight() == w->maximumHeight();
    c.height = fixed ? w->maximumHeight() : std::max(w->sizeHint().height(), w->minimumSizeHint().height());
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w))
      c.width = w->sizeHint().width();
    else if (qobject_cast<QDateTimeEdit*>(w)) c.width = std::max(w->sizeHint().width(), kNumberWidth);
    else if (qobject_cast<QAbstractSpinBox*>(w)) c.width = std::max(w->sizeHint().width(), kNumberWidth);
    if (c.editor && c.editor->Label1() && !c.editor->LabelCaption().isEmpty()) {
      const TBoundLabel2* label = c.editor->Label1();
      const LabelMargins& m = label->Margins();
      const int lw = label->sizeHint().width();
      if (IsLeft(c.editor->LabelPosition())) c.before = lw + m.Left;
      else if (IsRight(c.editor->LabelPosition())) c.after = lw + m.Right;
    }
    cells.append(c);
  }
  return cells;
}

// Only the first cell gets indent and lead. With indent 10 and lead 80, a label needing 60 gives
// 90, one needing 95 gives 105, and no left label gives just 10.
int FormRowLayout::Before(int i, const Cell& c) const {
  if (i > 0) return c.before;
  return indent_ + (c.before > 0 ? std::max(lead_, c.before) : 0);
}

int FormRowLayout::FirstLabelRoom() const {
  const QList<Cell> cells = Measure();
  return cells.isEmpty() ? 0 : cells.front().before;
}

QSize FormRowLayout::sizeHint() const {
  const QList<Cell> cells = Measure();
  int w = 0, h = 0;
  for (int i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    // A stretching cell asks for 320 here but only 160 in minimumSize, so it can shrink before the
    // row becomes too wide.
    w += Before(i, c) + (c.width ? c.width : kMinStretchWidth * 2) + c.after;
    if (i > 0) w += kGap;
    h = std::max(h, c.height);
  }
  return {w, h};
}

QSize FormRowLayout::minimumSize() const {
  const QList<Cell> cells = Measure();
  int w = 0, h = 0;
  for (int i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    w += Before(i, c) + (c.width ? c.width : kMinStretchWidth) + c.after;
    if (i > 0) w += kGap;
    h = std::max(h, c.height);
  }
  return {w, h};
}

void FormRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QList<Cell> cells = Measure();
  int fixed = 0, stretching = 0;
  for (int i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    fixed += Before(i, c) + c.width + c.after + (i > 0 ? kGap : 0);
    if (!c.width) ++stretching;
  }
  // With 600 pixels, a 100 wide check box and two unlabelled text editors, fixed is 100 + 2 * 14 =
  // 128 and each editor gets 236. Below 160 the share stops shrinking and the row runs past the
  // rectangle.
  const int share = stretching ? std::max(kMinStretchWidth, (rect.width() - fixed) / stretching) : 0;
  int x = rect.left();
  for (int i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    if (i > 0) x += kGap;
    x += Before(i, c);
    const int width = c.width ? c.width : share;
    // Centres each cell vertically, so controls of different heights share a middle line.
    const int top = rect.top() + (rect.height() - c.height) / 2;
    if (c.editor) c.editor->SetBounds(x, top, width, c.height);
    else c.widget->setGeometry(x, top, width, c.height);
    x += width + c.after;
  }
}

}  // namespace kv
