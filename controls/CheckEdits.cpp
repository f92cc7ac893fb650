/*
 * Check box, radio button and two group editors built on Qt's button widgets, each passing Qt's
 * state signals on as the change notice of the labelled editor it also is. Both groups keep their
 * buttons in one list, where a button's index is also its id in the Qt button group and decides
 * its cell in the grid. The check group's value is a bit mask of its checked items; the radio
 * group's is the value stored beside the chosen button, or an invalid QVariant without a choice.
 * Replacing the items drops the old choice.
 */
#include "controls/CheckEdits.h"

#include <QGridLayout>

#include "controls/ControlErrors.h"

namespace kv {

TkvCheckBox::TkvCheckBox(QWidget* parent) : QCheckBox(parent), LabelledEditor(this) {
  setText(QString());
  NotifyOn(this, &QCheckBox::stateChanged);
}

CheckState TkvCheckBox::State() const {
  switch (checkState()) {
    case Qt::Checked: return CheckState::Checked;
    case Qt::PartiallyChecked: return CheckState::Grayed;
    case Qt::Unchecked: break;
  }
  return CheckState::Unchecked;
}

void TkvCheckBox::SetState(CheckState state) {
  switch (state) {
    case CheckState::Checked: setCheckState(Qt::Checked); return;
    case CheckState::Grayed:
      // Qt would switch the third state on by itself; the box refuses it instead.
      setCheckState(isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
      return;
    case CheckState::Unchecked: setCheckState(Qt::Unchecked); return;
  }
  throw RangeError();
}

void TkvCheckBox::SetStateValue(int state) {
  // The check comes before the cast, so a number from outside never becomes an enumerator that
  // does not exist.
  if (state < 0 || state > 2) throw RangeError();
  SetState(static_cast<CheckState>(state));
}

void TkvCheckBox::SetAllowGrayed(bool on) {
  // Qt would read a grayed box as checked once the third state is off.
  if (!on && checkState() == Qt::PartiallyChecked) setCheckState(Qt::Unchecked);
  setTristate(on);
}

// Qt calls this for a click or key press, so read-only stops the user while SetState still works
// from code.
void TkvCheckBox::nextCheckState() {
  if (readOnly_) return;
  QCheckBox::nextCheckState();
}

TkvRadioButton::TkvRadioButton(QWidget* parent) : QRadioButton(parent), LabelledEditor(this) {
  NotifyOn(this, &QRadioButton::toggled);
}

ButtonGroupBase::ButtonGroupBase(QWidget* parent)
    : QGroupBox(parent), LabelledEditor(this), group_(new QButtonGroup(this)), grid_(new QGridLayout(this)) {}

void ButtonGroupBase::SetColumns(int columns) {
  if (columns < 1) throw RangeError();
  columns_ = columns;
  Relayout();
}

QStringList ButtonGroupBase::Items() const {
  QStringList out;
  for (const QAbstractButton* b : buttons_) out << b->text();
  return out;
}

QString ButtonGroupBase::ItemCaption(int index) const { return ButtonAt(index)->text(); }

QAbstractButton* ButtonGroupBase::ButtonAt(int index) const {
  if (index < 0 || index >= Count()) throw RangeError();
  return buttons_[static_cast<std::size_t>(index)];
}

void ButtonGroupBase::AppendButton(QAbstractButton* button) {
  // Count() is read before the button joins the list, so the id equals its index; ItemIndex relies
  // on that.
  group_->addButton(button, Count());
  buttons_.push_back(button);
  Relayout();
}

void ButtonGroupBase::RemoveButtons() {
  for (QAbstractButton* b : buttons_) {
    group_->removeButton(b);
    delete b;
  }
  buttons_.clear();
}

void ButtonGroupBase::Relayout() {
  // Items fill the columns top to bottom, as a radio group lists them.
  for (QAbstractButton* b : buttons_) grid_->removeWidget(b);
  // Rounded up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, and item 4 lands in row 1, column
  // 1.
  const int rows = (Count() + columns_ - 1) / columns_;
  for (int i = 0; i < Count(); ++i) {
    grid_->addWidget(buttons_[static_cast<std::size_t>(i)], rows == 0 ? 0 : i % rows, rows == 0 ? 0 : i / rows);
  }
}

TkvCheckGroup::TkvCheckGroup(QWidget* parent) : ButtonGroupBase(parent) {
  group_->setExclusive(false);
  connect(group_, &QButtonGroup::idToggled, Notifier(), [this] {
    if (!batch_) NotifyChanged();
  });
}

void TkvCheckGroup::SetItems(const QStringList& items) {
  const qint64 before = EditValue();
  batch_ = true;
  RemoveButtons();
  for (const QString& caption : items) AddItem(caption);
  batch_ = false;
  // The new boxes start unchecked, so the value is now 0 and has changed only if it was not 0
  // before.
  if (before != 0) NotifyChanged();
}

int TkvCheckGroup::AddItem(const QString& caption) {
  AppendButton(new QCheckBox(caption, this));
  return Count() - 1;
}

qint64 TkvCheckGroup::EditValue() const {
  qint64 mask = 0;
  // Stops at bit 62, which keeps the sign bit clear and the mask from going negative.
  for (int i = 0; i < Count() && i < 63; ++i) {
    if (buttons_[static_cast<std::size_t>(i)]->isChecked()) mask |= qint64{1} << i;
  }
  return mask;
}

// Bit i stands for item i: mask 5 checks items 0 and 2 and unchecks the others. The toggles are
// held back by batch_, so several changed boxes give one notice.
void TkvCheckGroup::SetEditValue(qint64 mask) {
  const qint64 before = EditValue();
  batch_ = true;
  for (int i = 0; i < Count(); ++i) {
    buttons_[static_cast<std::size_t>(i)]->setChecked(i < 63 && ((mask >> i) & 1) != 0);
  }
  batch_ = false;
  if (EditValue() != before) NotifyChanged();
}

bool TkvCheckGroup::ItemChecked(int index) const { return ButtonAt(index)->isChecked(); }

void TkvCheckGroup::SetItemChecked(int index, bool on) { ButtonAt(index)->setChecked(on); }

TkvRadioGroup::TkvRadioGroup(QWidget* parent) : ButtonGroupBase(parent) {
  group_->setExclusive(true);
  // A change of choice toggles two buttons; the one switched on reports it.
  connect(group_, &QButtonGroup::idToggled, Notifier(), [this](int, bool on) {
    if (on) NotifyChanged();
  });
}

void TkvRadioGroup::SetItems(const QStringList& captions) {
  const bool hadChoice = ItemIndex() >= 0;
  RemoveButtons();
  values_.clear();
  for (const QString& caption : captions) AddItem(caption, caption);
  if (hadChoice) NotifyChanged();
}

int TkvRadioGroup::AddItem(const QString& caption, const QVariant& value) {
  AppendButton(new QRadioButton(caption, this));
  // Without a valid value the caption serves as the value. Each button gets exactly one entry,
  // which keeps both lists in step.
  values_.push_back(value.isValid() ? value : QVariant(caption));
  return Count() - 1;
}

QVariant TkvRadioGroup::ItemValue(int index) const {
  // Called only for its range check, which throws before the list is indexed.
  ButtonAt(index);
  return values_[static_cast<std::size_t>(index)];
}

int TkvRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TkvRadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= Count()) throw RangeError();
  // Past this point an index of -1 means that a button is checked, so checkedButton() below is not
  // null.
  if (index == ItemIndex()) return;
  if (index >= 0) {
    ButtonAt(index)->setChecked(true);
    return;
  }
  // An exclusive group cannot uncheck its last button.
  group_->setExclusive(false);
  group_->checkedButton()->setChecked(false);
  group_->setExclusive(true);
  // The group's handler ignores a button switching off, so clearing the choice has to be reported
  // here.
  NotifyChanged();
}

QVariant TkvRadioGroup::EditValue() const {
  const int i = ItemIndex();
  return i < 0 ? QVariant() : values_[static_cast<std::size_t>(i)];
}

// The first equal value wins when there are duplicates; a value that no item holds clears the
// choice.
void TkvRadioGroup::SetEditValue(const QVariant& value) {
  for (int i = 0; i < Count(); ++i) {
    if (values_[static_cast<std::size_t>(i)] == value) {
      SetItemIndex(i);
      return;
    }
  }
  SetItemIndex(-1);
}

}  // namespace kv
