#include "controls/DateTimeEdits.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QToolTip>
#include <QValidator>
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
  // A date picked in the calendar ends the typing: what was typed is no longer wanted.
  connect(this, &QDateEdit::dateChanged, this, [this] { typing_.reset(); });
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
  // The program sets a value: it replaces what was being typed.
  if (!committing_) typing_.reset();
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
    if (TypingKey(event)) {
      event->accept();
      return;
    }
    const bool clearKey =
        (buttons_ & btnClear) != 0 && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier;
    const bool todayKey =
        (buttons_ & (btnToday | btnNow)) != 0 && event->text().compare(QLatin1String("t"), Qt::CaseInsensitive) == 0;
    if (typing_) {
      // Escape takes the typing back; a key that sets a value of its own drops it; any
      // other key (stepping, Enter) first settles what was typed.
      const bool cancel = event->key() == Qt::Key_Escape || clearKey || todayKey;
      EndTyping(cancel ? TypingEnd::Cancel : TypingEnd::Leave);
      if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
      }
    }
    if (clearKey) {
      Clear();
      event->accept();
      return;
    }
    if (todayKey) {
      SetDate((buttons_ & btnNow) != 0 ? Now() : Today());
      event->accept();
      return;
    }
  }
  QDateEdit::keyPressEvent(event);
}

bool TkvDateEdit::TypingKey(QKeyEvent* event) {
  if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) return false;
  const QString typed = event->text();
  const QChar c = typed.size() == 1 ? typed.at(0) : QChar();
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
    if (!typing_) {
      valueBeforeTyping_ = Date();
      typing_.emplace(displayFormat(), HasDate() ? date() : QDate());
      QLineEdit* edit = lineEdit();
      typing_->StartAt(edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition());
    }
    const bool sectionDone = typing_->Digit(c.unicode() - '0');
    // A whole date that exists counts at once (a save from the tool bar takes it); a
    // date that does not exist yet is left alone until the field is left.
    if (sectionDone) {
      const QDate d = typing_->Date();
      if (d.isValid() && d > minimumDate() && d <= maximumDate()) Commit(d);
    }
    ShowTyping();
    return true;
  }
  if (!typing_) return false;
  switch (event->key()) {
    case Qt::Key_Backspace: typing_->Backspace(); break;
    case Qt::Key_Left: typing_->PreviousSection(); break;
    case Qt::Key_Right: typing_->NextSection(); break;
    case Qt::Key_Home: typing_->FirstSection(); break;
    case Qt::Key_End: typing_->LastSection(); break;
    default:
      if (c.isNull() || !QStringLiteral("./-, ").contains(c)) return false;
      typing_->NextSection();
      break;
  }
  ShowTyping();
  return true;
}

void TkvDateEdit::Commit(const QDate& d) {
  const double days = static_cast<double>(kEpoch.daysTo(d));
  const double time = saveTime_ ? timePart_ : 0;
  committing_ = true;
  SetDate(days < 0 ? days - time : days + time);
  committing_ = false;
}

void TkvDateEdit::ShowTyping() {
  if (!typing_) return;
  QLineEdit* edit = lineEdit();
  // The spin box must not parse the typed text: its validator would fit the day to the
  // month, and its change handler would take the result as the value.
  const QSignalBlocker block(edit);
  const QValidator* validator = edit->validator();
  edit->setValidator(nullptr);
  edit->setText(typing_->Text());
  edit->setValidator(validator);
  edit->setCursorPosition(typing_->CursorPosition());
}

void TkvDateEdit::ShowValue() {
  QLineEdit* edit = lineEdit();
  const QSignalBlocker block(edit);
  edit->setText(HasDate() ? textFromDateTime(dateTime()) : specialValueText());
}

void TkvDateEdit::EndTyping(TypingEnd how) {
  if (!typing_) return;
  const DateTyping typed = *typing_;
  typing_.reset();
  const QDate d = typed.Date();
  if (how == TypingEnd::Leave && d.isValid() && d > minimumDate() && d <= maximumDate()) {
    Commit(d);
    ShowValue();
    return;
  }
  // The value from before the typing stays.
  committing_ = true;
  SetDate(valueBeforeTyping_);
  committing_ = false;
  ShowValue();
  if (how == TypingEnd::Cancel) return;
  const QString shown = typed.Text().trimmed();
  lastRefusal_ = (typed.Complete() ? QStringLiteral("Das Datum \"%1\" gibt es nicht.")
                                   : QStringLiteral("Das Datum \"%1\" ist unvollst\u00e4ndig."))
                     .arg(shown);
  lastRefusal_ += HasDate() ? QStringLiteral(" Das Feld beh\u00e4lt %1.").arg(textFromDateTime(dateTime()))
                            : QStringLiteral(" Das Feld bleibt leer.");
  if (isSignalConnected(QMetaMethod::fromSignal(&TkvDateEdit::Refused))) emit Refused(lastRefusal_);
  else QToolTip::showText(mapToGlobal(rect().bottomLeft()), lastRefusal_, this);
}

bool TkvDateEdit::focusNextPrevChild(bool next) {
  // Tab after typed digits leaves the field with what was typed; the spin box would
  // step to its next section and parse (and fit) the half-typed date on the way.
  if (!typing_) return QDateEdit::focusNextPrevChild(next);
  EndTyping(TypingEnd::Leave);
  return QAbstractSpinBox::focusNextPrevChild(next);
}

void TkvDateEdit::focusOutEvent(QFocusEvent* event) {
  EndTyping(TypingEnd::Leave);
  QDateEdit::focusOutEvent(event);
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
