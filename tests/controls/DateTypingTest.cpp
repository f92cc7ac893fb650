// Digits typed into a date field are taken as typed: a half-typed date is never fitted
// to its month, a whole date counts at once, and a date that does not exist is refused
// when the field is left, with the value from before the typing kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <memory>
#include <vector>

#include "controls/DateTyping.h"
#include "controls/kvlbledt.h"

using namespace kv;

namespace {

void Press(QWidget* w, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
}

// Types the text: digits and separators as the keys they are.
void Type(QWidget* w, const char* keys) {
  for (const char* k = keys; *k; ++k) {
    const QChar c = QLatin1Char(*k);
    const int key = c.isDigit() ? Qt::Key_0 + (*k - '0') : c == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_Minus;
    Press(w, key, QString(c));
  }
}

// The messages of the refused dates.
struct Refusals {
  explicit Refusals(TkvDateEdit* field) {
    QObject::connect(field, &TkvDateEdit::Refused, [this](const QString& m) { messages.push_back(m); });
  }
  std::vector<QString> messages;
};

void Leave(QWidget* w) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(w, &out);
}

enum class End { Leave, Escape };

struct TypedCase {
  const char* name;
  const char* keys;
  End end;
  const char* shownWhileTyping;  // the field's text before it is left
  const char* result;            // the date afterwards
  const char* refusal;           // part of the message; empty when nothing is refused
  friend void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }
};

const TypedCase kCases[] = {
    // The day of a leap year's 29 February stands before the year that makes it exist.
    {"LeapDayTypedBeforeItsYear", "29022028", End::Leave, "29.02.2028", "29.02.2028", ""},
    {"LeapDayOfAYearWithoutOne", "2902", End::Leave, "29.02.2100", "31.12.2100", "\"29.02.2100\" gibt es nicht"},
    {"ThirtyFirstOfAShortMonth", "3104", End::Leave, "31.04.2100", "31.12.2100", "\"31.04.2100\" gibt es nicht"},
    {"MonthThirteen", "0113", End::Leave, "01.13.2100", "31.12.2100", "gibt es nicht"},
    {"DayZero", "00", End::Leave, "00.12.2100", "31.12.2100", "gibt es nicht"},
    {"SeparatorsCloseASection", "1.3.2027", End::Leave, "1.3.2027", "01.03.2027", ""},
    {"TwoDigitYear", "150328", End::Leave, "15.03.28", "15.03.2028", ""},
    {"OnlyTheDay", "15", End::Leave, "15.12.2100", "15.12.2100", ""},
    {"EscapeTakesTheTypingBack", "2902", End::Escape, "29.02.2100", "31.12.2100", ""},
    {"EscapeAfterAWholeDate", "01012030", End::Escape, "01.01.2030", "31.12.2100", ""},
};

class DateTypingTest : public testing::TestWithParam<TypedCase> {
 protected:
  void SetUp() override {
    page_ = std::make_unique<QWidget>();
    field_ = new TkvDateEdit(page_.get());
    field_->SetDate(static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(2100, 12, 31))));
    ASSERT_EQ(field_->text(), QStringLiteral("31.12.2100"));
    field_->findChild<QLineEdit*>()->setCursorPosition(0);
  }
  QString Shown() const { return field_->date().toString(QStringLiteral("dd.MM.yyyy")); }
  std::unique_ptr<QWidget> page_;
  TkvDateEdit* field_ = nullptr;
};

TEST_P(DateTypingTest, TypedSequence) {
  const TypedCase& c = GetParam();
  Refusals refused(field_);
  Type(field_, c.keys);
  EXPECT_EQ(field_->text(), QString::fromLatin1(c.shownWhileTyping)) << "the field shows what was typed";
  EXPECT_TRUE(field_->Typing());
  if (c.end == End::Escape) Press(field_, Qt::Key_Escape);
  else Leave(field_);
  EXPECT_FALSE(field_->Typing());
  EXPECT_EQ(Shown(), QString::fromLatin1(c.result));
  EXPECT_EQ(field_->text(), QString::fromLatin1(c.result)) << "the field shows its value again";
  if (*c.refusal) {
    ASSERT_EQ(refused.messages.size(), 1U);
    const QString& message = refused.messages.front();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.refusal))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Das Feld beh\u00e4lt 31.12.2100"))) << message.toStdString();
  } else {
    EXPECT_TRUE(refused.messages.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DateTypingTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TypedCase>& p) { return std::string(p.param.name); });

// A whole date that exists counts while the field still has the focus; a half-typed
// one leaves the value alone.
TEST(DateTypingValue, AWholeDateCountsAtOnceAHalfTypedOneNot) {
  QWidget page;
  auto* field = new TkvDateEdit(&page);
  field->SetDate(static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(2100, 12, 31))));
  field->findChild<QLineEdit*>()->setCursorPosition(0);
  int changes = 0;
  QObject::connect(field, &TkvDateEdit::Changed, [&] { ++changes; });
  Type(field, "2");
  EXPECT_EQ(changes, 0) << "one digit of the day";
  Type(field, "9");
  EXPECT_EQ(field->date(), QDate(2100, 12, 29));
  Type(field, "02");
  EXPECT_EQ(field->date(), QDate(2100, 12, 29)) << "29.02.2100 does not exist: the value waits";
  Type(field, "2028");
  EXPECT_EQ(field->date(), QDate(2028, 2, 29));
  EXPECT_EQ(changes, 2);
}

// A field without a date: a refused date leaves it empty.
TEST(DateTypingValue, AnEmptyFieldStaysEmptyWhenTheDateIsRefused) {
  QWidget page;
  auto* field = new TkvDateEdit(&page);
  ASSERT_FALSE(field->HasDate());
  field->findChild<QLineEdit*>()->setCursorPosition(0);
  Refusals refused(field);
  Type(field, "3102");
  Leave(field);
  EXPECT_FALSE(field->HasDate());
  ASSERT_EQ(refused.messages.size(), 1U);
  EXPECT_TRUE(refused.messages.front().contains(QStringLiteral("bleibt leer")));
}

// The sections follow the field's picture, whatever its order.
TEST(DateTypingSections, YearFirstPicture) {
  DateTyping t(QStringLiteral("yyyy-MM-dd"), QDate(2100, 12, 31));
  t.StartAt(0);
  for (int d : {2, 0, 2, 8, 0, 2, 2, 9}) t.Digit(d);
  EXPECT_EQ(t.Text(), QStringLiteral("2028-02-29"));
  EXPECT_EQ(t.Date(), QDate(2028, 2, 29));
  t.StartAt(5);
  t.Digit(1);
  t.Digit(3);
  EXPECT_FALSE(t.Date().isValid());
}

}  // namespace
