/*
 * Shows the state of a file copy as picture, caption and bar in one row. The setters compare with
 * what is already shown and touch the child widgets only on a difference, so frequent progress
 * calls cause little repainting. Caption and bar values live in the child widgets alone and are
 * read back from there; just the picture number is kept beside them.
 */
#include "app/CopyProgressItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <algorithm>
#include <limits>

namespace kv {

namespace {

QStyle::StandardPixmap PictureOf(int image) {
  switch (image) {
    case 78: return QStyle::SP_ArrowDown;          // reading
    case 77: return QStyle::SP_DialogSaveButton;   // writing
    default: return QStyle::SP_DialogApplyButton;  // finished or stopped
  }
}

// Clamps to what QProgressBar's int can hold: -5 becomes 0, and 3000000000 becomes 2147483647
// instead of wrapping.
int ToBar(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
}

}  // namespace

CopyProgressItem::CopyProgressItem(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Kopieren"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("KopierenBild"));
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("KopierenText"));
  caption_->setMinimumWidth(caption_->fontMetrics().averageCharWidth() * 40);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("KopierenBalken"));
  bar_->setTextVisible(false);
  bar_->setMaximumWidth(160);
  bar_->setRange(0, 1);
  bar_->setValue(0);
  row->addWidget(picture_);
  row->addWidget(caption_, 1);
  row->addWidget(bar_);
  // Comes last because the picture takes its size from caption_'s font; image_ is still -1, so the
  // early return does not skip it.
  SetImageIndex(19);
}

void CopyProgressItem::SetImageIndex(int image) {
  if (image == image_) return;
  image_ = image;
  const int side = caption_->fontMetrics().height();
  picture_->setPixmap(style()->standardIcon(PictureOf(image)).pixmap(side, side));
}

QString CopyProgressItem::Caption() const { return caption_->text(); }

void CopyProgressItem::SetCaption(const std::string& caption) {
  const QString text = QString::fromStdString(caption);
  if (caption_->text() != text) caption_->setText(text);
}

int CopyProgressItem::BarMaximum() const { return bar_->maximum(); }
int CopyProgressItem::BarPosition() const { return bar_->value(); }

void CopyProgressItem::SetBar(std::int64_t maximum, std::int64_t position) {
  // A file below one unit has maximum 0: QProgressBar then shows a busy bar, which
  // says the same.
  if (bar_->maximum() != ToBar(maximum)) bar_->setRange(0, ToBar(maximum));
  // The range is set first, since QProgressBar ignores a value outside its current range.
  if (bar_->value() != ToBar(position)) bar_->setValue(ToBar(position));
}

}  // namespace kv
