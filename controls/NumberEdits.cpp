#include "controls/NumberEdits.h"

#include <QLineEdit>
#include <cmath>
#include <limits>
#include <string>

#include "platform/DateTime.h"

namespace kv {
namespace {

// The range a currency value can hold (64-bit integer with four decimals).
constexpr double kCurrencyLimit = 922337203685477.0;

QString Sep(char c) { return QString(QChar(static_cast<unsigned char>(c))); }

// The number text without the currency sign, in C form ("1234.5").
QString ToCNumber(QString text) {
  const FormatSettings& fs = Locale();
  text.remove(QString::fromStdString(fs.CurrencyString));
  text = text.trimmed();
  // Thousands go before the decimal sign is replaced. With '.' and ',' as the two signs, 1.234,50
  // becomes 1234,50 and then 1234.50; the other way round the decimal point would be deleted as
  // well.
  if (fs.ThousandSeparator != 0) text.remove(Sep(fs.ThousandSeparator));
  text.replace(Sep(fs.DecimalSeparator), QStringLiteral("."));
  return text;
}

// A small recursive-descent reader for sums: expr = term {(+|-) term}, term = factor
// {(*|/) factor}, factor = [-] (number | "(" expr ")").
class SumReader {
 public:
  explicit SumReader(const std::string& s) : s_(s) {}
  // Succeeds only when the whole text is used up, so "1+2)" fails. After a failure out may hold a
  // partial result.
  bool Read(double& out) {
    if (!Expr(out)) return false;
    Skip();
    return pos_ == s_.size() && std::isfinite(out);
  }

 private:
  void Skip() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  // Terms are added as they come, so 10-4-3 is 6, then 3. In 12+3*2 Term returns 6 for 3*2 before
  // the addition, giving 18.
  bool Expr(double& v) {
    if (!Term(v)) return false;
    for (;;) {
      Skip();
      if (pos_ >= s_.size() || (s_[pos_] != '+' && s_[pos_] != '-')) return true;
      const char op = s_[pos_++];
      double r = 0;
      if (!Term(r)) return false;
      v = op == '+' ? v + r : v - r;
    }
  }
  bool Term(double& v) {
    if (!Factor(v)) return false;
    for (;;) {
      Skip();
      if (pos_ >= s_.size() || (s_[pos_] != '*' && s_[pos_] != '/')) return true;
      const char op = s_[pos_++];
      double r = 0;
      if (!Factor(r)) return false;
      if (op == '/' && r == 0) return false;
      v = op == '*' ? v * r : v / r;
    }
  }
  // The minus calls Factor again, so it binds tighter than * and may repeat: --5 is 5.
  bool Factor(double& v) {
    Skip();
    if (pos_ >= s_.size()) return false;
    if (s_[pos_] == '-') {
      ++pos_;
      if (!Factor(v)) return false;
      v = -v;
      return true;
    }
    if (s_[pos_] == '(') {
      ++pos_;
      if (!Expr(v)) return false;
      Skip();
      if (pos_ >= s_.size() || s_[pos_] != ')') return false;
      ++pos_;
      return true;
    }
    const std::size_t start = pos_;
    while (pos_ < s_.size() && ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.')) ++pos_;
    if (start == pos_) return false;
    try {
      std::size_t used = 0;
      v = std::stod(s_.substr(start, pos_ - start), &used);
      // The scan also takes several points; for 1.2.3 stod stops after 3 of the 5 characters, and
      // the mismatch rejects it. A lone point makes stod throw.
      return used == pos_ - start;
    } catch (const std::exception&) {
      return false;
    }
  }

  std::string s_;
  std::size_t pos_ = 0;
};

}  // namespace

TkvSpinEdit::TkvSpinEdit(QWidget* parent) : QSpinBox(parent), LabelledEditor(this) {
  ApplyBounds();
  NotifyOn(this, &QSpinBox::valueChanged);
}

void TkvSpinEdit::SetMinValue(int v) {
  min_ = v;
  ApplyBounds();
}

void TkvSpinEdit::SetMaxValue(int v) {
  max_ = v;
  ApplyBounds();
}

void TkvSpinEdit::ApplyBounds() {
  if (min_ == max_) {
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  } else {
    // Sorting lets the bounds be set one after the other: with the maximum still 0, a minimum of
    // 10 gives 0 to 10, and a later maximum of 50 gives 10 to 50. setRange also moves a current
    // value that falls outside.
    setRange(std::min(min_, max_), std::max(min_, max_));
  }
}

AmountEditorBase::AmountEditorBase(QWidget* parent, int decimals)
    : QDoubleSpinBox(parent), LabelledEditor(this) {
  setDecimals(decimals);
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ApplyBounds();
}

void AmountEditorBase::SetMinValue(double v) {
  min_ = v;
  ApplyBounds();
}

void AmountEditorBase::SetMaxValue(double v) {
  max_ = v;
  ApplyBounds();
}

void AmountEditorBase::ApplyBounds() {
  if (min_ == max_) {
    setRange(-kCurrencyLimit, kCurrencyLimit);
  } else {
    setRange(std::min(min_, max_), std::max(min_, max_));
  }
}

// With four decimals, two always shown and ',' and '.' as signs, 1234.5 becomes 1234.5000, is cut
// to 1234.50 and ends as 1,234.50.
QString AmountEditorBase::textFromValue(double value) const {
  const FormatSettings& fs = Locale();
  // All kept decimals, less trailing zeros beyond the ones always shown.
  QString digits = QString::number(std::fabs(value), 'f', decimals());
  const auto dot = digits.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    const auto keep = dot + 1 + shownDecimals_;
    while (digits.size() > keep && digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
  }
  QString whole = digits.section(QLatin1Char('.'), 0, 0);
  const QString frac = digits.section(QLatin1Char('.'), 1);
  if (fs.ThousandSeparator != 0) {
    // Works from the right so that an insertion does not shift the places still to come: 1234567
    // gets its signs at 4, then at 1.
    for (auto i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, Sep(fs.ThousandSeparator));
  }
  const bool zero = digits.count(QLatin1Char('0')) + (dot >= 0 ? 1 : 0) == digits.size();
  QString text = (value < 0 && !zero ? QStringLiteral("-") : QString()) + whole;
  if (!frac.isEmpty()) text += Sep(fs.DecimalSeparator) + frac;
  return text;
}

double AmountEditorBase::valueFromText(const QString& text) const {
  bool ok = false;
  const double v = ToCNumber(text).toDouble(&ok);
  return ok ? v : 0.0;
}

QValidator::State AmountEditorBase::validate(QString& input, int& /*pos*/) const {
  const QString c = ToCNumber(input);
  if (c.isEmpty() || c == QLatin1String("-")) return QValidator::Intermediate;
  bool ok = false;
  const double v = c.toDouble(&ok);
  if (!ok) return QValidator::Invalid;
  if (c.contains(QLatin1Char('.')) && c.section(QLatin1Char('.'), 1).size() > decimals()) {
    return QValidator::Invalid;
  }
  // Out of bounds is only Intermediate, because with bounds 10 to 50 the user has to pass through
  // 1 to reach 15.
  return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

TkvCurrencyEdit::TkvCurrencyEdit(QWidget* parent) : AmountEditorBase(parent, 4) {
  // Read once here, so a later locale change leaves the suffix as it is.
  setSuffix(QStringLiteral(" ") + QString::fromStdString(Locale().CurrencyString));
  NotifyOn(this, &QDoubleSpinBox::valueChanged);
}

TkvCalcEdit::TkvCalcEdit(QWidget* parent) : AmountEditorBase(parent, 8) {
  shownDecimals_ = 0;
  NotifyOn(this, &QDoubleSpinBox::valueChanged);
}

bool TkvCalcEdit::Evaluate(const QString& text, double& out) {
  return SumReader(ToCNumber(text).toStdString()).Read(out);
}

double TkvCalcEdit::valueFromText(const QString& text) const {
  double v = 0;
  return Evaluate(text, v) ? v : 0.0;
}

// Never Invalid, since a sum passes through unfinished forms such as 12+ while it is typed.
QValidator::State TkvCalcEdit::validate(QString& input, int& /*pos*/) const {
  double v = 0;
  return Evaluate(input, v) ? QValidator::Acceptable : QValidator::Intermediate;
}

}  // namespace kv
