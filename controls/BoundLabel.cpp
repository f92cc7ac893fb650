#include "controls/BoundLabel.h"

#include <QEvent>
#include <QPalette>

#include "controls/LabelledEditor.h"

namespace kv {

TBoundLabel2::TBoundLabel2(QObject* owner) : QLabel(nullptr), owner_(owner) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 128));  // navy, as every caption label
  setPalette(pal);
  setObjectName(QStringLiteral("SubLabel"));
  // A fresh label shows its name until its editor is named or captioned.
  SetCaption(QStringLiteral("SubLabel"));
}

void TBoundLabel2::SetCaption(const QString& caption) {
  setText(caption);
  if (autoSize_) FitToText();
}

void TBoundLabel2::SetAutoSize(bool on) {
  autoSize_ = on;
  if (on) FitToText();
}

void TBoundLabel2::FitToText() {
  // Keep the corner: only the size follows the text.
  const QSize hint = sizeHint();
  setGeometry(x(), y(), hint.width(), hint.height());
}

void TBoundLabel2::SetPosition(TxLabelPos pos) {
  if (!IsValidLabelPos(pos)) throw RangeError();
  position_ = pos;
  auto* editor = dynamic_cast<LabelledEditor*>(owner_.data());
  if (editor == nullptr) return;
  const QRect r = editor->Widget()->geometry();
  AdjustToOwner(r.x(), r.y(), r.width(), editor->EditorHeight());
}

void TBoundLabel2::AdjustToOwner(int left, int top, int w, int h) {
  const LabelPoint p = PlaceLabel(position_, LabelRect{left, top, w, h}, width(), height(), margins_);
  setGeometry(p.X, p.Y, width(), height());
}

void TBoundLabel2::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange && autoSize_) FitToText();
}

}  // namespace kv
