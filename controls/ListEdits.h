#pragma once
// Labelled list boxes: a plain list and a check list whose value is the bit mask of
// its checked items.
#include <QListWidget>
#include <QStringList>

#include "controls/EditorProperties.h"
#include "controls/LabelledEditor.h"
#include "platform/CheckList.h"

namespace kv {

class TkvListBox : public QListWidget, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY Changed)
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)

 public:
  explicit TkvListBox(QWidget* parent = nullptr);
  int ItemIndex() const { return currentRow(); }
  // -1 chooses none; RangeError beyond the items.
  void SetItemIndex(int index);
  QStringList Items() const;
  void SetItems(const QStringList& items);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

// Items with a check mark each (checked, unchecked and, with AllowGrayed, grayed).
// EditValue: bit i (value 2^i) is set when item i (from 0, in list order) is checked;
// items beyond 63 take no part. Changed fires on every change of a mark, also when the
// program sets it; ItemIndex (the selected item) is not part of the value.
class TkvCheckListBox : public QListWidget, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(qint64 EditValue READ EditValue WRITE SetEditValue NOTIFY Changed)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)

 public:
  explicit TkvCheckListBox(QWidget* parent = nullptr);
  qint64 EditValue() const;
  // Checks exactly the items whose bits are set; the others become unchecked.
  void SetEditValue(qint64 mask);
  QStringList Items() const;
  // New items, all unchecked.
  void SetItems(const QStringList& items);
  int AddItem(const QString& text, CheckState state = CheckState::Unchecked);
  int Count() const { return count(); }
  CheckState State(int index) const;
  // Grayed without AllowGrayed becomes unchecked. RangeError for a wrong index.
  void SetState(int index, CheckState state);
  bool Checked(int index) const { return State(index) == CheckState::Checked; }
  void SetChecked(int index, bool on) { SetState(index, on ? CheckState::Checked : CheckState::Unchecked); }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool on);
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int index);
  // The list as the platform's check-list model (name, items, marks, selection).
  CheckList ToCheckList() const;
  void FromCheckList(const CheckList& list);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }

 private:
  // Runs a batch of mark changes and reports one change when the marks differ after it.
  template <typename Fn>
  void Batch(Fn fn);
  QListWidgetItem* ItemAt(int index) const;
  std::vector<CheckState> Marks() const;
  bool allowGrayed_ = false;
  bool batch_ = false;
};

}  // namespace kv
