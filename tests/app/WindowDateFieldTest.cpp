// "Freigabe bis" takes the date as typed: a half-typed date is never fitted to its month
// (29022028 saves 29.02.2028), and a date that does not exist is refused with a German
// message when the field is left, the old date staying and the focus back on the field.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QTest>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"

namespace kv {
namespace {

using test::WindowTest;

constexpr const char* kOneJob =
    "[JobList]\r\n0Nachtlauf=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/daten\r\n\r\n"
    "[common]\r\nFormVersion=0\r\n\r\n";

struct DateCase {
  const char* name;
  const char* typed;
  QDate saved;
  bool refused;
  friend void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }
};

const DateCase kCases[] = {
    {"LeapDayBeforeItsYear", "29022028", QDate(2028, 2, 29), false},
    {"LeapDayOf2100DoesNotExist", "2902", QDate(2100, 12, 31), true},
    {"ThirtyFirstOfApril", "31042030", QDate(2100, 12, 31), true},
    {"DayAndMonth", "0103", QDate(2100, 3, 1), false},
};

// A box that takes the keyboard while it is open, as a real one does: its own window is
// the active one and goes with the answer.
class BoxTakingTheKeyboard : public test::RecordingBoxes {
 public:
  bool ShowErrorBox(const std::string& t) override {
    {
      QWidget box;
      box.show();
      box.activateWindow();
      WindowTest::RunUntil([&] { return QApplication::activeWindow() == &box; }, 5000);
      activeWhileShown = QApplication::activeWindow() == &box;
    }
    return RecordingBoxes::ShowErrorBox(t);
  }
  bool activeWhileShown = false;
};

class WindowDateField : public WindowTest, public ::testing::WithParamInterface<DateCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetUiHost(&keyboardBox);
  }
  BoxTakingTheKeyboard keyboardBox;
};

TEST_P(WindowDateField, TypedIntoFreigabeBisAndSaved) {
  const DateCase& c = GetParam();
  ASSERT_TRUE(WriteFileAtomic(file, kOneJob));
  in.args = {file};
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1280, 900);
  w.show();
  Pump();
  w.ShowPage("Planung");
  Pump();
  auto* field = qobject_cast<TkvDateEdit*>(w.Binder().Editor("ProgStopDatum"));
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->text(), QStringLiteral("31.12.2100"));
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Home);
  QTest::keyClicks(field, QString::fromLatin1(c.typed));
  QTest::keyClick(field, Qt::Key_Tab);
  Pump();
  if (c.refused) {
    ASSERT_TRUE(keyboardBox.activeWhileShown) << "the box had the keyboard";
    RunUntil([&] { return QApplication::focusWidget() == field; }, 5000);
  }
  const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(c.saved));
  EXPECT_EQ(app.Session.Opt("ProgStopDatum").Date(), days);
  EXPECT_EQ(field->text(), c.saved.toString(QStringLiteral("dd.MM.yyyy")));
  int errorBoxes = 0;
  for (const std::string& shown : keyboardBox.shown)
    if (shown.rfind("EDas Datum ", 0) == 0) {
      ++errorBoxes;
      EXPECT_NE(shown.find("gibt es nicht"), std::string::npos) << shown;
      EXPECT_NE(shown.find("Das Feld beh\xC3\xA4lt 31.12.2100"), std::string::npos) << shown;
    }
  EXPECT_EQ(errorBoxes, c.refused ? 1 : 0);
  // A refused date is mended where it was typed, in the window that has the keyboard
  // again; a good one lets the focus go on.
  EXPECT_EQ(QApplication::focusWidget() == field, c.refused) << "the focus after the date";
  EXPECT_EQ(QApplication::activeWindow(), &w);
  w.Action("A_Sichern")->trigger();
  Pump();
  EXPECT_EQ(IniFile(file).ReadString("common", "ProgStopDatum_Date", ""), c.refused ? "73415" : std::to_string(static_cast<long long>(days)));
  w.close();
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowDateField, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DateCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv
