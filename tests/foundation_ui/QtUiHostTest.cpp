#include "foundation/ui/QtUiHost.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/MessageBoxes.h"

namespace kv {
namespace {

std::vector<QPushButton*> ButtonsLeftToRight(QDialog& d) {
  auto list = d.findChildren<QPushButton*>();
  std::vector<QPushButton*> v(list.begin(), list.end());
  std::sort(v.begin(), v.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  return v;
}

TEST(QtUiHostTest, QuestionDialogWithYesNoAndDiscard) {
  std::unique_ptr<QDialog> d(BuildMsgDlg(QStringLiteral("Speichern?"), 3, mbYes | mbNo | mbCancel));
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Zustimmung"));
  const auto b = ButtonsLeftToRight(*d);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0]->text(), QStringLiteral("&Ja"));
  EXPECT_EQ(b[1]->text(), QStringLiteral("&Nein"));
  EXPECT_EQ(b[2]->text(), QStringLiteral("&Verwerfen"));
  EXPECT_NE(d->findChild<QLabel*>(QStringLiteral("Image")), nullptr);
  EXPECT_TRUE(b[0]->isDefault());
  // The buttons stand in one row, centred.
  EXPECT_EQ(b[0]->y(), b[2]->y());
  EXPECT_NEAR(b[0]->x(), d->width() - (b[2]->x() + b[2]->width()), 1);
}

TEST(QtUiHostTest, LongTextWrapsWithinHalfTheScreen) {
  QString words;
  for (int i = 0; i < 300; ++i) words += QStringLiteral("Wort ");
  std::unique_ptr<QDialog> shortDlg(BuildMsgDlg(QStringLiteral("kurz"), 2, mbOK));
  std::unique_ptr<QDialog> longDlg(BuildMsgDlg(words, 2, mbOK));
  const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
  auto* label = longDlg->findChild<QLabel*>(QStringLiteral("Message"));
  ASSERT_NE(label, nullptr);
  EXPECT_LE(label->width(), half);
  EXPECT_GT(longDlg->height(), shortDlg->height());
  EXPECT_EQ(longDlg->findChild<QLabel*>(QStringLiteral("Image")) != nullptr, true);
}

TEST(QtUiHostTest, PlainTypeHasNoIconAndPressedButtonIsTheResult) {
  std::unique_ptr<QDialog> d(BuildMsgDlg(QStringLiteral("x"), 4, mbRetry | mbIgnore));
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Image")), nullptr);
  const auto b = ButtonsLeftToRight(*d);
  ASSERT_EQ(b.size(), 2u);
  QTimer::singleShot(0, b[1], &QPushButton::click);
  EXPECT_EQ(d->exec(), kMrIgnore);
}

TEST(QtUiHostTest, HourglassCursor) {
  QtUiHost host;
  SetUiHost(&host);
  CursorHourglass();
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  CursorDefault();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  SetUiHost(nullptr);
}

}  // namespace
}  // namespace kv
