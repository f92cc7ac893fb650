// The run-time input dialog's form, driven by keys and clicks, and tXdialog through the
// Qt window host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "foundation/XDialog.h"
#include "foundation/ui/QtUiHost.h"
#include "foundation/ui/XDialogForm.h"

namespace kv {
namespace {

XDialogLayout Layout(const std::string& markup, XDialogValues& v) {
  return XDialogBuild(markup, true, v, &MeasureXDialogText, Now());
}

template <typename W>
W* Child(const QDialog& d, const char* name) {
  return d.findChild<W*>(QString::fromLatin1(name));
}

// Saves the form as a PNG when KV_SCREENSHOT_DIR names a folder.
void Screenshot(QWidget& w, const char* name) {
  if (const char* dir = std::getenv("KV_SCREENSHOT_DIR"))
    w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

const char* const kSeconds =
    "<T0>Zeit in Sekunden umrechnen</T0>    <I1>Tag</I1> <I1(>0</I1(> <I1)>999</I1)>    <I1=>1</I1=>"
    "<X> <I2>Std</I2> <I2(>0</I2(> <I2)>9999</I2)>   <I2=>2</I2=><X> <I3>Min</I3> <I3(>0</I3(> <I3)>99999</I3)>  "
    "<I3=>3</I3=><X> <I4>Sek</I4> <I4(>0</I4(> <I4)>999999</I4)> <I4=>4</I4=>";

TEST(XDialogFormTest, SecondsFormShowsItsFieldsRowByRowAndHandsBackTheEntries) {
  XDialogValues v;
  const XDialogLayout form = Layout(kSeconds, v);
  XDialogWindow d(form, v);
  d.show();
  Screenshot(d, "xdialog_seconds");
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Zeit in Sekunden umrechnen"));
  auto* days = Child<QSpinBox>(d, "I1");
  auto* hours = Child<QSpinBox>(d, "I2");
  ASSERT_TRUE(days && hours);
  EXPECT_EQ(days->value(), 1);
  EXPECT_EQ(days->maximum(), 999);
  EXPECT_EQ(days->geometry().left(), 75);
  EXPECT_EQ(hours->geometry().left(), 75);
  EXPECT_EQ(hours->geometry().top(), days->geometry().top() + 24);
  EXPECT_EQ(Child<QLabel>(d, "I1Label")->text(), QStringLiteral("Tag"));
  EXPECT_LE(Child<QLabel>(d, "I1Label")->geometry().right(), 75 - 4);

  days->setFocus();
  days->selectAll();
  QTest::keyClicks(days, QStringLiteral("12"));
  hours->selectAll();
  hours->setFocus();
  hours->selectAll();
  QTest::keyClicks(hours, QStringLiteral("99999"));  // beyond the bound: stays within 9999
  QTest::mouseClick(Child<QPushButton>(d, "xOK"), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  d.TakeValues(v);
  EXPECT_EQ(v.integers[1], 12);
  EXPECT_LE(v.integers[2], 9999);
  EXPECT_EQ(v.integers[4], 4);
}

TEST(XDialogFormTest, EnterMovesOnWithSeveralFieldsAndConfirmsWithOne) {
  XDialogValues v;
  XDialogWindow several(Layout("<S>a</S><S>b</S>", v), v);
  several.show();
  QApplication::setActiveWindow(&several);
  auto* first = Child<QLineEdit>(several, "S1");
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(several.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(several, "S2"));

  XDialogWindow one(Layout("<S>a</S>", v), v);
  one.show();
  QApplication::setActiveWindow(&one);
  Child<QLineEdit>(one, "S1")->setFocus();
  QTest::keyClicks(Child<QLineEdit>(one, "S1"), QStringLiteral("Meier"));
  QTest::keyClick(Child<QLineEdit>(one, "S1"), Qt::Key_Return);
  EXPECT_EQ(one.result(), QDialog::Accepted);
  one.TakeValues(v);
  EXPECT_EQ(v.texts[1], "Meier");
}

TEST(XDialogFormTest, EmptyMarkupShowsTheDefaultsAndEnterConfirms) {
  XDialogValues v;
  XDialogWindow d(Layout("", v), v);
  d.show();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("xDialog-Abfrage"));
  EXPECT_EQ(Child<QLabel>(d, "L0")->text(), QString::fromUtf8("F\xC3\xBCllen Sie die nachfolgenden Felder aus."));
  EXPECT_EQ(Child<QPushButton>(d, "xOK")->text(), QStringLiteral("&OK"));
  EXPECT_EQ(Child<QPushButton>(d, "xCancel")->text(), QStringLiteral("&Abbrechen"));
  EXPECT_EQ(Child<QPushButton>(d, "xCancel")->geometry().right() + 1, d.width() - 50);
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(XDialogFormTest, EscapeCancelsButNotInAMemoWhereEnterMakesANewLine) {
  XDialogValues v;
  XDialogWindow d(Layout("<M>Notiz</M><I>x</I>", v), v);
  d.show();
  QApplication::setActiveWindow(&d);
  auto* memo = Child<QPlainTextEdit>(d, "M1");
  memo->setFocus();
  QTest::keyClicks(memo, QStringLiteral("eins"));
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, QStringLiteral("zwei"));
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("eins\nzwei"));
  auto* spin = Child<QSpinBox>(d, "I1");
  spin->setFocus();
  QTest::keyClick(spin, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.isVisible());
}

TEST(XDialogFormTest, ShortcutFormShowsItsBoxesAndReadsThemBySlot) {
  XDialogValues v;
  const char* markup =
      "<T0>KARVENO Verkn\xC3\xBCpfung anlegen</T0><L0>Ziel(e) f\xC3\xBCr die Verkn\xC3\xBCpfung ausw\xC3\xA4hlen</L0>"
      "<B1>Link</B1><B1:>auf den Desktop</B1:><B7>Link</B7><B7:>in die Zwischenablage</B7:>"
      "<L2>Welche Option(en) sollen eingestellt werden?<B5>Aktion</B5><B5:>sofort ausf\xC3\xBChren</B5:>";
  XDialogWindow d(Layout(markup, v), v);
  d.show();
  auto* desktop = Child<QCheckBox>(d, "B1");
  auto* now = Child<QCheckBox>(d, "B5");
  ASSERT_TRUE(desktop && now && Child<QCheckBox>(d, "B7"));
  EXPECT_EQ(desktop->text(), QStringLiteral("auf den Desktop"));
  // A box text longer than ten characters ends its row, and the form shows it whole.
  EXPECT_EQ(desktop->geometry().left(), 240);
  EXPECT_LE(Child<QCheckBox>(d, "B7")->geometry().right(), d.width());
  QTest::mouseClick(now, Qt::LeftButton, {}, QPoint(6, now->height() / 2));
  Screenshot(d, "xdialog_shortcut");
  QTest::mouseClick(Child<QPushButton>(d, "xOK"), Qt::LeftButton);
  d.TakeValues(v);
  EXPECT_TRUE(v.booleans[5]);
  EXPECT_FALSE(v.booleans[1]);
}

TEST(XDialogFormTest, EveryKindShowsItsKeptValue) {
  XDialogValues v;
  v.texts[1] = "Text";
  v.amounts[1] = 123456;  // 12,3456
  v.dates[1] = EncodeDate(2024, 2, 29);
  v.times[1] = EncodeTime(8, 15, 30);
  XDialogWindow d(XDialogBuild("<S>s</S><C>c</C><D>d</D><Z>z</Z>", false, v, &MeasureXDialogText, Now()), v);
  d.show();
  Screenshot(d, "xdialog_kinds");
  EXPECT_EQ(Child<QLineEdit>(d, "S1")->text(), QStringLiteral("Text"));
  EXPECT_EQ(Child<QDateEdit>(d, "D1")->date(), QDate(2024, 2, 29));
  EXPECT_EQ(Child<QDateEdit>(d, "D1")->text(), QStringLiteral("29.02.2024"));
  XDialogValues back;
  d.TakeValues(back);
  EXPECT_EQ(back.amounts[1], 123500);  // shown with two decimals
  EXPECT_EQ(back.dates[1], EncodeDate(2024, 2, 29));
  EXPECT_DOUBLE_EQ(back.times[1], EncodeTime(8, 15, 30));
}

class XDialogHostTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUiHost(&host_); }
  void TearDown() override { SetUiHost(nullptr); }
  QtUiHost host_;
};

// Answers the modal form once it is shown.
void Answer(const std::function<void(QDialog&)>& act) {
  QTimer::singleShot(0, [act] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    act(*d);
  });
}

TEST_F(XDialogHostTest, ExecuteKeepsTheEntriesOfOkAndTheValueTagsOfCancel) {
  tXdialog x;
  Answer([](QDialog& d) {
    auto* spin = Child<QSpinBox>(d, "I1");
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("77"));
    QTest::mouseClick(Child<QPushButton>(d, "xOK"), Qt::LeftButton);
  });
  EXPECT_TRUE(x.Execute("<I>Wert</I><I=>5</I=>"));
  EXPECT_EQ(x.GetInteger(1), 77);

  Answer([](QDialog& d) {
    auto* spin = Child<QSpinBox>(d, "I1");
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("88"));
    QTest::mouseClick(Child<QPushButton>(d, "xCancel"), Qt::LeftButton);
  });
  EXPECT_FALSE(x.Execute("<I>Wert</I><I=>6</I=>"));
  EXPECT_EQ(x.GetInteger(1), 6);
}

}  // namespace
}  // namespace kv
