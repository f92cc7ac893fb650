/*
 * Builds a dialog in which entries of two lists are paired into lines of a third, and the flat
 * coloured buttons it uses. The click handlers turn entries into lines through AssignmentLine and
 * AssignAllLines and keep them as item texts in ListBox3, which is the only store of the result.
 * b_endClick rewrites those texts in their final form before it accepts the dialog, so a caller
 * reads Assignments after that.
 */
#include "foundation/ui/ListBoxAssign.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "foundation/MessageBoxes.h"
#include "foundation/SearchDialogRules.h"
#include "foundation/ui/QtText.h"

namespace kv {
namespace {

// Colours of the form in red, green, blue.
const QColor kLightBlue(0xA9, 0xCA, 0xF7);
const QColor kMediumBlue(0x95, 0xB7, 0xE4);

// Draws "left<tab>=<tab>right" in columns: the tab stops 100 and 30 dialog units.
class TabStopDelegate : public QStyledItemDelegate
{
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString text = index.data().toString();
    if (!text.contains(QLatin1Char('\t'))) return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // With the text emptied the style draws just the background and selection; the columns are
    // then painted over it.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    // A dialog unit is a quarter of the average character width.
    const int unit = QFontMetrics(opt.font).averageCharWidth();
    // Multiplying before dividing keeps the fraction: a character width of 7 gives the stops 0,
    // 175 and 227.
    const int stops[] = {0, 100 * unit / 4, 100 * unit / 4 + 30 * unit / 4};
    const QStringList parts = text.split(QLatin1Char('\t'));
    // The view uses the same painter for its other items, so the pen is put back afterwards.
    painter->save();
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    for (int i = 0; i < parts.size(); ++i) {
      // A fourth part or a later one starts at the last stop, which keeps the index inside stops.
      QRect r = opt.rect.adjusted(2 + (i < 3 ? stops[i] : stops[2]), 0, 0, 0);
      painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, parts[i]);
    }
    painter->restore();
  }
};

QListWidget* MakeList(const char* name, int width) {
  // Made without a parent; the splitter takes ownership when the constructor adds the list.
  auto* list = new QListWidget;
  list->setObjectName(QString::fromLatin1(name));
  list->setFrameShape(QFrame::NoFrame);
  QPalette p = list->palette();
  p.setColor(QPalette::Base, kLightBlue);
  list->setPalette(p);
  list->resize(width, list->height());
  return list;
}

}  // namespace

TColorButton::TColorButton(QWidget* parent)
    : QPushButton(parent),
      back_(QApplication::palette().color(QPalette::Button)),
      fore_(QApplication::palette().color(QPalette::ButtonText)),
      hover_(back_) {
  // Makes Qt repaint the button when the mouse enters or leaves it.
  setAttribute(Qt::WA_Hover);
}

void TColorButton::SetBackColor(const QColor& c) {
  back_ = c;
  update();
}
void TColorButton::SetForeColor(const QColor& c) {
  fore_ = c;
  update();
}
void TColorButton::SetHoverColor(const QColor& c) {
  hover_ = c;
  update();
}

void TColorButton::enterEvent(QEnterEvent* e) {
  // The flag keeps a second enter without a leave from saving the hover colour as the normal one,
  // which leaveEvent could then not bring back.
  if (!hovering_) {
    saved_ = back_;
    hovering_ = true;
    SetBackColor(hover_);
  }
  QPushButton::enterEvent(e);
}

void TColorButton::leaveEvent(QEvent* e) {
  if (hovering_) {
    hovering_ = false;
    SetBackColor(saved_);
  }
  QPushButton::leaveEvent(e);
}

void TColorButton::changeEvent(QEvent* e) {
  // paintEvent picks the caption's colour by the enabled state and its size by the font, so both
  // changes need a repaint.
  if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange) update();
  QPushButton::changeEvent(e);
}

// Replaces the drawing of QPushButton altogether. r is the area still free: each frame drawn
// shrinks it, and the fill and the caption use what remains.
void TColorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  const bool pressed = isDown();
  // Qt makes push buttons in a QDialog auto-default unless told otherwise, so in this dialog the
  // focus is normally enough.
  const bool focusedDefault = (isDefault() || autoDefault()) && hasFocus();
  if (focusedDefault || hasFocus()) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
  }
  if (pressed) {
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().color(QPalette::Button));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
    // Moves the face and caption one pixel right and down, so the button looks pushed in.
    r.translate(1, 1);
  } else {
    QStyleOptionButton frame;
    frame.initFrom(this);
    frame.rect = r;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &frame, &p, this);
    r.adjust(2, 2, -2, -2);
  }
  p.fillRect(r, back_);
  p.setPen(isEnabled() ? fore_ : palette().color(QPalette::Disabled, QPalette::ButtonText));
  // Where the dialog font is wider than the one the buttons were sized for, the caption
  // is drawn smaller rather than cut off.
  const QString caption = text().remove(QLatin1Char('&'));
  // The size falls in half points until the caption fits or 6 points are reached. A font set in
  // pixels reports a point size of -1 and is left as it is.
  QFont f = font();
  while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(caption) > r.width() - 2) f.setPointSizeF(f.pointSizeF() - 0.5);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption);
  if (focusedDefault) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Measured from the whole button rather than r, so the dotted frame stays in place while the
    // button is pressed.
    focus.rect = rect().adjusted(4, 4, -4, -4);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
}

TListBoxAssign::TListBoxAssign(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ListBoxAssign"));
  setWindowTitle(U("Zuordnungsdialog"));
  resize(792, 573);
  setFont(QFont(QStringLiteral("Tahoma")));
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setHandleWidth(8);
  splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(kMediumBlue.name()));
  ListBox1 = MakeList("ListBox1", 165);
  ListBox2 = MakeList("ListBox2", 165);
  ListBox3 = MakeList("ListBox3", 300);
  ListBox3->setItemDelegate(new TabStopDelegate(ListBox3));
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setAutoFillBackground(true);
  QPalette pp = panel->palette();
  pp.setColor(QPalette::Window, kLightBlue);
  panel->setPalette(pp);
  // The panel has no layout: its width is fixed, and the buttons of 92 pixels leave a margin of 4
  // on each side.
  panel->setFixedWidth(100);
  auto* caption = new QLabel(U("Zuordnungen"), panel);
  caption->setGeometry(0, 4, 100, 16);
  caption->setAlignment(Qt::AlignHCenter);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  // Buttons stand 31 pixels apart with 16 more between groups, which puts their tops at 28, 59,
  // 106, 137 and 184.
  int top = 28;
  connect(AddButton(panel, "b_del", "entfernen <--", top), &QPushButton::clicked, this, &TListBoxAssign::b_delClick);
  top += 31;
  connect(AddButton(panel, "b_add", "--> hinzufügen", top), &QPushButton::clicked, this, &TListBoxAssign::b_addClick);
  top += 31 + 16;
  connect(AddButton(panel, "b_AddAll", ">>> hinzufügen", top), &QPushButton::clicked, this,
          &TListBoxAssign::b_AddAllClick);
  top += 31;
  connect(AddButton(panel, "b_DelAll", "entfernen <<<", top), &QPushButton::clicked, this,
          &TListBoxAssign::b_DelAllClick);
  top += 31 + 16;
  connect(AddButton(panel, "b_end", "beenden", top), &QPushButton::clicked, this, &TListBoxAssign::b_endClick);
  // The order of these calls is the order from left to right, and the index 3 used below counts
  // from it.
  splitter->addWidget(ListBox1);
  splitter->addWidget(ListBox2);
  splitter->addWidget(panel);
  splitter->addWidget(ListBox3);
  // The first three parts take 430 pixels and the three handles 8 each, which leaves 338 of 792
  // for ListBox3. Its stretch factor also gives it the width gained when the dialog grows.
  splitter->setSizes({165, 165, 100, 792 - 430 - 24});
  splitter->setStretchFactor(3, 1);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(splitter);
}

// The panel owns the button; the pointer is returned so that the constructor can connect its
// click.
TColorButton* TListBoxAssign::AddButton(QWidget* panel, const char* name, const char* caption, int top) {
  auto* b = new TColorButton(panel);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(U(caption));
  b->setGeometry(4, top, 92, 25);
  b->SetBackColor(kMediumBlue);
  b->SetHoverColor(kLightBlue);
  return b;
}

// Reads the items as they stand: the final form after b_endClick, the working form with its tabs
// before that or when the dialog was cancelled.
QStringList TListBoxAssign::Assignments() const {
  QStringList out;
  for (int i = 0; i < ListBox3->count(); ++i) out << ListBox3->item(i)->text();
  return out;
}

void TListBoxAssign::b_addClick() {
  QListWidgetItem* left = ListBox1->currentItem();
  QListWidgetItem* right = ListBox2->currentItem();
  // A list can have a current item that is not selected, for instance after a click with Ctrl, so
  // both are asked for.
  if (!left || !right || !left->isSelected() || !right->isSelected()) {
    (void)ShowMsgDlg("Sie müssen auf der linken Seite jeweils einen Eintrag auswählen.", 2, mbOK, 0);
    return;
  }
  ListBox3->addItem(QString::fromStdString(AssignmentLine(left->text().toStdString(), right->text().toStdString())));
}

void TListBoxAssign::b_AddAllClick() {
  std::vector<std::string> left, right;
  for (int i = 0; i < ListBox1->count(); ++i) left.push_back(ListBox1->item(i)->text().toStdString());
  for (int i = 0; i < ListBox2->count(); ++i) right.push_back(ListBox2->item(i)->text().toStdString());
  // The new lines go behind those already in ListBox3; nothing is replaced.
  for (const std::string& line : AssignAllLines(left, right)) ListBox3->addItem(QString::fromStdString(line));
}

void TListBoxAssign::b_delClick() {
  QListWidgetItem* item = ListBox3->currentItem();
  if (!item || !item->isSelected()) {
    (void)ShowMsgDlg("Sie müssen auf der rechten Seite einen Eintrag auswählen.", 2, mbOK, 0);
    return;
  }
  // takeItem only removes the item from the list and leaves it to the caller, so it must be
  // deleted here.
  delete ListBox3->takeItem(ListBox3->row(item));
}

void TListBoxAssign::b_DelAllClick() { ListBox3->clear(); }

void TListBoxAssign::b_endClick() {
  for (int i = 0; i < ListBox3->count(); ++i) {
    // The texts are changed in place before accept, so they are final once exec returns. Closing
    // the window or pressing Escape rejects the dialog and skips this step.
    QListWidgetItem* item = ListBox3->item(i);
    item->setText(QString::fromStdString(FinalAssignmentLine(item->text().toStdString())));
  }
  accept();
}

}  // namespace kv
