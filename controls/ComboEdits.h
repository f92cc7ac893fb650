#pragma once
// Labelled combo boxes: plain, most-recently-used, image, lookup, colour, font name,
// check and folder combo boxes.
#include <QColor>
#include <QComboBox>
#include <QFontComboBox>
#include <QStringList>
#include <QVariant>
#include <cstdint>

#include "controls/EditorProperties.h"
#include "controls/LabelledEditor.h"

namespace kv {

// Shared by the combo boxes: text, items and the chosen item.
class ComboEditorBase : public QComboBox, public LabelledEditor {
 public:
  QString Text() const { return currentText(); }
  // In an editable box the text as given; otherwise the first item with that text (or none).
  void SetText(const QString& text);
  int ItemIndex() const { return currentIndex(); }
  // -1 chooses none; RangeError beyond the items.
  void SetItemIndex(int index);
  QStringList Items() const;
  void SetItems(const QStringList& items);

 protected:
  explicit ComboEditorBase(QWidget* parent, bool editable);
};

class TkvComboBox : public ComboEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY Changed)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY Changed)
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)

 public:
  // An editable box by default; SetDropDownList(true) allows only the items.
  explicit TkvComboBox(QWidget* parent = nullptr);
  void SetDropDownList(bool listOnly) { setEditable(!listOnly); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

// An editable box whose list holds the texts entered last, newest first.
class TkvMRUEdit : public ComboEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY Changed)
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(int MaxItemCount READ MaxItemCount WRITE SetMaxItemCount)

 public:
  explicit TkvMRUEdit(QWidget* parent = nullptr);
  // Puts the text at the top of the list (once), dropping the oldest beyond the limit.
  void AddToMRU(const QString& text);
  int MaxItemCount() const { return maxItems_; }
  void SetMaxItemCount(int count);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }

 private:
  int maxItems_ = 10;
};

// Items with a value each (and an optional icon); EditValue is the chosen item's value.
class KeyedComboBase : public ComboEditorBase {
 public:
  void AddItem(const QString& text, const QVariant& value, const QIcon& icon = QIcon());
  QVariant EditValue() const { return currentData(); }
  // Chooses the first item with that value; none when no item has it.
  void SetEditValue(const QVariant& value);

 protected:
  using ComboEditorBase::ComboEditorBase;
};

class TkvImageComboBox : public KeyedComboBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QVariant EditValue READ EditValue WRITE SetEditValue NOTIFY Changed)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY Changed)

 public:
  explicit TkvImageComboBox(QWidget* parent = nullptr);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

// Keys with display texts; EditValue is the chosen key.
class TkvLookupComboBox : public KeyedComboBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QVariant EditValue READ EditValue WRITE SetEditValue NOTIFY Changed)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY Changed)

 public:
  explicit TkvLookupComboBox(QWidget* parent = nullptr);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

class TkvExtLookupComboBox : public KeyedComboBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QVariant EditValue READ EditValue WRITE SetEditValue NOTIFY Changed)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY Changed)

 public:
  explicit TkvExtLookupComboBox(QWidget* parent = nullptr);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

// The sixteen basic colours; ColorValue is the chosen one (invalid for none).
class TkvColorComboBox : public ComboEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QColor ColorValue READ ColorValue WRITE SetColorValue NOTIFY Changed)

 public:
  explicit TkvColorComboBox(QWidget* parent = nullptr);
  QColor ColorValue() const;
  // A colour not in the list is added to it.
  void SetColorValue(const QColor& color);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

class TkvFontNameComboBox : public QFontComboBox, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString FontName READ FontName WRITE SetFontName NOTIFY Changed)

 public:
  explicit TkvFontNameComboBox(QWidget* parent = nullptr);
  QString FontName() const { return currentFont().family(); }
  void SetFontName(const QString& family) { setCurrentFont(QFont(family)); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

// Items with check marks in the drop-down; EditValue is the bit mask of the checked items
// (bit i for item i, items beyond 63 take no part); the box shows the checked texts.
class TkvCheckComboBox : public ComboEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(qint64 EditValue READ EditValue WRITE SetEditValue NOTIFY Changed)
  Q_PROPERTY(QStringList Items READ Items WRITE SetCheckItems)

 public:
  explicit TkvCheckComboBox(QWidget* parent = nullptr);
  void SetCheckItems(const QStringList& items);
  qint64 EditValue() const;
  void SetEditValue(qint64 mask);
  bool ItemChecked(int index) const;
  void SetItemChecked(int index, bool checked);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }

 private:
  void ShowChecked();
  bool updating_ = false;
};

// A folder path, typed or chosen from the folders used before.
class TkvShellComboBox : public ComboEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Path READ Path WRITE SetPath NOTIFY Changed)

 public:
  explicit TkvShellComboBox(QWidget* parent = nullptr);
  QString Path() const { return currentText(); }
  void SetPath(const QString& path) { SetText(path); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

}  // namespace kv
