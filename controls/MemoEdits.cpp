/*
 * Moves text in and out of the two multi-line editors, whole or as lines, and lets the memo leave
 * Enter to its parent.
 */
#include "controls/MemoEdits.h"

#include <QKeyEvent>

namespace kv {

QStringList TextToLines(const QString& text) {
  if (text.isEmpty()) return {};
  QString t = text;
  // Line ends are unified before the last one is dropped: "a\r\nb\r\n" gives a and b, while
  // "a\n\n" keeps one empty line after a.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
  return t.split(QLatin1Char('\n'));
}

QString LinesToText(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

TkvMemo::TkvMemo(QWidget* parent) : QPlainTextEdit(parent), LabelledEditor(this) {
  NotifyOn(this, &QPlainTextEdit::textChanged);
}

void TkvMemo::SetText(const QString& text) {
  if (text == toPlainText()) return;
  setPlainText(text);
}

void TkvMemo::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !wantReturns_ && event->modifiers() == Qt::NoModifier) {
    // An ignored key event travels on to the parent widget; Shift+Enter still reaches the editor.
    event->ignore();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

TkvRichEdit::TkvRichEdit(QWidget* parent) : QTextEdit(parent), LabelledEditor(this) {
  NotifyOn(this, &QTextEdit::textChanged);
}

void TkvRichEdit::SetText(const QString& text) {
  if (text == toPlainText()) return;
  setPlainText(text);
}

}  // namespace kv
