#pragma once
// What every labelled editor adds to its Qt editor widget: the caption label (Label1)
// with LabelCaption, LabelMargin and LabelPosition, the Tag, the hint, the key-press
// handler and the change notification. Each editor class derives from its Qt widget and
// from this mixin; the label follows moves, resizes and parent changes of the editor.
#include <QChar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "controls/LabelPlacement.h"

class QWidget;

namespace kv {

class TBoundLabel2;
class EditorWatcher;

// Emits the change of any labelled editor with the editor as sender, so that code that
// binds editors to values needs no knowledge of the concrete class.
class EditorNotifier : public QObject
{
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void Changed(QWidget* sender);
};

// The key handler: gets the editor and the typed character; setting the key to 0
// swallows it, another character is typed in its place.
using KeyPressHandler = std::function<void(QWidget* sender, QChar& key)>;

class LabelledEditor {
 public:
  virtual ~LabelledEditor();
  LabelledEditor(const LabelledEditor&) = delete;
  LabelledEditor& operator=(const LabelledEditor&) = delete;

  QWidget* Widget() const { return widget_; }

  // The caption label; nullptr after an empty value was written (then every label writer
  // does nothing and the readers answer "", 8 and lpLeftCenter).
  TBoundLabel2* Label1() const;
  void SetLabel1(TBoundLabel2* label);
  // Creates the label when there is none (the editor owns it; it starts without a parent).
  void CreateLabel1();

  QString LabelCaption() const;
  // Sets the caption (the label sizes itself to it) and re-places the label.
  void SetLabelCaption(const QString& caption);
  // The label's left margin.
  int LabelMargin() const;
  // One margin for all four sides, then re-places. RangeError for a negative value
  // before anything changes; IntOverflowError from the placement (margins already set).
  void SetLabelMargin(int margin);
  TxLabelPos LabelPosition() const;
  // RangeError for an invalid value; IntOverflowError from the placement.
  void SetLabelPosition(TxLabelPos pos);
  int LabelPositionValue() const { return static_cast<int>(LabelPosition()); }
  void SetLabelPositionValue(int value) { SetLabelPosition(LabelPosFromInt(value)); }

  // Moves and sizes the editor, then places the label around the requested bounds.
  void SetBounds(int left, int top, int width, int height);
  // Re-places the label around the editor's current bounds.
  void ReplaceLabel();
  // The height the label is centred and aligned on.
  virtual int EditorHeight() const;

  // Renames the editor (like setObjectName); a label caption of exactly "SubLabel" is
  // cleared by any rename (not for TkvLabel).
  void SetName(const QString& name);

  // The program's integer for the editor (default state of an option; negative keeps
  // it out of change tracking).
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  // The hint shows as the editor's tool tip.
  QString Hint() const;
  void SetHint(const QString& hint);

  KeyPressHandler OnKeyPress;

  // Emits Changed(editor) on every change of the value, also when the program sets it.
  EditorNotifier* Notifier() const { return notifier_; }

 protected:
  // Called from the editor's constructor, after its Qt base has been built.
  explicit LabelledEditor(QWidget* self);

  // Each class reports a value change here; it emits the class's own Changed() and the
  // notifier's Changed(editor).
  void NotifyChanged();
  virtual void EmitChanged() {}
  // TkvLabel keeps a "SubLabel" caption across renames.
  virtual bool RenameClearsSubLabel() const { return true; }

  // Connects a signal of the editor (or of a part of it) to NotifyChanged; the connection
  // ends with the mixin.
  template <typename Sender, typename Signal>
  void NotifyOn(Sender* sender, Signal signal) {
    QObject::connect(sender, signal, notifier_, [this] { NotifyChanged(); });
  }

 private:
  friend class EditorWatcher;
  void AdoptParent();
  void OnRenamed();
  bool HandleKey(QObject* target, QEvent* event);

  QWidget* widget_;
  QPointer<TBoundLabel2> label_;
  QPointer<TBoundLabel2> owned_;
  EditorNotifier* notifier_;
  EditorWatcher* watcher_;
  int tag_ = 0;
  bool inKeyHandler_ = false;
};

// The labelled editor that a widget belongs to: the widget itself or the nearest parent
// that is one (a focused inner field has its editor as a parent); nullptr when none.
LabelledEditor* FindLabelledEditor(QWidget* widget);

}  // namespace kv
