#pragma once
// Labelled one-line text editors: text, masked text, text with buttons, hyperlink,
// popup and BLOB editors.
#include <QByteArray>
#include <QLineEdit>
#include <QPointer>

#include "controls/EditorProperties.h"
#include "controls/LabelledEditor.h"

class QAction;

namespace kv {

// Plain or password display of a text editor.
enum class TxEchoMode { eemNormal = 0, eemPassword = 1 };

// What the one-line editors share on top of QLineEdit: read-only, echo mode with password
// character, caret and selection, text alignment.
class LineEditorBase : public QLineEdit, public LabelledEditor {
 public:
  QString Text() const { return text(); }
  void SetText(const QString& text) { setText(text); }
  bool ReadOnly() const { return isReadOnly(); }
  // A read-only editor is a display: it looks like one (the window's background, not
  // the white of an editor) and is left out of the Tab order; a click still selects
  // its text for copying.
  void SetReadOnly(bool on);
  TxEchoMode EchoMode() const { return echo_; }
  void SetEchoMode(TxEchoMode mode);
  int EchoModeValue() const { return static_cast<int>(echo_); }
  void SetEchoModeValue(int mode);
  // The masking character; a null character uses the style's own.
  QChar PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(QChar c);
  int SelStart() const;
  void SetSelStart(int pos) { setCursorPosition(pos); }
  int SelLength() const { return selectionLength(); }
  void SetSelLength(int length);
  Qt::Alignment Alignment() const { return alignment(); }
  void SetAlignment(Qt::Alignment a) { setAlignment(a); }

 protected:
  explicit LineEditorBase(QWidget* parent);

 private:
  TxEchoMode echo_ = TxEchoMode::eemNormal;
  QChar passwordChar_;
};

class TkvTextEdit : public LineEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY Changed)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(int EchoMode READ EchoModeValue WRITE SetEchoModeValue)

 public:
  explicit TkvTextEdit(QWidget* parent = nullptr);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

// Text with an input mask (Qt's mask syntax, e.g. "99.99.9999").
class TkvMaskEdit : public LineEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY Changed)
  Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)

 public:
  explicit TkvMaskEdit(QWidget* parent = nullptr);
  QString EditMask() const { return inputMask(); }
  void SetEditMask(const QString& mask) { setInputMask(mask); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

// Text with buttons at its right end; a new editor has one button ("…", index 0).
class TkvButtonEdit : public LineEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY Changed)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(int EchoMode READ EchoModeValue WRITE SetEchoModeValue)

 public:
  explicit TkvButtonEdit(QWidget* parent = nullptr);
  // Adds a button showing the caption; answers its index.
  int AddButton(const QString& caption);
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  QAction* Button(int index) const;
  // Shows another caption on a button (the first one shows an ellipsis).
  void SetButtonCaption(int index, const QString& caption);
  // Clicks button index as the user would (emits ButtonClick).
  void ClickButton(int index);

 signals:
  void Changed();
  void ButtonClick(QWidget* sender, int buttonIndex);

 protected:
  void EmitChanged() override { emit Changed(); }

 private:
  std::vector<QAction*> buttons_;
};

// A link; OpenLink starts the desktop's handler for web and mail links only.
class TkvHyperLinkEdit : public LineEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY Changed)

 public:
  explicit TkvHyperLinkEdit(QWidget* parent = nullptr);
  // True when the text is a http, https, ftp or mailto link (nothing else is opened).
  bool IsOpenableLink() const;
  bool OpenLink();

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Text with a button that drops down a widget of the caller's (PopupControl).
class TkvPopupEdit : public LineEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY Changed)

 public:
  explicit TkvPopupEdit(QWidget* parent = nullptr);
  QWidget* PopupControl() const { return popup_; }
  // The widget becomes a popup window; the caller keeps owning it.
  void SetPopupControl(QWidget* popup);
  void DroppedDown();

 signals:
  void Changed();
  void Popup();

 protected:
  void EmitChanged() override { emit Changed(); }

 private:
  QPointer<QWidget> popup_;
};

// A binary value; the editor shows "(BLOB)" for content and nothing when empty.
class TkvBlobEdit : public LineEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QByteArray Value READ Value WRITE SetValue NOTIFY Changed)

 public:
  explicit TkvBlobEdit(QWidget* parent = nullptr);
  QByteArray Value() const { return value_; }
  void SetValue(const QByteArray& value);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }

 private:
  QByteArray value_;
};

}  // namespace kv
