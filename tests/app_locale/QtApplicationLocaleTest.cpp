// The application object the program makes on a system in English: Qt's file dialog
// lists the files' dates German, while the environment (which the programs of a job
// inherit) and the C library's number format stay the user's.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/QtTranslations.h"
#include "support/EnvGuard.h"

namespace kv {
namespace {

TEST(QtApplicationLocale, FileDialogDatesAreGermanOnAnEnglishSystem) {
  // A platform the caller chose stays.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // Qt picks its platform plugin while the application object is made, so this has to stand before
  // MakeQtApplication.
  const test::EnvGuard qpa("QT_QPA_PLATFORM", platform ? platform : "offscreen");
  test::EnvGuard all("LC_ALL");
  test::EnvGuard time("LC_TIME");
  // LC_ALL outranks LC_TIME, which outranks LANG. Only with both gone does LANG make this an
  // English system.
  all.Unset();
  time.Unset();
  const test::EnvGuard lang("LANG", "en_US.UTF-8");
  char tmpl[] = "/tmp/kv-locale-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  std::filesystem::create_directories(root + "/run");
  // The XDG rules want the runtime folder open to its owner alone, mode 0700.
  std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);
  const test::EnvGuard runtime("XDG_RUNTIME_DIR", root + "/run");

  // QApplication keeps references to argc and argv, so they are declared outside the block and
  // outlive it.
  int argc = 1;
  char name[] = "kv_qt_locale_tests";
  char* argv[] = {name, nullptr};
  {
    std::unique_ptr<QApplication> app = MakeQtApplication(argc, argv);
    EXPECT_EQ(std::getenv("LC_ALL"), nullptr);
    EXPECT_STREQ(std::getenv("LANG"), "en_US.UTF-8");
    char number[16];
    // A C library switched to German numbers would print "1,5" here.
    std::snprintf(number, sizeof number, "%.1f", 1.5);
    EXPECT_STREQ(number, "1.5");
    EXPECT_EQ(QLocale::system().language(), QLocale::German);

    QFile f(QString::fromStdString(root + "/brief.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // setFileTime needs an open file. The first close has already written the "x", so no later
    // write moves the time, and Append does not truncate.
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(8, 30)), QFileDevice::FileModificationTime));
    f.close();
    QFileDialog dialog(nullptr, QStringLiteral("Datei"), QString::fromStdString(root));
    // A native dialog would have no tree view to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QString shown;
    QElapsedTimer t;
    t.start();
    // The file model fills in the background, so events must run until the row appears. After 60
    // seconds the text stays empty and the comparison fails.
    while (shown.isEmpty() && t.elapsed() < 60000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      QAbstractItemModel* m = view->model();
      // Column 3 of Qt's file model is the modification date.
      for (int r = 0; m && r < m->rowCount(view->rootIndex()); ++r)
        if (m->index(r, 0, view->rootIndex()).data().toString() == QLatin1String("brief.txt"))
          shown = m->index(r, 3, view->rootIndex()).data().toString();
    }
    EXPECT_EQ(shown.toStdString(), "17.12.26 08:30");
    dialog.close();
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace kv
