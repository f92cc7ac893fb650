#pragma once
// TBoundLabel2: the caption label an editor owns. A plain auto-sizing text label that
// knows where it stands around its owner: Position names one of twelve places and
// AdjustToOwner moves it there at the distance of its own margins, keeping its size.
#include <QLabel>
#include <QPointer>
#include <QString>

#include "controls/LabelPlacement.h"

namespace kv {

class LabelledEditor;

class TBoundLabel2 : public QLabel
{
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int Position READ PositionValue WRITE SetPositionValue)
  Q_PROPERTY(int Left READ Left)
  Q_PROPERTY(int Top READ Top)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)

 public:
  // The label starts without a parent; its owner (an editor, or nothing) places it.
  explicit TBoundLabel2(QObject* owner = nullptr);

  // The object that owns and places the label (normally its editor).
  QObject* Owner() const { return owner_; }

  // The text; the label sizes itself to it (when AutoSize) but does not move.
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption);

  TxLabelPos Position() const { return position_; }
  // Stores the place, then, when the owner is a labelled editor, places the label around
  // it. Setting the same place again re-places too. RangeError for an invalid value
  // (nothing changes); IntOverflowError from the placement (the place stays stored).
  void SetPosition(TxLabelPos pos);
  int PositionValue() const { return static_cast<int>(position_); }
  void SetPositionValue(int value) { SetPosition(LabelPosFromInt(value)); }

  const LabelMargins& Margins() const { return margins_; }
  void SetMargins(const LabelMargins& margins) { margins_ = margins; }
  void SetMarginLeft(int v) { margins_.Left = v; }
  void SetMarginTop(int v) { margins_.Top = v; }
  void SetMarginRight(int v) { margins_.Right = v; }
  void SetMarginBottom(int v) { margins_.Bottom = v; }

  // Position and size; Left and Top only ever come from AdjustToOwner. Writing Width or
  // Height keeps left and top and does not re-place.
  int Left() const { return x(); }
  int Top() const { return y(); }
  int Width() const { return width(); }
  int Height() const { return height(); }
  void SetWidth(int w) { setGeometry(x(), y(), w, height()); }
  void SetHeight(int h) { setGeometry(x(), y(), width(), h); }

  // Fits the label to its text after caption and font changes (on by default).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);

  // Moves the label (own size kept) to its place around the rectangle given.
  // IntOverflowError leaves the label where it was.
  void AdjustToOwner(int left, int top, int width, int height);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void FitToText();

  QPointer<QObject> owner_;
  TxLabelPos position_ = TxLabelPos::lpLeftCenter;
  LabelMargins margins_;
  bool autoSize_ = true;
};

}  // namespace kv
