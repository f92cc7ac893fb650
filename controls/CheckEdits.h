#pragma once
// Labelled check and radio controls: check box, radio button, check group, radio group.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "controls/EditorProperties.h"
#include "controls/LabelledEditor.h"
#include "platform/CheckList.h"

class QGridLayout;

namespace kv {

// Checked, unchecked or (with AllowGrayed) grayed; Caption is the text beside the box.
class TkvCheckBox : public QCheckBox, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked NOTIFY Changed)
  Q_PROPERTY(int State READ StateValue WRITE SetStateValue NOTIFY Changed)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

 public:
  explicit TkvCheckBox(QWidget* parent = nullptr);
  bool Checked() const { return checkState() == Qt::Checked; }
  void SetChecked(bool on) { SetState(on ? CheckState::Checked : CheckState::Unchecked); }
  CheckState State() const;
  // Grayed without AllowGrayed becomes unchecked.
  void SetState(CheckState state);
  int StateValue() const { return static_cast<int>(State()); }
  // 0 unchecked, 1 checked, 2 grayed; RangeError for any other value.
  void SetStateValue(int state);
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) { setText(caption); }
  bool AllowGrayed() const { return isTristate(); }
  // Turning it off makes a grayed box unchecked.
  void SetAllowGrayed(bool on);
  // A read-only box keeps its state against clicks and keys (the program can still set it).
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on) { readOnly_ = on; }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
  void nextCheckState() override;

 private:
  bool readOnly_ = false;
};

class TkvRadioButton : public QRadioButton, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked NOTIFY Changed)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

 public:
  explicit TkvRadioButton(QWidget* parent = nullptr);
  bool Checked() const { return isChecked(); }
  void SetChecked(bool on) { setChecked(on); }
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) { setText(caption); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

// What the two groups share: a framed box (Caption is its title) with one button per
// item, laid out in Columns columns.
class ButtonGroupBase : public QGroupBox, public LabelledEditor {
 public:
  QString Caption() const { return title(); }
  void SetCaption(const QString& caption) { setTitle(caption); }
  int Columns() const { return columns_; }
  // RangeError below 1.
  void SetColumns(int columns);
  int Count() const { return static_cast<int>(buttons_.size()); }
  QStringList Items() const;
  QString ItemCaption(int index) const;

 protected:
  explicit ButtonGroupBase(QWidget* parent);
  QAbstractButton* ButtonAt(int index) const;
  void AppendButton(QAbstractButton* button);
  void RemoveButtons();

  QButtonGroup* group_;
  std::vector<QAbstractButton*> buttons_;

 private:
  void Relayout();
  QGridLayout* grid_;
  int columns_ = 1;
};

// Items with check boxes; EditValue is the bit mask of the checked items (bit i for
// item i, items beyond 63 take no part).
class TkvCheckGroup : public ButtonGroupBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(qint64 EditValue READ EditValue WRITE SetEditValue NOTIFY Changed)
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int Columns READ Columns WRITE SetColumns)

 public:
  explicit TkvCheckGroup(QWidget* parent = nullptr);
  void SetItems(const QStringList& items);
  int AddItem(const QString& caption);
  qint64 EditValue() const;
  void SetEditValue(qint64 mask);
  bool ItemChecked(int index) const;
  void SetItemChecked(int index, bool on);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }

 private:
  bool batch_ = false;
};

// Items with radio buttons, each with a caption and a value; ItemIndex is the chosen
// item (-1 for none).
class TkvRadioGroup : public ButtonGroupBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY Changed)
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int Columns READ Columns WRITE SetColumns)

 public:
  explicit TkvRadioGroup(QWidget* parent = nullptr);
  // New items (their values are their captions); none is chosen.
  void SetItems(const QStringList& captions);
  int AddItem(const QString& caption, const QVariant& value = QVariant());
  QVariant ItemValue(int index) const;
  int ItemIndex() const;
  // -1 chooses none; RangeError beyond the items.
  void SetItemIndex(int index);
  // The value of the chosen item (invalid for none); SetEditValue chooses by value.
  QVariant EditValue() const;
  void SetEditValue(const QVariant& value);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }

 private:
  std::vector<QVariant> values_;
};

}  // namespace kv
