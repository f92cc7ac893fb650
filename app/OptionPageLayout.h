#pragma once
// The layout of an option page: labelled editors in columns. Each editor's caption
// label stays outside the layout and places itself around the editor (the controls'
// own rule); the layout only leaves room for it: a label column on the left for the
// left places, a line above or below for the top and bottom places. Check boxes,
// whose caption is their own text, take the whole column width. As many columns as
// the width allows (at most three), filled top to bottom.
#include <QLayout>
#include <QList>

namespace kv {

class OptionPageLayout : public QLayout {
 public:
  explicit OptionPageLayout(QWidget* parent = nullptr);
  ~OptionPageLayout() override;

  // Adds a labelled editor (or any widget) at the end.
  void AddEditor(QWidget* editor);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

  // The widest label column the layout leaves (longer captions stick out to the left).
  static constexpr int kMaxLabelColumn = 260;
  // The narrowest editor part of a column.
  static constexpr int kMinEditorWidth = 180;

 private:
  struct Metrics;
  Metrics Measure() const;
  int ColumnsFor(int width, const Metrics& m) const;
  // Places the items in the rectangle (only measures when apply is false); the height used.
  int DoLayout(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
};

}  // namespace kv
