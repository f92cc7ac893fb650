/*
 * Builds the labelled combo boxes on top of QComboBox and QFontComboBox. Each constructor ties one
 * Qt signal to the change notification: the text for free-text boxes, the index where the chosen
 * item carries the value, the font for the font box, the model's itemChanged for the check box
 * list. Setters that rebuild or mark several items first silence those signals or set updating_,
 * then report the net change at most once. Qt chooses the first item added to an empty box by
 * itself, so code that fills a list puts the index back afterwards.
 */
#include "controls/ComboEdits.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>

#include "controls/ControlErrors.h"

namespace kv {
namespace {

QIcon ColorIcon(const QColor& color) {
  QPixmap pm(16, 12);
  pm.fill(color);
  QPainter p(&pm);
  p.setPen(Qt::black);
  // The outline covers one pixel more than the given size, so 15 by 11 reaches the last column and
  // row of the 16 by 12 pixmap.
  p.drawRect(0, 0, 15, 11);
  return QIcon(pm);
}

// Keeps the drop-down of a check combo box open and toggles the clicked item.
class CheckToggler : public QObject {
 public:
  explicit CheckToggler(TkvCheckComboBox* box) : QObject(box), box_(box) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return QObject::eventFilter(watched, event);
    const auto* me = static_cast<QMouseEvent*>(event);
    // The filter sits on the viewport, so the event position is already in the coordinates indexAt
    // expects.
    const QModelIndex idx = box_->view()->indexAt(me->position().toPoint());
    if (idx.isValid()) box_->SetItemChecked(idx.row(), !box_->ItemChecked(idx.row()));
    // Swallowing the release keeps the combo box from taking it as a choice, which would close the
    // list.
    return true;
  }

 private:
  TkvCheckComboBox* box_;
};

}  // namespace

ComboEditorBase::ComboEditorBase(QWidget* parent, bool editable) : QComboBox(parent), LabelledEditor(this) {
  setEditable(editable);
  // Otherwise Enter in an editable box would add the typed text to the list.
  setInsertPolicy(QComboBox::NoInsert);
}

void ComboEditorBase::SetText(const QString& text) {
  if (isEditable()) {
    setEditText(text);
  } else {
    setCurrentIndex(findText(text, Qt::MatchExactly));
  }
}

void ComboEditorBase::SetItemIndex(int index) {
  // With three items, -1 to 2 pass.
  if (index < -1 || index >= count()) throw RangeError();
  setCurrentIndex(index);
}

QStringList ComboEditorBase::Items() const {
  QStringList out;
  for (int i = 0; i < count(); ++i) out << itemText(i);
  return out;
}

void ComboEditorBase::SetItems(const QStringList& items) {
  // New items keep the text of an editable box; a list box then chooses none.
  const QString text = currentText();
  {
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    setCurrentIndex(-1);
    if (isEditable()) setEditText(text);
  }
  // An editable box got its text back, so this fires only when a list box lost its chosen item.
  if (currentText() != text) emit currentTextChanged(currentText());
}

TkvComboBox::TkvComboBox(QWidget* parent) : ComboEditorBase(parent, true) {
  NotifyOn(this, &QComboBox::currentTextChanged);
}

TkvMRUEdit::TkvMRUEdit(QWidget* parent) : ComboEditorBase(parent, true) {
  NotifyOn(this, &QComboBox::currentTextChanged);
  // Runs on Enter and when the field loses the focus, not on each keystroke.
  connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { AddToMRU(currentText()); });
}

// With a limit of 3 and the list a, b, c, adding b gives b, a, c; adding d then gives d, b, a.
void TkvMRUEdit::AddToMRU(const QString& text) {
  if (text.isEmpty()) return;
  const QSignalBlocker block(this);  // the text itself stays as it is
  const QString shown = currentText();
  const int old = findText(text, Qt::MatchExactly);
  if (old >= 0) removeItem(old);
  insertItem(0, text);
  while (count() > maxItems_) removeItem(count() - 1);
  // Clearing the index also empties the edit field, so the shown text must be restored after it.
  setCurrentIndex(-1);
  setEditText(shown);
}

void TkvMRUEdit::SetMaxItemCount(int count) {
  if (count < 1) throw RangeError();
  maxItems_ = count;
  while (this->count() > maxItems_) removeItem(this->count() - 1);
}

void KeyedComboBase::AddItem(const QString& text, const QVariant& value, const QIcon& icon) {
  // A new item does not choose itself: the value stays empty until it is set.
  const int index = currentIndex();
  // Blocked so that neither Qt's own choice of a first item nor its undoing is reported as a
  // change.
  const QSignalBlocker block(this);
  addItem(icon, text, value);
  setCurrentIndex(index);
}

void KeyedComboBase::SetEditValue(const QVariant& value) { setCurrentIndex(findData(value)); }

TkvImageComboBox::TkvImageComboBox(QWidget* parent) : KeyedComboBase(parent, false) {
  NotifyOn(this, &QComboBox::currentIndexChanged);
}

TkvLookupComboBox::TkvLookupComboBox(QWidget* parent) : KeyedComboBase(parent, false) {
  NotifyOn(this, &QComboBox::currentIndexChanged);
}

TkvExtLookupComboBox::TkvExtLookupComboBox(QWidget* parent) : KeyedComboBase(parent, false) {
  NotifyOn(this, &QComboBox::currentIndexChanged);
}

TkvColorComboBox::TkvColorComboBox(QWidget* parent) : ComboEditorBase(parent, false) {
  static const struct {
    const char* name;
    QRgb rgb;
  } kColors[] = {{"Schwarz", 0x000000}, {"Kastanienbraun", 0x800000}, {"Gr\u00fcn", 0x008000},
                 {"Olivgr\u00fcn", 0x808000}, {"Marineblau", 0x000080}, {"Purpur", 0x800080},
                 {"Petrol", 0x008080}, {"Grau", 0x808080}, {"Silber", 0xC0C0C0},
                 {"Rot", 0xFF0000}, {"Hellgr\u00fcn", 0x00FF00}, {"Gelb", 0xFFFF00},
                 {"Blau", 0x0000FF}, {"Fuchsia", 0xFF00FF}, {"Aquamarin", 0x00FFFF},
                 {"Wei\u00df", 0xFFFFFF}};
  for (const auto& c : kColors) {
    // QColor ignores the alpha byte of a QRgb here, so these values give opaque colours.
    const QColor color(c.rgb);
    addItem(ColorIcon(color), QString::fromUtf8(c.name), color);
  }
  // Comes before NotifyOn, so filling the list reports nothing.
  setCurrentIndex(-1);
  NotifyOn(this, &QComboBox::currentIndexChanged);
}

QColor TkvColorComboBox::ColorValue() const {
  const QVariant v = currentData();
  return v.isValid() ? v.value<QColor>() : QColor();
}

void TkvColorComboBox::SetColorValue(const QColor& color) {
  if (!color.isValid()) {
    setCurrentIndex(-1);
    return;
  }
  // The comparison includes alpha: a half-transparent red does not match the listed red and gets
  // an item of its own, named like "#ff0000".
  int index = findData(color);
  if (index < 0) {
    addItem(ColorIcon(color), color.name(), color);
    index = count() - 1;
  }
  setCurrentIndex(index);
}

TkvFontNameComboBox::TkvFontNameComboBox(QWidget* parent) : QFontComboBox(parent), LabelledEditor(this) {
  NotifyOn(this, &QFontComboBox::currentFontChanged);
}

TkvCheckComboBox::TkvCheckComboBox(QWidget* parent) : ComboEditorBase(parent, true) {
  // The field only displays the joined texts; the marks in the list hold the value.
  lineEdit()->setReadOnly(true);
  view()->viewport()->installEventFilter(new CheckToggler(this));
  // Relies on the QStandardItemModel that QComboBox creates by default. Single toggles arrive here
  // through SetItemChecked; bulk updates set updating_ and do this work themselves at the end.
  connect(qobject_cast<QStandardItemModel*>(model()), &QStandardItemModel::itemChanged, this, [this] {
    if (updating_) return;
    ShowChecked();
    NotifyChanged();
  });
}

void TkvCheckComboBox::SetCheckItems(const QStringList& items) {
  const qint64 before = EditValue();
  updating_ = true;
  clear();
  auto* m = qobject_cast<QStandardItemModel*>(model());
  for (const QString& text : items) {
    auto* item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // An item without a check state is drawn without a check box, so the unchecked state is set
    // explicitly.
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    m->appendRow(item);
  }
  setCurrentIndex(-1);
  updating_ = false;
  ShowChecked();
  // The new items all start unchecked, so the mask is now 0.
  if (before != 0) NotifyChanged();
}

bool TkvCheckComboBox::ItemChecked(int index) const {
  if (index < 0 || index >= count()) throw RangeError();
  return itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TkvCheckComboBox::SetItemChecked(int index, bool checked) {
  if (index < 0 || index >= count()) throw RangeError();
  // Setting the same state again ends here and reports no change.
  if (ItemChecked(index) == checked) return;
  setItemData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

qint64 TkvCheckComboBox::EditValue() const {
  qint64 mask = 0;
  // Bits 0 to 62 are used, which leaves the sign bit clear and the mask never negative. Items 0
  // and 2 checked give 1 + 4 = 5.
  for (int i = 0; i < count() && i < 63; ++i) {
    if (ItemChecked(i)) mask |= qint64{1} << i;
  }
  return mask;
}

void TkvCheckComboBox::SetEditValue(qint64 mask) {
  const qint64 before = EditValue();
  updating_ = true;
  for (int i = 0; i < count() && i < 63; ++i) SetItemChecked(i, ((mask >> i) & 1) != 0);
  updating_ = false;
  ShowChecked();
  // Compares the resulting value, not the given mask, because bits without an item are dropped:
  // with two items, mask 5 checks only item 0 and EditValue is 1.
  if (EditValue() != before) NotifyChanged();
}

// Goes through all items, including those the mask leaves out; checked items A and C show as "A;
// C".
void TkvCheckComboBox::ShowChecked() {
  QStringList checked;
  for (int i = 0; i < count(); ++i) {
    if (ItemChecked(i)) checked << itemText(i);
  }
  lineEdit()->setText(checked.join(QStringLiteral("; ")));
}

TkvShellComboBox::TkvShellComboBox(QWidget* parent) : ComboEditorBase(parent, true) {
  // The path is the text itself, so typing counts as a change at once, whether or not the folder
  // exists.
  NotifyOn(this, &QComboBox::currentTextChanged);
}

}  // namespace kv
