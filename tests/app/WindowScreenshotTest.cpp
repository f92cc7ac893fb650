// Shows the main window page by page, at the start size 1280 x 860 and at 1024 x 768, and takes a picture for each page: on an X display
// (Xvfb) of the whole screen (xwd of the root window), on the offscreen platform of the
// window itself (QWidget::grab). Runs only when KV_WINDOW_SCREENSHOT_DIR names a folder;
// see docs/SCREENSHOT.md.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/MainWindow.h"
#include "foundation/SilentMode.h"
#include "jobs/lifecycle/InstanceLock.h"
#include "jobs/jobfile/PasswordEnvelope.h"

namespace kv {
namespace {

void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(WindowScreenshot, EveryOptionPage) {
  const char* dir = std::getenv("KV_WINDOW_SCREENSHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "KV_WINDOW_SCREENSHOT_DIR not set";
  const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
  char tmpl[] = "/tmp/kv-shot-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  for (const char* d : {"cwd", "prog", "tmp", "data", "run"}) std::filesystem::create_directories(root + "/" + d);
  ::chmod((root + "/run").c_str(), 0700);
  SetPasswordKeyFileForTesting(root + "/key/password.key");
  StartInput in;
  in.folders.current = root + "/cwd/";
  in.folders.program = root + "/prog/";
  in.folders.temp = root + "/tmp/";
  in.folders.appData = root + "/data/";
  in.args = {root + "/cwd/jobs.kvc", "/Q=/daten/quelle", "/Z=/sicherung/ziel", "/XFS=2"};
  {
    AppState app;
    TKARVENOF w(app, in);
    w.show();
    Settle(500);
    // The start size and a small screen's.
    for (const QSize size : {QSize(1280, 860), QSize(1024, 768)}) {
    w.setGeometry(0, 0, size.width(), size.height());
    Settle(500);
    for (int i = 0; i < w.Pages()->count(); ++i) {
      w.Pages()->setCurrentIndex(i);
      Settle(400);
      std::string name = w.Pages()->tabText(i).toStdString();
      for (char& c : name)
        if (c == '/') c = '-';
      auto shoot = [&](const std::string& out) {
        if (onX) {
          const std::string cmd = "xwd -root -silent | convert xwd:- '" + out + "'";
          EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        } else {
          EXPECT_TRUE(w.grab().save(QString::fromStdString(out))) << out;
        }
      };
      const std::string base = std::string(dir) + "/" + std::to_string(size.width()) + "-page-" + std::to_string(i) + "-" + name;
      shoot(base + ".png");
      // A page taller than the window: its lower part as well.
      if (auto* area = qobject_cast<QScrollArea*>(w.Pages()->widget(i));
          area && area->verticalScrollBar()->maximum() > 0) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        Settle(300);
        shoot(base + "-unten.png");
        area->verticalScrollBar()->setValue(0);
      }
    }
    }
    w.close();
    Settle(200);
  }
  ReleaseInstanceLocksForTesting();
  SetPasswordKeyFileForTesting("");
  SilentMode = false;
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace kv
