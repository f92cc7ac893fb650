#pragma once
// One row of a form: labelled editors (or any widgets) side by side, each with room for
// its caption label on the side the label stands (left or right; the label places
// itself, the controls' own rule). Check boxes, number, date and time editors take
// their natural width; text editors, lists and memos share what is left. The row
// starts at Indent(); when its first control has a label on the left, that editor
// starts at Indent() + Lead(), so the labelled rows of a group line up.
#include <QLayout>
#include <QList>

namespace kv {

class FormRowLayout : public QLayout {
 public:
  explicit FormRowLayout(QWidget* parent = nullptr);
  ~FormRowLayout() override;

  void AddControl(QWidget* w) { addWidget(w); }
  // Room left of the first editor (at least its own label's).
  void SetLead(int lead) { lead_ = lead; invalidate(); }
  void SetIndent(int indent) { indent_ = indent; invalidate(); }
  // The room the first control's left label needs.
  int FirstLabelRoom() const;

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

  static constexpr int kGap = 14;

 private:
  struct Cell;
  QList<Cell> Measure() const;
  int Before(int i, const Cell& c) const;
  QList<QLayoutItem*> items_;
  int lead_ = 0;
  int indent_ = 0;
};

}  // namespace kv
