/*
 * Arranges the visible widgets of a page in up to three columns and reports the height this takes.
 * Each pass starts by measuring the items afresh, so hidden widgets and changed captions count at
 * once. The measured label column and widest check box decide the column count, and the summed row
 * heights decide where one column ends and the next begins. Height queries and real placement run
 * through the same routine, so the height reported for a width matches what placement at that
 * width uses.
 */
#include "app/OptionPageLayout.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "controls/BoundLabel.h"
#include "controls/LabelledEditor.h"

namespace kv {

namespace {

constexpr int kRowSpacing = 5;
constexpr int kColumnGap = 28;
constexpr int kMaxColumns = 3;
constexpr int kCompactWidth = 150;  // spin, date and time editors

struct ItemInfo {
  QWidget* widget = nullptr;
  LabelledEditor* editor = nullptr;
  bool fullWidth = false;  // check boxes
  bool compact = false;
  int height = 0;
  int above = 0;  // room for a label above the editor
  int below = 0;
};

// An empty caption reserves no room; a true result also guarantees that Label1() can be
// dereferenced.
bool HasLabel(const LabelledEditor* e) { return e && e->Label1() && !e->LabelCaption().isEmpty(); }

bool IsLeftPlace(TxLabelPos p) {
  return p == TxLabelPos::lpLeftCenter || p == TxLabelPos::lpLeftTop || p == TxLabelPos::lpLeftBottom;
}
bool IsTopPlace(TxLabelPos p) {
  return p == TxLabelPos::lpTopLeft || p == TxLabelPos::lpTopCenter || p == TxLabelPos::lpTopRight;
}
bool IsBottomPlace(TxLabelPos p) {
  return p == TxLabelPos::lpBottomLeft || p == TxLabelPos::lpBottomCenter || p == TxLabelPos::lpBottomRight;
}

// A height fixed on the widget wins, because sizeHint() does not reflect it.
int WidgetHeight(const QWidget* w) {
  if (w->minimumHeight() > 0 && w->minimumHeight() == w->maximumHeight()) return w->maximumHeight();
  return std::max(w->sizeHint().height(), w->minimumSizeHint().height());
}

}  // namespace

struct OptionPageLayout::Metrics {
  std::vector<ItemInfo> items;
  int labelColumn = 0;  // width left of the editors, label margin included
  int widestBox = 0;    // the widest check box: its caption must not be cut
};

OptionPageLayout::OptionPageLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(8, 8, 8, 8);
}

// The layout owns its items, not their widgets. They must go here, since the base destructor can
// no longer reach this class's takeAt(), which returns null once the list is empty and ends the
// loop.
OptionPageLayout::~OptionPageLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void OptionPageLayout::AddEditor(QWidget* editor) { addWidget(editor); }

void OptionPageLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* OptionPageLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* OptionPageLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

OptionPageLayout::Metrics OptionPageLayout::Measure() const {
  Metrics m;
  for (QLayoutItem* item : items_) {
    QWidget* w = item->widget();
    // A hidden widget makes its item empty, so it takes no row and leaves no gap.
    if (!w || item->isEmpty()) continue;
    ItemInfo info;
    info.widget = w;
    info.editor = dynamic_cast<LabelledEditor*>(w);
    info.fullWidth = qobject_cast<QCheckBox*>(w) != nullptr;
    info.compact = qobject_cast<QAbstractSpinBox*>(w) != nullptr;
    info.height = WidgetHeight(w);
    if (info.fullWidth) m.widestBox = std::max(m.widestBox, w->sizeHint().width());
    if (HasLabel(info.editor)) {
      const TBoundLabel2* label = info.editor->Label1();
      const TxLabelPos pos = info.editor->LabelPosition();
      const LabelMargins& margins = label->Margins();
      const int lh = label->sizeHint().height();
      if (IsLeftPlace(pos)) {
        const int need = label->sizeHint().width() + margins.Left;
        // One label column serves all page columns, so editors line up. A label needing 300 counts
        // as 260.
        m.labelColumn = std::max(m.labelColumn, std::min(need, kMaxLabelColumn));
      } else if (IsTopPlace(pos)) {
        info.above = lh + margins.Top;
      } else if (IsBottomPlace(pos)) {
        info.below = lh + margins.Bottom;
      }
    }
    m.items.push_back(info);
  }
  return m;
}

int OptionPageLayout::ColumnsFor(int width, const Metrics& m) const {
  // The last column has no gap after it, so one gap is added to the width before dividing. With a
  // label column of 120 and a widest box of 200, a column takes 300 + 28; a width of 700 gives 728
  // / 328 = 2 columns.
  const int column = std::max(m.labelColumn + kMinEditorWidth, m.widestBox) + kColumnGap;
  return std::clamp((width + kColumnGap) / column, 1, kMaxColumns);
}

int OptionPageLayout::DoLayout(const QRect& rect, bool apply) const {
  const Metrics m = Measure();
  const QMargins margins = contentsMargins();
  const QRect area = rect.marginsRemoved(margins);
  // No more columns than items, but at least one, which also keeps the divisions below valid on an
  // empty page.
  const int columns = std::min<int>(ColumnsFor(area.width(), m), std::max<int>(1, static_cast<int>(m.items.size())));
  const int columnWidth = std::max(1, (area.width() - (columns - 1) * kColumnGap) / columns);

  int total = 0;
  for (const ItemInfo& it : m.items) total += it.above + it.height + it.below + kRowSpacing;
  // The even share per column, rounded up.
  const int target = (total + columns - 1) / columns;

  int column = 0, y = 0, used = 0;
  for (const ItemInfo& it : m.items) {
    const int rowHeight = it.above + it.height + it.below;
    // A column always takes its first row, however tall, and the last column takes all that
    // remains. Three rows of 25 in two columns total 90, target 45: the second row would reach 55
    // and moves over, and the third stays with it.
    if (y > 0 && y + rowHeight > target && column + 1 < columns) {
      used = std::max(used, y);
      ++column;
      y = 0;
    }
    if (apply) {
      const int left = area.left() + column * (columnWidth + kColumnGap);
      const int top = area.top() + y + it.above;
      int x = left, width = columnWidth;
      if (!it.fullWidth) {
        x = left + m.labelColumn;
        width = std::max(40, columnWidth - m.labelColumn);
        if (it.compact) width = std::min(width, kCompactWidth);
      }
      if (it.editor) it.editor->SetBounds(x, top, width, it.height);
      else it.widget->setGeometry(x, top, width, it.height);
    }
    y += rowHeight + kRowSpacing;
  }
  used = std::max(used, y);
  return used + margins.top() + margins.bottom();
}

QSize OptionPageLayout::sizeHint() const {
  const Metrics m = Measure();
  const int width = m.labelColumn + kMinEditorWidth + 2 * kMinEditorWidth / 3 + contentsMargins().left() +
                    contentsMargins().right();
  return {width, heightForWidth(width)};
}

QSize OptionPageLayout::minimumSize() const {
  const Metrics m = Measure();
  // Half an editor width is enough here; ColumnsFor still returns one column when the width is
  // below a full one.
  const int width = std::max(m.labelColumn + kMinEditorWidth / 2, m.widestBox) + contentsMargins().left() +
                    contentsMargins().right();
  return {width, 0};
}

int OptionPageLayout::heightForWidth(int width) const { return DoLayout(QRect(0, 0, width, 0), false); }

void OptionPageLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  DoLayout(rect, true);
}

}  // namespace kv
