// The search, replace, confirmation and assignment dialogs, driven by keys and clicks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <initializer_list>

#include "foundation/ui/ListBoxAssign.h"
#include "foundation/ui/SearchDialogs.h"

namespace kv {
namespace {

QStringList Items(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

TEST(SearchDialogsTest, OkWithATextOfTheHistoryMovesItToTheTop) {
  TTextSearchDialog d;
  d.SetSearchTextHistory(QStringLiteral("eins\r\nzwei\r\ndrei\r\nvier"));
  d.show();
  auto* box = d.findChild<QComboBox*>(QStringLiteral("cbSearchText"));
  box->setFocus();
  QTest::keyClicks(box, QStringLiteral("drei"));
  QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.GetSearchText(), QStringLiteral("drei"));
  EXPECT_EQ(d.GetSearchTextHistory(), QStringLiteral("drei\r\neins\r\nzwei\r\nvier"));
}

TEST(SearchDialogsTest, CancelAndEmptyTextLeaveTheHistory) {
  for (const bool ok : {false, true}) {
    TTextSearchDialog d;
    d.SetSearchTextHistory(QStringLiteral("a\r\nb"));
    d.SetSearchText(ok ? QString() : QStringLiteral("neu"));
    d.show();
    QTest::mouseClick(d.findChild<QPushButton*>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel")),
                      Qt::LeftButton);
    EXPECT_EQ(d.GetSearchTextHistory(), QStringLiteral("a\r\nb")) << ok;
  }
}

TEST(SearchDialogsTest, OptionsReadBackAndTheReplaceDialogKeepsItsOwnHistory) {
  TTextReplaceDialog d;
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Replace text"));
  EXPECT_EQ(d.size(), QSize(332, 210));
  EXPECT_FALSE(d.GetSearchUp());
  d.SetSearchUp(true);
  d.SetSearchCaseSensitive(true);
  d.SetSearchWholeWords(true);
  EXPECT_TRUE(d.GetSearchUp());
  EXPECT_TRUE(d.GetSearchCaseSensitive());
  EXPECT_TRUE(d.GetSearchWholeWords());
  EXPECT_FALSE(d.GetSearchFromCursor());
  EXPECT_FALSE(d.GetSearchSelectedOnly());
  d.SetSearchText(QStringLiteral("alt"));
  d.SetReplaceTextHistory(QStringLiteral("x"));
  d.SetReplaceText(QStringLiteral("neu"));
  d.show();
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.GetReplaceTextHistory(), QStringLiteral("neu\r\nx"));
  EXPECT_EQ(Items(d.findChild<QComboBox*>(QStringLiteral("cbSearchText"))), QStringList{QStringLiteral("alt")});
}

TEST(SearchDialogsTest, ConfirmationAsksAboveALowMatchAndAnswersByButton) {
  TConfirmReplaceDialog d;
  d.PlaceNearMatch(QRect(100, 50, 600, 300), 200, 260, 276, QStringLiteral("abc"));
  EXPECT_EQ(d.Question(), QString::fromUtf8("Ersetzen von \"abc\"?"));
  EXPECT_EQ(d.pos(), QPoint(200, 260 - d.height() - 4));
  const struct {
    const char* button;
    int result;
  } answers[] = {{"btnReplace", kConfirmYes}, {"btnSkip", kConfirmNo}, {"btnCancel", kConfirmCancel},
                 {"btnReplaceAll", kConfirmYesAll}};
  for (const auto& a : answers) {
    d.show();
    QTest::mouseClick(d.findChild<QPushButton*>(QString::fromLatin1(a.button)), Qt::LeftButton);
    EXPECT_EQ(d.result(), a.result) << a.button;
  }
}

TEST(ListBoxAssignTest, PairsItemsAndEndsWithBlanks) {
  TListBoxAssign d;
  d.ListBox1->addItems({QStringLiteral("Kunde"), QStringLiteral("Name"), QStringLiteral("Ort"), QStringLiteral("PLZ"),
                        QStringLiteral("Tel")});
  d.ListBox2->addItems({QStringLiteral("KUNDENNR"), QStringLiteral("NAME"), QStringLiteral("ORT")});
  d.show();
  QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("b_AddAll")), Qt::LeftButton);
  EXPECT_EQ(d.ListBox3->count(), 3);
  // Nothing selected: the information box answers, nothing is added.
  QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("b_add")), Qt::LeftButton);
  EXPECT_EQ(d.ListBox3->count(), 3);
  d.ListBox1->setCurrentRow(4);
  d.ListBox2->setCurrentRow(2);
  QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("b_add")), Qt::LeftButton);
  ASSERT_EQ(d.ListBox3->count(), 4);
  EXPECT_EQ(d.ListBox3->item(3)->text(), QStringLiteral("Tel\t=\tORT"));
  d.ListBox3->setCurrentRow(1);
  QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("b_del")), Qt::LeftButton);
  QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("b_end")), Qt::LeftButton);
  EXPECT_EQ(d.Assignments(), (QStringList{QStringLiteral("Kunde = KUNDENNR"), QStringLiteral("Ort = ORT"),
                                          QStringLiteral("Tel = ORT")}));
  d.show();
  QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("b_DelAll")), Qt::LeftButton);
  EXPECT_EQ(d.ListBox3->count(), 0);
}

TEST(ListBoxAssignTest, ColorButtonShowsTheHoverColourWhileTheMouseIsOver) {
  TColorButton b;
  b.SetBackColor(Qt::red);
  b.SetHoverColor(Qt::green);
  b.resize(92, 25);
  b.show();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&b, &enter);
  EXPECT_EQ(b.BackColor(), QColor(Qt::green));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&b, &leave);
  EXPECT_EQ(b.BackColor(), QColor(Qt::red));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(SearchDialogsTest, Screenshots) {
  TTextReplaceDialog replace;
  replace.SetSearchText(QStringLiteral("alt"));
  replace.SetReplaceText(QStringLiteral("neu"));
  TConfirmReplaceDialog confirm;
  confirm.PlaceNearMatch(QRect(0, 0, 600, 300), 10, 10, 26, QStringLiteral("alt"));
  TListBoxAssign assign;
  assign.ListBox1->addItems({QStringLiteral("Kunde"), QStringLiteral("Name")});
  assign.ListBox2->addItems({QStringLiteral("KUNDENNR"), QStringLiteral("NAME")});
  assign.b_AddAllClick();
  for (QWidget* w : std::initializer_list<QWidget*>{&replace, &confirm, &assign}) w->show();
  QApplication::processEvents();
  EXPECT_EQ(assign.ListBox3->count(), 2);
  if (const char* dir = std::getenv("KV_SCREENSHOT_DIR")) {
    replace.grab().save(QString::fromUtf8(dir) + QStringLiteral("/replace-dialog.png"));
    confirm.grab().save(QString::fromUtf8(dir) + QStringLiteral("/confirm-dialog.png"));
    assign.grab().save(QString::fromUtf8(dir) + QStringLiteral("/assign-dialog.png"));
  }
}

}  // namespace
}  // namespace kv
