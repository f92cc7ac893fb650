/*
 * Splits a date picture into day, month and year sections and edits their text separately, so a
 * half-typed date can exist. The constructor fills the sections from the shown date; StartAt or
 * the section moves choose the current one, and Digit and Backspace change its text. Text and
 * CursorPosition are worked out from the section texts each time, and Date turns them into a value
 * only when asked.
 */
#include "controls/DateTyping.h"

namespace kv {

namespace {

bool IsPartLetter(QChar c) { return c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'); }

}  // namespace

// Text met before a section belongs to the one before it, or to lead_ before the first.
// "dd.MM.yyyy" gives an empty lead_, three sections and the separators ".", "." and "".
DateTyping::DateTyping(const QString& picture, const QDate& shown) {
  QString separator;
  for (int i = 0; i < picture.size();) {
    const QChar c = picture.at(i);
    if (!IsPartLetter(c)) {
      separator += c;
      ++i;
      continue;
    }
    int run = 0;
    while (i + run < picture.size() && picture.at(i + run) == c) ++run;
    const QString pattern = picture.mid(i, run);
    i += run;
    // Weekday and month names ("ddd", "MMM") are no sections one can type digits into.
    if (run > 2 && c != QLatin1Char('y')) {
      // A weekday or month name is frozen as separator text from the shown date; typing another
      // day doesn't change it.
      separator += shown.isValid() ? shown.toString(pattern) : QString();
      continue;
    }
    if (sections_.empty()) lead_ = separator;
    else separators_.back() = separator;
    separator.clear();
    Section s;
    s.part = c == QLatin1Char('d') ? Part::Day : c == QLatin1Char('M') ? Part::Month : Part::Year;
    // A single "d" or "M" still takes two digits, so its section may show "5" and yet accept "12".
    s.width = s.part == Part::Year && run > 2 ? 4 : 2;
    s.text = shown.isValid() ? shown.toString(pattern) : QString();
    sections_.push_back(s);
    separators_.emplace_back();
  }
  if (!separators_.empty()) separators_.back() = separator;
}

int DateTyping::Start(int index) const {
  int at = static_cast<int>(lead_.size());
  // Uses the present text lengths, so later sections shift while an earlier one is half typed.
  for (int i = 0; i < index; ++i) at += static_cast<int>(sections_[i].text.size() + separators_[i].size());
  return at;
}

// The last section starting at or before the position wins. In "05.03.2024" the starts are 0, 3
// and 6, so position 5 picks the month and position 2, right behind the day, still the day.
void DateTyping::StartAt(int textPosition) {
  current_ = 0;
  for (int i = 1; i < static_cast<int>(sections_.size()); ++i)
    if (textPosition >= Start(i)) current_ = i;
  if (!sections_.empty()) sections_[current_].typed = false;
}

bool DateTyping::Digit(int digit) {
  if (sections_.empty() || digit < 0 || digit > 9) return false;
  Section& s = sections_[current_];
  // The first digit in a section types over what it showed, as does one more digit in
  // a full section.
  if (!s.typed || s.text.size() >= s.width) s.text.clear();
  s.typed = true;
  s.text += QChar(QLatin1Char(static_cast<char>('0' + digit)));
  // With width 2, typing 1 then 2 returns false, then true. NextSection stays put on the last
  // section but clears typed, so a further digit there starts it anew.
  if (s.text.size() < s.width) return false;
  NextSection();
  return true;
}

void DateTyping::NextSection() {
  if (sections_.empty()) return;
  if (current_ + 1 < static_cast<int>(sections_.size())) ++current_;
  sections_[current_].typed = false;
}

void DateTyping::PreviousSection() {
  if (sections_.empty()) return;
  if (current_ > 0) --current_;
  sections_[current_].typed = false;
}

void DateTyping::FirstSection() {
  if (sections_.empty()) return;
  current_ = 0;
  sections_[current_].typed = false;
}

void DateTyping::LastSection() {
  if (sections_.empty()) return;
  current_ = static_cast<int>(sections_.size()) - 1;
  sections_[current_].typed = false;
}

void DateTyping::Backspace() {
  if (sections_.empty()) return;
  Section& s = sections_[current_];
  if (!s.text.isEmpty()) s.text.chop(1);
  // Marks the rest as typed so the next digit is appended: "05" becomes "0", then 7 makes "07".
  // Without this the digit would replace the remainder.
  s.typed = true;
}

QString DateTyping::Text() const {
  QString out = lead_;
  for (std::size_t i = 0; i < sections_.size(); ++i) out += sections_[i].text + separators_[i];
  return out;
}

int DateTyping::CursorPosition() const {
  if (sections_.empty()) return 0;
  return Start(current_) + static_cast<int>(sections_[current_].text.size());
}

bool DateTyping::Complete() const {
  // Text left over from the shown date counts too, so sections nobody touched don't block
  // completion.
  for (const Section& s : sections_)
    if (s.text.isEmpty()) return false;
  return !sections_.empty();
}

QDate DateTyping::Date() const {
  if (!Complete()) return {};
  // Zero can mark a missing day or month, but a typed year "00" is valid and means 2000, so a
  // missing year needs -1.
  int day = 0, month = 0, year = -1;
  for (const Section& s : sections_) {
    const int value = s.text.toInt();
    switch (s.part) {
      case Part::Day: day = value; break;
      case Part::Month: month = value; break;
      // The count of characters decides, not the value: "69" gives 2069 and "70" gives 1970, while
      // "0069" stays year 69.
      case Part::Year:
        // A year of one or two digits lies in the window of the two-digit years.
        year = s.text.size() <= 2 ? (value < 70 ? 2000 + value : 1900 + value) : value;
        break;
    }
  }
  if (day == 0 || month == 0 || year < 0) return {};
  // QDate itself turns an impossible combination such as 31.02. into an invalid date.
  return QDate(year, month, day);
}

}  // namespace kv
