#pragma once
// What is typed into a date field, section by section, kept apart from the field's
// value: a half-typed date (the day of 29.02.2028 before its year) is neither corrected
// nor taken, so no section is clamped to fit the others.
#include <QDate>
#include <QString>
#include <vector>

namespace kv {

class DateTyping {
 public:
  enum class Part { Day, Month, Year };

  // picture: Qt's date format of the field ("dd.MM.yyyy", "yyyy-MM-dd", ...);
  // shown: the date the field shows when typing starts (invalid: no date).
  DateTyping(const QString& picture, const QDate& shown);

  // Starts typing in the section that holds the text position.
  void StartAt(int textPosition);
  // A digit: the first one in a section types over it; a full section moves on.
  // True when the digit completed its section.
  bool Digit(int digit);
  // A separator closes the section being typed and moves to the next one.
  void NextSection();
  void PreviousSection();
  void FirstSection();
  void LastSection();
  // Takes back the last digit typed in the current section.
  void Backspace();

  QString Text() const;
  // Where the cursor stands: after what is typed in the current section.
  int CursorPosition() const;
  // The typed date when every section holds a number and the date exists; invalid
  // otherwise. Two-digit years count from 1970 to 2069.
  QDate Date() const;
  // Every section holds a number.
  bool Complete() const;

 private:
  struct Section {
    Part part;
    int width;       // digits of a full section
    QString text;    // what the section shows
    bool typed = false;
  };
  int Start(int index) const;

  std::vector<Section> sections_;
  std::vector<QString> separators_;  // separators_[i] follows sections_[i]
  QString lead_;                     // text before the first section
  int current_ = 0;
};

}  // namespace kv
