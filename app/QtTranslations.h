#pragma once
// Qt's own texts (the buttons and titles of its file, colour and message dialogs) in
// German, as the program's own texts are: Qt's German translation catalogue from the
// system's Qt translations folder (Debian: qt6-translations-l10n), and a German locale
// for what those dialogs format themselves (the files' dates and sizes, month names).
#include <QApplication>
#include <QLocale>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace kv {

// Loads "qtbase_de" and installs it into the application; false when the catalogue is
// missing (Qt then shows its English texts). The translator lives as long as parent.
bool InstallQtGermanTranslations(QObject* parent);

// The folder Qt's translation catalogues are read from.
QString QtTranslationsFolder();

// Whether the environment's locale for dates (LC_ALL, else LC_TIME, else LANG) is a
// German one; getenv answers null for a variable that is not set.
bool GermanDatesInEnvironment(const std::function<const char*(const char*)>& getenv);

// The application object. Qt's file dialog writes dates and sizes in the system's
// locale, which Qt reads from the environment once, while the object is made; where
// that locale is not German the object is made with LC_ALL=de_DE.UTF-8. The environment
// and the C library's locale are put back at once: the programs a job starts and the
// program's own formats see the user's settings. Qt keeps the first locale it read, so
// this comes before any other use of Qt that reads one (QSettings, QFileInfo, QLocale).
std::unique_ptr<QApplication> MakeQtApplication(int& argc, char** argv);

enum class QtLocaleChoice { SystemKept, GermanSet };

// Makes the default locale German when the system's is not: a system in de_AT or de_CH
// keeps its own forms, any other language gets de_DE.
QtLocaleChoice UseGermanLocaleForQt(const QLocale& system = QLocale::system());

}  // namespace kv
