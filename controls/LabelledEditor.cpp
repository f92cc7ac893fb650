#include "controls/LabelledEditor.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

#include "controls/BoundLabel.h"

namespace kv {

// Watches the editor (and its inner parts for keys): moves and resizes re-place the label,
// a new parent takes the label along.
class EditorWatcher : public QObject
{
 public:
  explicit EditorWatcher(LabelledEditor* editor) : editor_(editor) {}

  void Watch(QObject* o) {
    if (o == this) return;
    o->installEventFilter(this);
    for (QObject* child : o->children()) Watch(child);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    QWidget* w = editor_->Widget();
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        if (watched == w) ReplaceQuietly();
        break;
      case QEvent::ParentChange:
        if (watched == w) editor_->AdoptParent();
        break;
      case QEvent::ChildAdded:
        Watch(static_cast<QChildEvent*>(event)->child());
        break;
      case QEvent::KeyPress:
        return editor_->HandleKey(watched, event);
      default:
        break;
    }
    return false;
  }

 private:
  // Called from event handling: an overflow leaves the label where it was.
  void ReplaceQuietly() {
    try {
      editor_->ReplaceLabel();
    } catch (const IntOverflowError&) {
    }
  }

  LabelledEditor* editor_;
};

LabelledEditor::LabelledEditor(QWidget* self)
    : widget_(self), notifier_(new EditorNotifier), watcher_(new EditorWatcher(this)) {
  CreateLabel1();
  watcher_->Watch(widget_);
  QObject::connect(widget_, &QObject::objectNameChanged, notifier_, [this] { OnRenamed(); });
  // An editor made with a parent has been given that parent at once.
  if (widget_->parentWidget() != nullptr) AdoptParent();
}

LabelledEditor::~LabelledEditor() {
  delete watcher_;
  delete notifier_;
  delete owned_.data();
}

TBoundLabel2* LabelledEditor::Label1() const { return label_.data(); }

void LabelledEditor::SetLabel1(TBoundLabel2* label) { label_ = label; }

void LabelledEditor::CreateLabel1() {
  if (label_) return;
  auto* label = new TBoundLabel2(widget_);
  label->setBuddy(widget_);
  label_ = label;
  owned_ = label;
}

QString LabelledEditor::LabelCaption() const { return label_ ? label_->Caption() : QString(); }

void LabelledEditor::SetLabelCaption(const QString& caption) {
  if (!label_) return;
  label_->SetCaption(caption);
  ReplaceLabel();
}

int LabelledEditor::LabelMargin() const { return label_ ? label_->Margins().Left : 8; }

void LabelledEditor::SetLabelMargin(int margin) {
  if (!label_) return;
  if (margin < 0) throw RangeError();
  label_->SetMarginTop(margin);
  label_->SetMarginRight(margin);
  label_->SetMarginBottom(margin);
  label_->SetMarginLeft(margin);
  ReplaceLabel();
}

TxLabelPos LabelledEditor::LabelPosition() const {
  return label_ ? label_->Position() : TxLabelPos::lpLeftCenter;
}

void LabelledEditor::SetLabelPosition(TxLabelPos pos) {
  if (!label_) return;
  label_->SetPosition(pos);
  ReplaceLabel();
}

int LabelledEditor::EditorHeight() const { return widget_->height(); }

void LabelledEditor::SetBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height);
  if (label_) label_->AdjustToOwner(left, top, width, height);
}

void LabelledEditor::ReplaceLabel() {
  if (!label_) return;
  const QRect r = widget_->geometry();
  label_->AdjustToOwner(r.x(), r.y(), r.width(), EditorHeight());
}

void LabelledEditor::SetName(const QString& name) {
  widget_->setObjectName(name);
  // setObjectName reports no change for the same name; a rename still clears the caption.
  OnRenamed();
}

void LabelledEditor::OnRenamed() {
  if (label_ && RenameClearsSubLabel() && label_->Caption() == QLatin1String("SubLabel")) {
    label_->SetCaption(QString());
  }
}

QString LabelledEditor::Hint() const { return widget_->toolTip(); }

void LabelledEditor::SetHint(const QString& hint) { widget_->setToolTip(hint); }

void LabelledEditor::AdoptParent() {
  if (!label_) return;
  QWidget* parent = widget_->parentWidget();
  label_->setParent(parent);
  if (parent == nullptr) {
    // A label without a parent would become a window of its own.
    label_->hide();
    return;
  }
  label_->show();
  // The font may come from the new parent; a fitted label needs its place again.
  try {
    ReplaceLabel();
  } catch (const IntOverflowError&) {
  }
}

void LabelledEditor::NotifyChanged() {
  EmitChanged();
  emit notifier_->Changed(widget_);
}

bool LabelledEditor::HandleKey(QObject* target, QEvent* event) {
  if (!OnKeyPress || inKeyHandler_) return false;
  // A key travels from the focused part up to the editor; only its first stop counts.
  QWidget* focus = QApplication::focusWidget();
  const bool first = target == focus ||
                     (target == widget_ && (focus == nullptr || !widget_->isAncestorOf(focus)));
  if (!first) return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  const QString text = keyEvent->text();
  if (text.size() != 1) return false;  // only typed characters, as Enter, Esc, Backspace
  QChar key = text.at(0);
  const QChar typed = key;
  inKeyHandler_ = true;
  try {
    OnKeyPress(widget_, key);
  } catch (...) {
    inKeyHandler_ = false;
    return true;  // a failing handler swallows its key; nothing leaves the event loop
  }
  inKeyHandler_ = false;
  if (key.isNull()) return true;
  if (key == typed) return false;
  // Another character: deliver it in place of the typed one.
  QKeyEvent replaced(QEvent::KeyPress, 0, keyEvent->modifiers(), QString(key));
  inKeyHandler_ = true;
  QApplication::sendEvent(target, &replaced);
  inKeyHandler_ = false;
  return true;
}

LabelledEditor* FindLabelledEditor(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* editor = dynamic_cast<LabelledEditor*>(w)) return editor;
  }
  return nullptr;
}

}  // namespace kv
