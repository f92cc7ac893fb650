/*
 * Implements the display controls on top of Qt widgets and passes their changes to the shared
 * notification. Label and image compare old and new content in their setters and notify
 * themselves, while the two bars forward Qt's valueChanged. The navigator has no value and reports
 * a button index instead.
 */
#include "controls/DisplayEdits.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <algorithm>

namespace kv {

// The Qt base must be built first, because the mixin's constructor already uses the widget to
// install its event filter and read its parent.
TkvLabel::TkvLabel(QWidget* parent) : QLabel(parent), LabelledEditor(this) {}

void TkvLabel::SetCaption(const QString& caption) {
  if (caption == text()) return;
  setText(caption);
  NotifyChanged();
}

TkvImage::TkvImage(QWidget* parent) : QLabel(parent), LabelledEditor(this) {
  setAlignment(Qt::AlignCenter);
}

void TkvImage::SetPicture(const QPixmap& picture) {
  if (picture.isNull() && pixmap().isNull()) return;
  // Copies of one pixmap share a cache key, so setting the same picture again is silent; a
  // separately built pixmap counts as a change even with equal pixels.
  if (!picture.isNull() && picture.cacheKey() == pixmap().cacheKey()) return;
  setPixmap(picture);
  NotifyChanged();
}

TkvNavigator::TkvNavigator(QWidget* parent) : QWidget(parent), LabelledEditor(this) {
  static const char* const kFaces[] = {"|\u25C0", "\u25C0", "\u25B6", "\u25B6|", "+",
                                       "\u2212", "\u25B2", "\u2713", "\u2717", "\u21BB"};
  static const char* const kHints[] = {"Erster Datensatz",  "Vorheriger Datensatz", "N\u00e4chster Datensatz",
                                       "Letzter Datensatz", "Datensatz einf\u00fcgen", "Datensatz l\u00f6schen",
                                       "Datensatz bearbeiten", "Speichern", "Abbrechen", "Aktualisieren"};
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  // The index ties together face, hint, the number sent by ButtonClick and the ordinal of
  // TxNavigatorButton, so all four must keep the same order.
  for (int i = 0; i < 10; ++i) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf8(kFaces[i]));
    b->setToolTip(QString::fromUtf8(kHints[i]));
    row->addWidget(b);
    buttons_.push_back(b);
    connect(b, &QToolButton::clicked, this, [this, i] { emit ButtonClick(this, i); });
  }
}

void TkvNavigator::ClickButton(TxNavigatorButton button) {
  // A value beyond the ten buttons makes at() throw std::out_of_range; a disabled button ignores
  // the click.
  buttons_.at(static_cast<std::size_t>(button))->click();
}

TkvProgressBar::TkvProgressBar(QWidget* parent) : QProgressBar(parent), LabelledEditor(this) {
  setRange(0, 100);
  // A new QProgressBar stands below its minimum, so this gives it a real position; connecting
  // afterwards keeps this first change from being reported.
  setValue(0);
  NotifyOn(this, &QProgressBar::valueChanged);
}

void TkvProgressBar::SetPosition(int position) {
  // QProgressBar ignores a value outside its range.
  setValue(std::clamp(position, minimum(), std::max(minimum(), maximum())));
}

TkvTrackBar::TkvTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent), LabelledEditor(this) {
  setRange(0, 10);
  setTickPosition(QSlider::TicksBelow);
  NotifyOn(this, &QSlider::valueChanged);
}

}  // namespace kv
