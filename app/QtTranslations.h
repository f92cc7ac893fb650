#pragma once
// Qt's own texts (the buttons and titles of its file, colour and message dialogs) in
// German, as the program's own texts are: Qt's German translation catalogue from the
// system's Qt translations folder (Debian: qt6-translations-l10n).
#include <QObject>
#include <QString>

namespace kv {

// Loads "qtbase_de" and installs it into the application; false when the catalogue is
// missing (Qt then shows its English texts). The translator lives as long as parent.
bool InstallQtGermanTranslations(QObject* parent);

// The folder Qt's translation catalogues are read from.
QString QtTranslationsFolder();

}  // namespace kv
