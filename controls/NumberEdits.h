#pragma once
// Labelled number editors: whole numbers with spin buttons, calculated and currency
// amounts. Equal MinValue and MaxValue (as on a new editor) mean no bounds.
#include <QDoubleSpinBox>
#include <QSpinBox>

#include "controls/EditorProperties.h"
#include "controls/LabelledEditor.h"

namespace kv {

class TkvSpinEdit : public QSpinBox, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(int Value READ Value WRITE SetValue NOTIFY Changed)
  Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
  Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
  Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)

 public:
  explicit TkvSpinEdit(QWidget* parent = nullptr);
  int Value() const { return value(); }
  // A value outside the bounds is brought to the nearest bound.
  void SetValue(int v) { setValue(v); }
  int MinValue() const { return min_; }
  void SetMinValue(int v);
  int MaxValue() const { return max_; }
  void SetMaxValue(int v);
  int Increment() const { return singleStep(); }
  void SetIncrement(int step) { setSingleStep(step); }
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on) { setReadOnly(on); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }

 private:
  void ApplyBounds();
  int min_ = 0;
  int max_ = 0;
};

// Shared by the amount editors: a double value with optional bounds, shown in the
// locale's number format.
class AmountEditorBase : public QDoubleSpinBox, public LabelledEditor {
 public:
  double Value() const { return value(); }
  void SetValue(double v) { setValue(v); }
  double MinValue() const { return min_; }
  void SetMinValue(double v);
  double MaxValue() const { return max_; }
  void SetMaxValue(double v);
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on) { setReadOnly(on); }

 protected:
  AmountEditorBase(QWidget* parent, int decimals);
  QString textFromValue(double value) const override;
  double valueFromText(const QString& text) const override;
  QValidator::State validate(QString& input, int& pos) const override;
  // Decimals always shown (more are shown when the value has them).
  int shownDecimals_ = 2;

 private:
  void ApplyBounds();
  double min_ = 0;
  double max_ = 0;
};

// An amount with four decimals kept, shown with two (more when present) and the
// currency sign.
class TkvCurrencyEdit : public AmountEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(double Value READ Value WRITE SetValue NOTIFY Changed)
  Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
  Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)

 public:
  explicit TkvCurrencyEdit(QWidget* parent = nullptr);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

// A number that may be typed as a sum ("12+3*2" gives 18 when the editing ends).
class TkvCalcEdit : public AmountEditorBase
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(double Value READ Value WRITE SetValue NOTIFY Changed)

 public:
  explicit TkvCalcEdit(QWidget* parent = nullptr);
  // The value of a sum of numbers with + - * / and brackets; false when it is none.
  static bool Evaluate(const QString& text, double& out);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
  double valueFromText(const QString& text) const override;
  QValidator::State validate(QString& input, int& pos) const override;
};

}  // namespace kv
