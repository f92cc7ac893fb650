/*
 * Implements a single-choice list and a list of checkable items on top of QListWidget. In the
 * check list the marks live in the Qt items themselves; the bit mask, State and the CheckList
 * model are computed from them on demand. A single mark change is reported through itemChanged,
 * while methods that touch many items run inside Batch, which silences that path and compares the
 * marks before and after.
 */
#include "controls/ListEdits.h"

#include "controls/ControlErrors.h"

namespace kv {
namespace {

Qt::CheckState ToQt(CheckState s) {
  switch (s) {
    case CheckState::Checked: return Qt::Checked;
    case CheckState::Grayed: return Qt::PartiallyChecked;
    case CheckState::Unchecked: break;
  }
  return Qt::Unchecked;
}

CheckState FromQt(Qt::CheckState s) {
  switch (s) {
    case Qt::Checked: return CheckState::Checked;
    case Qt::PartiallyChecked: return CheckState::Grayed;
    case Qt::Unchecked: break;
  }
  return CheckState::Unchecked;
}

QStringList ListTexts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

}  // namespace

TkvListBox::TkvListBox(QWidget* parent) : QListWidget(parent), LabelledEditor(this) {
  NotifyOn(this, &QListWidget::currentRowChanged);
}

void TkvListBox::SetItemIndex(int index) {
  if (index < -1 || index >= count()) throw RangeError();
  setCurrentRow(index);
}

QStringList TkvListBox::Items() const { return ListTexts(this); }

void TkvListBox::SetItems(const QStringList& items) {
  clear();
  addItems(items);
}

TkvCheckListBox::TkvCheckListBox(QWidget* parent) : QListWidget(parent), LabelledEditor(this) {
  connect(this, &QListWidget::itemChanged, Notifier(), [this] {
    if (!batch_) NotifyChanged();
  });
}

// Does not nest: an inner call would reset batch_ and let the rest of the outer one report item by
// item. Only marks are compared, so replacing two unchecked items by two others reports nothing,
// while going from two items to three does, because the vectors differ in length.
template <typename Fn>
void TkvCheckListBox::Batch(Fn fn) {
  const std::vector<CheckState> before = Marks();
  batch_ = true;
  try {
    fn();
  } catch (...) {
    // Without this reset a throwing fn would leave later single changes unreported.
    batch_ = false;
    throw;
  }
  batch_ = false;
  if (Marks() != before) NotifyChanged();
}

std::vector<CheckState> TkvCheckListBox::Marks() const {
  std::vector<CheckState> out;
  for (int i = 0; i < count(); ++i) out.push_back(FromQt(item(i)->checkState()));
  return out;
}

QListWidgetItem* TkvCheckListBox::ItemAt(int index) const {
  if (index < 0 || index >= count()) throw RangeError();
  return item(index);
}

qint64 TkvCheckListBox::EditValue() const {
  qint64 mask = 0;
  // Stops at bit 62, which keeps the sign bit clear. Items 0 and 2 checked give 1 + 4 = 5; a
  // grayed item counts as not checked.
  for (int i = 0; i < count() && i < 63; ++i) {
    if (item(i)->checkState() == Qt::Checked) mask |= qint64{1} << i;
  }
  return mask;
}

void TkvCheckListBox::SetEditValue(qint64 mask) {
  Batch([&] {
    for (int i = 0; i < count(); ++i) {
      // The index test comes first because shifting a 64-bit value by 64 or more is undefined.
      // Mask 5 checks items 0 and 2.
      const bool on = i < 63 && ((mask >> i) & 1) != 0;
      item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
  });
}

QStringList TkvCheckListBox::Items() const { return ListTexts(this); }

void TkvCheckListBox::SetItems(const QStringList& items) {
  Batch([&] {
    clear();
    for (const QString& text : items) AddItem(text);
  });
}

int TkvCheckListBox::AddItem(const QString& text, CheckState state) {
  if (state == CheckState::Grayed && !allowGrayed_) state = CheckState::Unchecked;
  auto* it = new QListWidgetItem(text);
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
  if (allowGrayed_) flags |= Qt::ItemIsUserTristate;
  it->setFlags(flags);
  // Set while the item is still outside the list, so Qt sends no itemChanged for it.
  it->setCheckState(ToQt(state));
  addItem(it);  // reports the new item as a change (itemChanged is not sent for it)
  if (!batch_ && state != CheckState::Unchecked) NotifyChanged();
  return count() - 1;
}

CheckState TkvCheckListBox::State(int index) const { return FromQt(ItemAt(index)->checkState()); }

void TkvCheckListBox::SetState(int index, CheckState state) {
  QListWidgetItem* it = ItemAt(index);
  if (state == CheckState::Grayed && !allowGrayed_) state = CheckState::Unchecked;
  // A real change makes Qt send itemChanged, which the constructor's handler reports; setting the
  // same state again sends nothing.
  it->setCheckState(ToQt(state));
}

void TkvCheckListBox::SetAllowGrayed(bool on) {
  Batch([&] {
    allowGrayed_ = on;
    for (int i = 0; i < count(); ++i) {
      QListWidgetItem* it = item(i);
      Qt::ItemFlags flags = it->flags();
      flags.setFlag(Qt::ItemIsUserTristate, on);
      // Changing flags sends itemChanged as well, so without Batch this alone would look like a
      // change of mark.
      it->setFlags(flags);
      if (!on && it->checkState() == Qt::PartiallyChecked) it->setCheckState(Qt::Unchecked);
    }
  });
}

void TkvCheckListBox::SetItemIndex(int index) {
  if (index < -1 || index >= count()) throw RangeError();
  setCurrentRow(index);
}

CheckList TkvCheckListBox::ToCheckList() const {
  CheckList list;
  list.Name = objectName().toStdString();
  list.AllowGrayed = allowGrayed_;
  for (int i = 0; i < count(); ++i) list.Add(item(i)->text().toStdString(), FromQt(item(i)->checkState()));
  list.ItemIndex = currentRow();
  return list;
}

void TkvCheckListBox::FromCheckList(const CheckList& list) {
  Batch([&] {
    clear();
    // Has to precede AddItem, which turns grayed marks into unchecked ones while this is false.
    allowGrayed_ = list.AllowGrayed;
    for (const CheckListItem& it : list.Items) AddItem(QString::fromStdString(it.text), it.state);
  });
  // An index that does not fit the items selects nothing, instead of throwing as SetItemIndex
  // would.
  setCurrentRow(list.ItemIndex >= -1 && list.ItemIndex < count() ? list.ItemIndex : -1);
}

}  // namespace kv
