// The application object of the window module on a system in English: the locale Qt's
// dialogs format with is German, also after the module's own set-up (Qt's settings
// folder, the icon, the translations), which reads the locale itself when it comes first.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/host/ProgramHost.h"

extern "C" kv::WindowParts* karveno_window_parts();

namespace kv {
namespace {

TEST(WindowPartsLocale, QtDialogsFormatGermanOnAnEnglishSystem) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_TIME");
  ::setenv("LANG", "en_US.UTF-8", 1);
  char tmpl[] = "/tmp/kv-wlocale-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  std::filesystem::create_directories(root + "/run");
  std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);

  int argc = 1;
  char name[] = "kv_qt_window_locale_tests";
  char* argv[] = {name, nullptr};
  {
    std::unique_ptr<QCoreApplication> app = karveno_window_parts()->Application(argc, argv);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(std::getenv("LC_ALL"), nullptr) << "the programs of a job see the user's locale";
    EXPECT_EQ(QLocale::system().language(), QLocale::German);
    EXPECT_EQ(QLocale::system().monthName(12, QLocale::ShortFormat).toStdString(), "Dez.");
    EXPECT_EQ(QLocale::system().toString(QDate(2026, 12, 1), QLocale::ShortFormat).toStdString(), "01.12.26");
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace kv
