#pragma once
// Side-by-side columns of a page that stack when the page's view is too narrow for
// them: on a small screen a page scrolls down, never sideways.
#include <QObject>

class QBoxLayout;
class QScrollArea;
class QWidget;

namespace kv {

class ColumnSwitcher : public QObject
{
 public:
  // Watches the view of the page's scroll area; the layout belongs to the page.
  ColumnSwitcher(QBoxLayout* columns, QScrollArea* page);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Arrange();

  QBoxLayout* columns_;
  QScrollArea* page_;
  QWidget* viewport_;  // the view of the page, a child of the page
};

// Lets the columns of the layout stack on a narrow view of the page (the page owns it).
void StackWhenNarrow(QBoxLayout* columns, QScrollArea* page);

}  // namespace kv
