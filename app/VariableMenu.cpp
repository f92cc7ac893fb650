/*
 * Builds the popup of placeholders and links it to the edits it serves. WireVariableMenu creates
 * the menu, gives it the lookups FindControl and Expand, and connects a button on each target it
 * finds; a click calls ShowAt, which stores the target's code in Tag before the popup opens. A
 * chosen item calls Choose, which has menu_var1 turn the item's name and Tag into insertions and
 * hands them to InsertIntoWidget. Tag must still hold the code at that moment, and without
 * FindControl a choice inserts nothing.
 */
#include "app/VariableMenu.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QVariant>

#include "app/MainWindow.h"
#include "controls/TextEdits.h"
#include "jobs/options/JobVariables.h"

namespace kv {
namespace {

constexpr const char* kVariableButton = "kvVariableButton";

// Caret and selection in bytes of the UTF-8 text, and back.
size_t BytesOf(const QString& text, int chars) { return static_cast<size_t>(text.left(chars).toUtf8().size()); }
// The inverse, clamped to the text's end: in "äb" the caret behind "ä" is character 1 but byte 2.
int CharsOf(const std::string& text, size_t bytes) {
  return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(bytes, text.size()))).size());
}

// Keeps a small button in the top-right corner of a memo.
class CornerButton : public QObject
{
 public:
  // Owned by the button, so the filter goes when the button does.
  CornerButton(QWidget* memo, QToolButton* button) : QObject(button), memo_(memo), button_(button) {
    memo->installEventFilter(this);
    Place();
  }
  // False lets the memo handle its own resize as well.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == memo_ && event->type() == QEvent::Resize) Place();
    return false;
  }

 private:
  void Place() { button_->move(memo_->width() - button_->width() - 2, 2); }
  QWidget* memo_;
  QToolButton* button_;
};

}  // namespace

TVariableMenu::TVariableMenu(QWidget* parent) : QMenu(parent) {
  setObjectName(QStringLiteral("Variable"));
  AddNodes(this, VariableMenuTree());
}

// Recurses for nodes with children; that test comes before the heading test, so a node that is
// both becomes a submenu.
void TVariableMenu::AddNodes(QMenu* menu, const std::vector<VariableMenuNode>& nodes) {
  for (const VariableMenuNode& n : nodes) {
    const QString caption = QString::fromStdString(n.caption);
    if (!n.children.empty()) {
      AddNodes(menu->addMenu(caption), n.children);
      continue;
    }
    if (n.heading) {
      menu->addSection(caption);
      continue;
    }
    QAction* a = menu->addAction(caption);
    if (!n.hint.empty()) a->setToolTip(QString::fromStdString(n.hint));
    // Headings and the item without a handler do nothing.
    if (n.name.empty()) continue;
    // The lambda runs long after the loop, so it keeps its own copy.
    const std::string name = n.name;
    connect(a, &QAction::triggered, this, [this, name] { Choose(name); });
  }
}

void TVariableMenu::ShowAt(int code, QWidget* anchor) {
  Tag = code;
  popup(anchor ? anchor->mapToGlobal(QPoint(0, 0)) : QCursor::pos());
}

// One item can yield several insertions, each for its own control; a control that is not found is
// skipped.
void TVariableMenu::Choose(const std::string& name) {
  for (const VariableInsertion& ins : menu_var1(name, Tag)) {
    QWidget* w = FindControl ? FindControl(ins.control) : nullptr;
    if (w) InsertIntoWidget(w, ins, Expand);
  }
}

QAction* TVariableMenu::FindItem(const QString& caption) const {
  for (QAction* a : findChildren<QAction*>())
    if (!a->menu() && a->text() == caption) return a;
  return nullptr;
}

void InsertIntoWidget(QWidget* widget, const VariableInsertion& ins,
                      const std::function<std::string(const std::string&)>& expand) {
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    if (ins.onlyWhenEmpty && !line->text().isEmpty()) return;
    const QString q = line->text();
    // selectionStart is -1 without a selection, hence the caret position in that case.
    const int selStart = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    EditState before{q.toStdString(), BytesOf(q, selStart), 0};
    // Counted in bytes: with "ä" selected in "aäb" the start is 1 and the length 3 - 1 = 2.
    before.selLength = line->hasSelectedText() ? BytesOf(q, selStart + line->selectionLength()) - before.selStart : 0;
    EditState after;
    if (ins.kind == VarInsertKind::Path) after = InsertVarAtCaret(before, ins.text, expand ? expand(ins.text) : ins.text);
    else after = InsertTextAtCaret(before, ins.text);
    line->setText(QString::fromStdString(after.text));
    // The user chose the item: the edit reports it as the user's edit.
    emit line->textEdited(line->text());
    line->setFocus();
    // setText left the caret at the end; this puts it where the insertion helper wants it,
    // converted from bytes to characters.
    line->setCursorPosition(CharsOf(after.text, after.selStart));
    return;
  }
  if (auto* editor = qobject_cast<QPlainTextEdit*>(widget)) {
    if (ins.onlyWhenEmpty && !editor->toPlainText().isEmpty()) return;
    // textCursor gives a copy; setPosition below collapses its selection, so insertText adds text
    // instead of replacing the selected part.
    QTextCursor c = editor->textCursor();
    // Behind the selection, which stays as it was.
    c.setPosition(std::max(c.selectionStart(), c.selectionEnd()));
    c.insertText(QString::fromStdString(ins.text));
    editor->setTextCursor(c);
    editor->setFocus();
  }
}

TVariableMenu* WireVariableMenu(TKARVENOF& window, const std::function<int(const std::string&)>& ownButton) {
  auto* menu = new TVariableMenu(&window);
  menu->FindControl = [&window](const std::string& name) -> QWidget* {
    if (QWidget* w = window.Binder().Editor(name)) return w;
    return window.findChild<QWidget*>(QString::fromStdString(name));
  };
  menu->Expand = [&window](const std::string& text) { return ExpandJobText(text, window.App().Session).text; };
  for (const VariableTarget& t : VariableTargets()) {
    auto* edit = qobject_cast<TkvButtonEdit*>(window.Binder().Editor(t.control));
    // A target whose control is missing or no TkvButtonEdit gets no button here.
    if (!edit) continue;
    // An edit whose page gives it a "Variable einfügen" button of its own (the Extern
    // page) opens the menu with that one; the others get a "%" button.
    int index = ownButton ? ownButton(t.control) : -1;
    if (index < 0) {
      index = edit->AddButton(QStringLiteral("%"));
      edit->Button(index)->setToolTip(QStringLiteral("Variable einfügen"));
    }
    // Kept on the edit so that IsVariableButton can tell this button from the edit's others.
    edit->setProperty(kVariableButton, index);
    const int code = t.code;
    // The signal carries the index of the pressed button, since an edit can have several.
    QObject::connect(edit, &TkvButtonEdit::ButtonClick, menu, [menu, edit, index, code](QWidget*, int pressed) {
      if (pressed == index) menu->ShowAt(code, edit);
    });
  }
  // AuftragTextPlatzhalter, the "···" button on the job description; the popup opens at
  // the memo's corner.
  if (QWidget* info = window.Binder().Editor("AuftragInfo")) {
    auto* button = new QToolButton(info);
    button->setObjectName(QStringLiteral("AuftragTextPlatzhalter"));
    button->setText(QStringLiteral("\u00B7\u00B7\u00B7"));
    button->setToolTip(QStringLiteral("Variable einfügen"));
    button->setFixedSize(24, 18);
    new CornerButton(info, button);
    QObject::connect(button, &QToolButton::clicked, menu, [menu, info] { menu->ShowAt(VariableCodeOf("AuftragInfo"), info); });
  }
  // EditJob, the job's name, gets a button of its own.
  if (QLineEdit* job = window.EditJobWidget()) {
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    {
      // The inner block ends the painter before the pixmap goes into the icon.
      QPainter p(&glyph);
      p.setPen(job->palette().color(QPalette::ButtonText));
      p.drawText(glyph.rect(), Qt::AlignCenter, QStringLiteral("%"));
    }
    QAction* a = job->addAction(QIcon(glyph), QLineEdit::TrailingPosition);
    a->setObjectName(QStringLiteral("EditJobVariable"));
    a->setText(QStringLiteral("%"));
    a->setToolTip(QStringLiteral("Variable einfügen"));
    QObject::connect(a, &QAction::triggered, menu, [menu, job] { menu->ShowAt(VariableCodeOf("EditJob"), job); });
  }
  return menu;
}

TVariableMenu* VariableMenuOf(QWidget* window) {
  return window ? window->findChild<TVariableMenu*>(QStringLiteral("Variable"), Qt::FindDirectChildrenOnly) : nullptr;
}

bool IsVariableButton(QWidget* edit, int index) {
  if (!edit) return false;
  const QVariant v = edit->property(kVariableButton);
  // An edit that was not wired has no such property; without the isValid test its empty value
  // would read as 0 and match the first button.
  return v.isValid() && v.toInt() == index;
}

}  // namespace kv
