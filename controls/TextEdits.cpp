/*
 * Implements the one-line editors as thin layers over QLineEdit. LineEditorBase carries the shared
 * display and selection logic; the editors whose value is their text pass textChanged to NotifyOn,
 * while the BLOB editor keeps its value apart and reports it itself. Buttons inside an editor are
 * QActions with faces painted by TextIcon, and their triggers lead to ButtonClick or to the popup.
 */
#include "controls/TextEdits.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QIcon>
#include <QPalette>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include "controls/ControlErrors.h"

namespace kv {
namespace {

// A button face with a short text, drawn at run time (no image files).
QIcon TextIcon(const QString& caption, const QFont& font, const QColor& color) {
  const QFontMetrics fm(font);
  const int side = fm.height() + 2;
  QPixmap pm(std::max(side, fm.horizontalAdvance(caption) + 4), side);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setFont(font);
  p.setPen(color);
  p.drawText(pm.rect(), Qt::AlignCenter, caption);
  p.end();
  return QIcon(pm);
}

}  // namespace

LineEditorBase::LineEditorBase(QWidget* parent) : QLineEdit(parent), LabelledEditor(this) {}

void LineEditorBase::SetReadOnly(bool on) {
  setReadOnly(on);
  QPalette pal = palette();
  // Taken from the application, not from this widget, so that turning read-only off brings back
  // the normal background. Only Base is written, which leaves other colours such as the link
  // editor's blue text alone.
  const QPalette standard = QApplication::palette(this);
  pal.setColor(QPalette::Base, on ? standard.color(QPalette::Window) : standard.color(QPalette::Base));
  setPalette(pal);
  setFocusPolicy(on ? Qt::ClickFocus : Qt::StrongFocus);
}

void LineEditorBase::SetEchoMode(TxEchoMode mode) {
  if (mode != TxEchoMode::eemNormal && mode != TxEchoMode::eemPassword) throw RangeError();
  echo_ = mode;
  setEchoMode(mode == TxEchoMode::eemPassword ? QLineEdit::Password : QLineEdit::Normal);
}

void LineEditorBase::SetEchoModeValue(int mode) {
  if (mode < 0 || mode > 1) throw RangeError();
  SetEchoMode(static_cast<TxEchoMode>(mode));
}

void LineEditorBase::SetPasswordChar(QChar c) {
  // The character goes in as its decimal code, '*' as 42. The sheet replaces whatever style sheet
  // the widget had, and a null character clears it.
  passwordChar_ = c;
  // Qt takes a custom masking character only through the style sheet.
  setStyleSheet(c.isNull() ? QString()
                           : QStringLiteral("QLineEdit { lineedit-password-character: %1 }")
                                 .arg(static_cast<int>(c.unicode())));
}

int LineEditorBase::SelStart() const {
  // selectionStart is -1 without a selection, so the caret stands in.
  return hasSelectedText() ? selectionStart() : cursorPosition();
}

void LineEditorBase::SetSelLength(int length) {
  if (length < 0) throw RangeError();
  // Taken before deselect, when the caret may sit at the selection's end: with characters 1 to 3
  // selected, length 0 puts the caret at 1, not 4.
  const int start = SelStart();
  if (length == 0) {
    deselect();
    setCursorPosition(start);
  } else {
    setSelection(start, length);
  }
}

TkvTextEdit::TkvTextEdit(QWidget* parent) : LineEditorBase(parent) {
  NotifyOn(this, &QLineEdit::textChanged);
}

TkvMaskEdit::TkvMaskEdit(QWidget* parent) : LineEditorBase(parent) {
  NotifyOn(this, &QLineEdit::textChanged);
}

TkvButtonEdit::TkvButtonEdit(QWidget* parent) : LineEditorBase(parent) {
  NotifyOn(this, &QLineEdit::textChanged);
  AddButton(QStringLiteral("\u2026"));
}

int TkvButtonEdit::AddButton(const QString& caption) {
  auto* action = addAction(TextIcon(caption, font(), palette().color(QPalette::ButtonText)),
                           QLineEdit::TrailingPosition);
  action->setText(caption);
  // The count before the push is the new button's index. The handler keeps that number, so buttons
  // must not be removed or reordered.
  const int index = ButtonCount();
  buttons_.push_back(action);
  connect(action, &QAction::triggered, this, [this, index] { emit ButtonClick(this, index); });
  return index;
}

QAction* TkvButtonEdit::Button(int index) const {
  if (index < 0 || index >= ButtonCount()) throw RangeError();
  return buttons_[static_cast<std::size_t>(index)];
}

void TkvButtonEdit::SetButtonCaption(int index, const QString& caption) {
  QAction* action = Button(index);
  action->setIcon(TextIcon(caption, font(), palette().color(QPalette::ButtonText)));
  action->setText(caption);
}

void TkvButtonEdit::ClickButton(int index) { Button(index)->trigger(); }

TkvHyperLinkEdit::TkvHyperLinkEdit(QWidget* parent) : LineEditorBase(parent) {
  NotifyOn(this, &QLineEdit::textChanged);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::Text, QColor(0, 0, 255));
  setPalette(pal);
}

bool TkvHyperLinkEdit::IsOpenableLink() const {
  const QUrl url(text().trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return false;
  // A text without a scheme is refused too, because its empty scheme matches none below.
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto");
}

bool TkvHyperLinkEdit::OpenLink() {
  // Only links to pages and mail: a file or program path is never started from here.
  if (!IsOpenableLink()) return false;
  // Parsed exactly as in IsOpenableLink, so the link that was checked is the one opened.
  return QDesktopServices::openUrl(QUrl(text().trimmed(), QUrl::StrictMode));
}

void TkvHyperLinkEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  // While the text is editable, a double click keeps its usual job of selecting a word.
  if (isReadOnly()) {
    OpenLink();
    return;
  }
  QLineEdit::mouseDoubleClickEvent(event);
}

TkvPopupEdit::TkvPopupEdit(QWidget* parent) : LineEditorBase(parent) {
  NotifyOn(this, &QLineEdit::textChanged);
  auto* drop = addAction(TextIcon(QStringLiteral("\u25BE"), font(), palette().color(QPalette::ButtonText)),
                         QLineEdit::TrailingPosition);
  connect(drop, &QAction::triggered, this, [this] { DroppedDown(); });
}

void TkvPopupEdit::SetPopupControl(QWidget* popup) {
  // The QPointer turns null when the widget is deleted, and DroppedDown then only emits Popup.
  popup_ = popup;
  if (popup != nullptr) popup->setWindowFlags(Qt::Popup);
}

void TkvPopupEdit::DroppedDown() {
  // Sent first so that a handler can fill the control, or set one, before the test below.
  emit Popup();
  if (!popup_) return;
  popup_->move(mapToGlobal(QPoint(0, height())));
  popup_->show();
}

// Calls Qt's setReadOnly and not SetReadOnly, so background and Tab order stay those of an editor.
TkvBlobEdit::TkvBlobEdit(QWidget* parent) : LineEditorBase(parent) { setReadOnly(true); }

void TkvBlobEdit::SetValue(const QByteArray& value) {
  if (value == value_) return;
  value_ = value;
  setText(value_.isEmpty() ? QString() : QStringLiteral("(BLOB)"));
  // Reported by hand because one non-empty value replacing another leaves the text at (BLOB), and
  // textChanged would not fire.
  NotifyChanged();
}

}  // namespace kv
