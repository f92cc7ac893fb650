/*
 * Brings Qt's dialogs to German in three steps: the application object made under a German
 * environment, the default locale, and the translation catalogue. MakeQtApplication has to run
 * first, because the system locale that UseGermanLocaleForQt tests by default is read there.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>
#include <cstdlib>

namespace kv {

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtGermanTranslations(QObject* parent) {
  auto* translator = new QTranslator(parent);
  if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QtTranslationsFolder())) {
    // Without this the unused translator would stay with parent until parent goes.
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

bool GermanDatesInEnvironment(const std::function<const char*(const char*)>& getenv) {
  // The order the C library and Qt read them in; an empty variable counts as unset.
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = getenv(name);
    // The first variable with a value decides alone: LC_ALL=en_US.UTF-8 gives false even when LANG
    // is de_DE.UTF-8.
    if (!value || !*value) continue;
    const std::string v = value;
    // Accepts "de", "de_AT" or "de.UTF-8", but not a longer language code that starts with "de".
    // The size test comes first, so v[2] is read when a third character exists.
    return v.rfind("de", 0) == 0 && (v.size() == 2 || v[2] == '_' || v[2] == '.' || v[2] == '@');
  }
  return false;
}

std::unique_ptr<QApplication> MakeQtApplication(int& argc, char** argv) {
  if (GermanDatesInEnvironment([](const char* n) { return std::getenv(n); }))
    return std::make_unique<QApplication>(argc, argv);
  const char* was = std::getenv("LC_ALL");
  const bool wasSet = was != nullptr;
  // Copied before setenv, which may make the pointer from getenv invalid.
  const std::string old = wasSet ? was : "";
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  auto application = std::make_unique<QApplication>(argc, argv);
  (void)QLocale::system();  // read now, while the environment says German
  if (wasSet) ::setenv("LC_ALL", old.c_str(), 1);
  else ::unsetenv("LC_ALL");
  // The application object set the C library's locale from the changed environment.
  std::setlocale(LC_ALL, "");
  return application;
}

QtLocaleChoice UseGermanLocaleForQt(const QLocale& system) {
  if (system.language() == QLocale::German) {
    QLocale::setDefault(system);
    return QtLocaleChoice::SystemKept;
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  return QtLocaleChoice::GermanSet;
}

}  // namespace kv
