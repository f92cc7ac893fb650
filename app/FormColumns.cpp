#include "app/FormColumns.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QWidget>

namespace kv {

ColumnSwitcher::ColumnSwitcher(QBoxLayout* columns, QScrollArea* page)
    : QObject(page), columns_(columns), page_(page), viewport_(page->viewport()) {
  viewport_->installEventFilter(this);
}

bool ColumnSwitcher::eventFilter(QObject* watched, QEvent* event) {
  // The viewport as it was when the filter was installed: while the page is destroyed its
  // children still send events, and the page itself may no longer be asked.
  if (watched == viewport_ && event->type() == QEvent::Resize) Arrange();
  return QObject::eventFilter(watched, event);
}

void ColumnSwitcher::Arrange() {
  // What the columns need side by side: the sum of their narrowest widths.
  int needed = 0;
  for (int i = 0; i < columns_->count(); ++i) {
    QLayoutItem* item = columns_->itemAt(i);
    needed += item->minimumSize().width();
    if (i > 0) needed += columns_->spacing();
  }
  const QMargins m = page_->widget() && page_->widget()->layout() ? page_->widget()->layout()->contentsMargins()
                                                                   : QMargins();
  const bool fits = needed + m.left() + m.right() <= page_->viewport()->width();
  const QBoxLayout::Direction want = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (columns_->direction() != want) columns_->setDirection(want);
}

void StackWhenNarrow(QBoxLayout* columns, QScrollArea* page) {
  if (columns && page) new ColumnSwitcher(columns, page);
}

}  // namespace kv
