#include "foundation/ui/WaitWindow.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/SystemHelpers.h"
#include "foundation/UiHost.h"
#include "foundation/ui/QtUiHost.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

QPushButton* Button(TF& w, const char* name) { return w.findChild<QPushButton*>(QString::fromLatin1(name)); }
QLabel* Label(TF& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name)); }

// Runs `what` once the message stands (the modal loop has started).
void WhenShown(TF& w, std::function<void()> what) {
  QTimer::singleShot(0, &w, [&w, what = std::move(what)] {
    QTRY_VERIFY(w.isVisible());
    what();
  });
}

TEST(WaitWindowTest, TheCountdownClosesWithOkAndLogsTheResultWord) {
  TF w;
  std::vector<QString> captions;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (captions.empty() || captions.back() != w.windowTitle()) captions.push_back(w.windowTitle());
  });
  watch.start(50);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(w.ShowMessage("Kopie fertig", 1, kWaitPopupFlags));
  // One second shows 00 : 00 : 01, then 00 : 00 : 00 and closes at the second tick.
  EXPECT_GE(clock.elapsed(), 1900);
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(captions.front(), QStringLiteral("warten ... 00 : 00 : 01 ... warten"));
  EXPECT_EQ(captions.back(), QStringLiteral("warten ... 00 : 00 : 00 ... warten"));
  EXPECT_EQ(w.Logbuch().Items[0], "Kopie fertig Information");
  EXPECT_FALSE(w.isVisible());
}

TEST(WaitWindowTest, ClosedByTheWindowItIsCancelled) {
  TF w;
  WhenShown(w, [&] { w.close(); });
  EXPECT_FALSE(w.ShowMessage("Kopie fertig", 5, kWaitPopupFlags));
  EXPECT_EQ(w.Logbuch().Items[0], "Kopie fertig abgebrochen");
}

TEST(WaitWindowTest, YesAndNoMeetAtTheMiddleOfTheButtonPanel) {
  TF w;
  WhenShown(w, [&] {
    QPushButton* yes = Button(w, "BTN1");
    QPushButton* no = Button(w, "BTN2");
    EXPECT_TRUE(yes->isVisible() && no->isVisible());
    EXPECT_EQ(yes->text(), QStringLiteral("&Ja"));
    EXPECT_EQ(no->text(), QStringLiteral("&Nein"));
    EXPECT_EQ(Label(w, "Info2")->text(), QStringLiteral("Wiederholen ..."));
    EXPECT_EQ(Label(w, "Info1")->text(), QStringLiteral("\nNoch einmal versuchen?"));
    const int middle = yes->parentWidget()->width() / 2;
    EXPECT_EQ(no->x(), middle);
    EXPECT_EQ(yes->x() + yes->width(), middle);
    EXPECT_EQ(yes->y(), no->y());
    if (const char* dir = std::getenv("KV_SCREENSHOT_DIR"))
      w.grab().save(QString::fromUtf8(dir) + QStringLiteral("/wait-window.png"));
    QTest::mouseClick(no, Qt::LeftButton);
  });
  EXPECT_FALSE(w.ShowMessage("Noch einmal versuchen?", 30, 3));
  EXPECT_EQ(w.Logbuch().Items[0], "Noch einmal versuchen? abgebrochen");
}

TEST(WaitWindowTest, WithoutSecondsItWaitsForAButton) {
  TF w;
  WhenShown(w, [&] {
    EXPECT_EQ(w.windowTitle(), QStringLiteral("warten ... ? ... warten"));
    EXPECT_FALSE(w.CountdownActive());
    QPushButton* ok = Button(w, "BTN1");
    EXPECT_TRUE(ok->isVisible());
    EXPECT_FALSE(Button(w, "BTN2")->isVisible());
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  EXPECT_TRUE(w.ShowMessage("Bitte bestätigen", 0, kWaitPopupFlags));
  EXPECT_EQ(w.Logbuch().Items[0], "Bitte bestätigen Information");
}

TEST(WaitWindowTest, TheFirstMessageEndsThePeriodicListSave) {
  TF w;
  EXPECT_TRUE(w.ListSaveTimerActive());
  WhenShown(w, [&] { QTest::mouseClick(Button(w, "BTN1"), Qt::LeftButton); });
  EXPECT_TRUE(w.ShowMessage("erste", 0, kWaitPopupFlags));
  EXPECT_FALSE(w.ListSaveTimerActive());
  EXPECT_FALSE(w.CountdownActive());
}

TEST(WaitWindowTest, TheMessageListPopsUpThroughTheHost) {
  QtUiHost host;
  TF& w = host.WaitWindow();
  WhenShown(w, [&] {
    QPushButton* ok = Button(w, "BTN1");
    // One button, centred in the button panel.
    EXPECT_EQ(ok->x() + ok->width() / 2, ok->parentWidget()->width() / 2);
    if (const char* dir = std::getenv("KV_SCREENSHOT_DIR"))
      w.grab().save(QString::fromUtf8(dir) + QStringLiteral("/wait-window-information.png"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  EXPECT_TRUE(host.ShowPopupMessage("Fehler beim Lesen der Datei /daten/kunden.csv: Zugriff verweigert", kWaitPopupFlags, 5));
  EXPECT_EQ(w.Logbuch().Items[0], "Fehler beim Lesen der Datei /daten/kunden.csv: Zugriff verweigert Information");
  EXPECT_EQ(&host.WaitWindow(), &w);
}

TEST(WaitWindowTest, HotKeysTurnTheClipboardIntoColumns) {
  struct Case {
    const char* name;
    int id;
    QString in;
    QString out;
  };
  const std::vector<Case> cases = {
      {"columns", 0xC0C0, QStringLiteral("Name$Ort\nMayer$Bonn"),
       QStringLiteral(" Name   Ort   \r\n Mayer  Bonn  \r\n")},
      {"second key", 0xC0C1, QStringLiteral("ab\nabcd"), QStringLiteral(" ab   \r\n abcd \r\n")},
      {"empty line: unchanged", 0xC0C0, QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\r\n\r\nb")},
      {"other key: unchanged", 0x1234, QStringLiteral("a$b"), QStringLiteral("a$b")},
  };
  TF w;
  for (const Case& c : cases) {
    QGuiApplication::clipboard()->setText(c.in);
    w.HotKey(c.id);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.out) << c.name;
  }
  QGuiApplication::clipboard()->setText(QStringLiteral("a\n\nb"));
  EXPECT_FALSE(ClipboardColumnize().ok());
}

TEST(WaitWindowTest, RemoteSupportAsksFirstAndSaysWhenItIsMissing) {
  test::TempDir dir;
  SetProgramPathForTesting(dir.Path("karveno"));
  struct Box {
    std::string title, text;
    bool okCancel;
  };
  for (const bool answer : {false, true}) {
    std::vector<Box> boxes;
    TF::SetBoxesForTesting([&](const std::string& title, const std::string& text, bool okCancel) {
      boxes.push_back({title, text, okCancel});
      return answer;
    });
    TF w;
    w.a_kvn_teamExecute();
    ASSERT_EQ(boxes.size(), answer ? 2u : 1u);
    EXPECT_EQ(boxes[0].title, "Hilfe-Fernwartung");
    EXPECT_TRUE(boxes[0].okCancel);
    if (answer) {
      EXPECT_EQ(boxes[1].title, "Info");
      EXPECT_EQ(boxes[1].text, ":-( Das Fernwartungsprogramm ist auf Ihrem System leider nicht installiert. )-: ");
    }
  }
  TF::SetBoxesForTesting(nullptr);
  SetProgramPathForTesting("");
}

}  // namespace
}  // namespace kv
