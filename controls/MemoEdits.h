#pragma once
// Labelled multi-line editors: a plain-text memo and a rich-text editor.
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>

#include "controls/EditorProperties.h"
#include "controls/LabelledEditor.h"

namespace kv {

// Lines of a text: split at line breaks; a final line break adds no empty line and an
// empty text has no lines.
QStringList TextToLines(const QString& text);
QString LinesToText(const QStringList& lines);

class TkvMemo : public QPlainTextEdit, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY Changed)
  Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines NOTIFY Changed)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)

 public:
  explicit TkvMemo(QWidget* parent = nullptr);
  QString Text() const { return toPlainText(); }
  // Setting the text it already has changes nothing (and reports no change).
  void SetText(const QString& text);
  QStringList Lines() const { return TextToLines(toPlainText()); }
  void SetLines(const QStringList& lines) { SetText(LinesToText(lines)); }
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on) { setReadOnly(on); }
  // Enter makes a new line (on by default); off, Enter goes to the window.
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool on) { wantReturns_ = on; }
  bool WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }
  void SetWordWrap(bool on) { setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool wantReturns_ = true;
};

class TkvRichEdit : public QTextEdit, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY Changed)
  Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines NOTIFY Changed)
  Q_PROPERTY(QString RichText READ RichText WRITE SetRichText NOTIFY Changed)

 public:
  explicit TkvRichEdit(QWidget* parent = nullptr);
  QString Text() const { return toPlainText(); }
  void SetText(const QString& text);
  QStringList Lines() const { return TextToLines(toPlainText()); }
  void SetLines(const QStringList& lines) { SetText(LinesToText(lines)); }
  QString RichText() const { return toHtml(); }
  void SetRichText(const QString& html) { setHtml(html); }
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on) { setReadOnly(on); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

}  // namespace kv
