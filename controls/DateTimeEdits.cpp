#include "controls/DateTimeEdits.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace kv {
namespace {

const QDate kEpoch(1899, 12, 30);
const QDate kNoDateShown(100, 1, 1);  // the editor's lowest date stands for "no date"

// The locale's pictures ("dd.mm.yyyy", "hh:nn:ss") in Qt's letters.
QString QtDatePicture(const std::string& picture) {
  QString out = QString::fromStdString(picture);
  out.replace(QLatin1Char('m'), QLatin1Char('M'));
  return out;
}

QString QtTimePicture(const std::string& picture) {
  QString out = QString::fromStdString(picture);
  out.replace(QLatin1Char('h'), QLatin1Char('H'));
  out.replace(QLatin1Char('n'), QLatin1Char('m'));
  return out;
}

// The time part of a value: |fraction| in milliseconds of the day.
int TimeMs(TDateTime value) {
  const double frac = std::fabs(value - std::trunc(value));
  const auto ms = static_cast<long long>(std::llround(frac * kMsPerDay));
  return static_cast<int>(ms % 86400000LL);
}

// A digit typed into a section that cannot take one more (the cursor in a full "31" or
// "00") is refused by Qt's editor; it types over the section instead, as in every other
// field. True when the key was such a refused digit.
bool RefusedDigit(const QKeyEvent* event, bool hadSelection, const QString& before, const QString& after) {
  const QString typed = event->text();
  return typed.size() == 1 && typed.at(0).isDigit() && !hadSelection && before == after;
}

}  // namespace

TkvDateEdit::TkvDateEdit(QWidget* parent) : QDateEdit(parent), LabelledEditor(this) {
  setDisplayFormat(QtDatePicture(Locale().ShortDateFormat));
  setCalendarPopup(true);
  setMinimumDate(kNoDateShown);
  setSpecialValueText(QStringLiteral(" "));
  setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  setDate(kNoDateShown);
  NotifyOn(this, &QDateEdit::dateChanged);
}

bool TkvDateEdit::HasDate() const { return date() != minimumDate(); }

TDateTime TkvDateEdit::Date() const {
  if (!HasDate()) return kNoDate;
  const double days = static_cast<double>(kEpoch.daysTo(date()));
  if (!saveTime_ || timePart_ == 0) return days;
  // As the platform keeps it: the time fraction counts away from zero on negative days.
  return days < 0 ? days - timePart_ : days + timePart_;
}

void TkvDateEdit::SetDate(TDateTime value) {
  const TDateTime oldValue = Date();
  const QDate d = std::isfinite(value) ? kEpoch.addDays(static_cast<qint64>(std::trunc(value))) : QDate();
  if (!d.isValid() || d <= kNoDateShown || value == kNoDate) {
    timePart_ = 0;
    const QSignalBlocker block(this);
    setDate(kNoDateShown);
  } else {
    timePart_ = saveTime_ ? TimeMs(value) / kMsPerDay : 0;
    const QSignalBlocker block(this);
    setDate(d);
  }
  if (Date() != oldValue) NotifyChanged();
}

void TkvDateEdit::SetSaveTime(bool on) {
  saveTime_ = on;
  if (!on && timePart_ != 0) {
    timePart_ = 0;
    NotifyChanged();
  }
}

void TkvDateEdit::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly()) {
    if ((buttons_ & btnClear) != 0 && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
      Clear();
      event->accept();
      return;
    }
    if ((buttons_ & (btnToday | btnNow)) != 0 && event->text().compare(QLatin1String("t"), Qt::CaseInsensitive) == 0) {
      SetDate((buttons_ & btnNow) != 0 ? Now() : Today());
      event->accept();
      return;
    }
  }
  const bool selected = lineEdit()->hasSelectedText();
  const QString before = text();
  QDateEdit::keyPressEvent(event);
  if (!isReadOnly() && RefusedDigit(event, selected, before, text())) {
    setSelectedSection(currentSection());
    QDateEdit::keyPressEvent(event);
  }
}

TkvTimeEdit::TkvTimeEdit(QWidget* parent) : QTimeEdit(parent), LabelledEditor(this) {
  setDisplayFormat(QtTimePicture(Locale().LongTimeFormat));
  setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  setTime(QTime(0, 0));
  NotifyOn(this, &QTimeEdit::timeChanged);
}

void TkvTimeEdit::keyPressEvent(QKeyEvent* event) {
  const bool selected = lineEdit()->hasSelectedText();
  const QString before = text();
  QTimeEdit::keyPressEvent(event);
  if (!isReadOnly() && RefusedDigit(event, selected, before, text())) {
    setSelectedSection(currentSection());
    QTimeEdit::keyPressEvent(event);
  }
}

TDateTime TkvTimeEdit::Time() const { return time().msecsSinceStartOfDay() / kMsPerDay; }

void TkvTimeEdit::SetTime(TDateTime value) {
  if (!std::isfinite(value)) return;
  setTime(QTime::fromMSecsSinceStartOfDay(TimeMs(value)));
}

}  // namespace kv
