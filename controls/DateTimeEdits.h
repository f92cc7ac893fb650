#pragma once
// Labelled date and time editors. Values are TDateTime (days since 30.12.1899 plus the
// time as a fraction); a date editor can hold no date (kNoDate).
#include <QDateEdit>
#include <QTimeEdit>
#include <optional>

#include "controls/DateTyping.h"

#include "controls/EditorProperties.h"
#include "controls/LabelledEditor.h"
#include "platform/DateTime.h"

namespace kv {

// The value of a date editor without a date: kNoDate (platform/DateTime.h).

// The buttons a date editor offers below its calendar.
enum TxDateButton : unsigned { btnClear = 1U, btnNow = 2U, btnToday = 4U };

class TkvDateEdit : public QDateEdit, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(double Date READ Date WRITE SetDate NOTIFY Changed)
  Q_PROPERTY(bool SaveTime READ SaveTime WRITE SetSaveTime)
  Q_PROPERTY(unsigned DateButtons READ DateButtons WRITE SetDateButtons)

 public:
  explicit TkvDateEdit(QWidget* parent = nullptr);
  // The date (with the time part given to SetDate when SaveTime is on); kNoDate for none.
  TDateTime Date() const;
  // kNoDate (or any value before the year 100) clears the date.
  void SetDate(TDateTime value);
  bool HasDate() const;
  void Clear() { SetDate(kNoDate); }
  bool SaveTime() const { return saveTime_; }
  void SetSaveTime(bool on);
  unsigned DateButtons() const { return buttons_; }
  // Which of btnClear, btnNow and btnToday the editor offers: Delete clears the date
  // with btnClear, the key "t" sets today with btnToday or btnNow.
  void SetDateButtons(unsigned buttons) { buttons_ = buttons & (btnClear | btnNow | btnToday); }
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on) { setReadOnly(on); }
  // Digits are being typed: the field shows them, its value is the last whole date.
  bool Typing() const { return typing_.has_value(); }
  // The message of the last refused date (empty while none was refused).
  const QString& LastRefusal() const { return lastRefusal_; }

 signals:
  void Changed();
  // A typed date that does not exist was refused when the field was left; the value
  // from before the typing stays. Without a receiver the field shows it as a tip.
  void Refused(const QString& message);

 protected:
  void EmitChanged() override { emit Changed(); }
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // Typed digits go to a DateTyping and never through the spin box's parser, which
  // fits a half-typed date to the month by changing its day.
  bool TypingKey(QKeyEvent* event);
  void ShowTyping();
  enum class TypingEnd { Leave, Cancel };
  void EndTyping(TypingEnd how);
  // The text of the value, as the field shows it when nothing is typed.
  void ShowValue();
  // A whole typed date becomes the value; the typing goes on.
  void Commit(const QDate& d);

  std::optional<DateTyping> typing_;
  bool committing_ = false;
  TDateTime valueBeforeTyping_ = 0;
  QString lastRefusal_;
  TDateTime timePart_ = 0;
  bool saveTime_ = true;
  unsigned buttons_ = btnClear | btnToday;
};

class TkvTimeEdit : public QTimeEdit, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(double Time READ Time WRITE SetTime NOTIFY Changed)

 public:
  explicit TkvTimeEdit(QWidget* parent = nullptr);
  // The time of day as a fraction of a day (0 <= t < 1), to the second.
  TDateTime Time() const;
  // Only the time part of the value counts.
  void SetTime(TDateTime value);
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on) { setReadOnly(on); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kv
