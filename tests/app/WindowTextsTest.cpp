// What users read besides the options: the log book in a font of fixed width, Qt's own
// dialog texts in German.
#include <gtest/gtest.h>

#include <QDate>
#include <QFontInfo>
#include <QLocale>
#include <QPlainTextEdit>
#include <map>
#include <string>

#include "WindowTestUtil.h"
#include "app/QtTranslations.h"

namespace kv {
namespace {

using test::WindowTest;

// Checks German texts and formats at four points: the font of the log book memos in a real window,
// Qt's translated dialog strings, the choice of date language from environment variables, and Qt's
// default locale. The window test builds on the temporary folders of WindowTest, while the others
// need no window. The last two are driven by tables that pass the environment or system locale in
// as data, so the result does not hang on the machine's own settings. Translations and the default
// locale belong to the whole process, and the locale fixture puts the latter back.
class WindowTexts : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Must follow the base SetUp, which fills in the path, and come before a test builds its
    // window from this input.
    in.args = {file};
  }
};

TEST_F(WindowTexts, LogBookMemosUseAFixedWidthFont) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  for (const char* name : {"dxMemoAll", "dxMemoErr", "dxMemoFile", "dxMemoSql"}) {
    SCOPED_TRACE(name);
    QPlainTextEdit* memo = w.Memo(name);
    ASSERT_NE(memo, nullptr);
    // QFontInfo tells which font was really matched, so a fixed-width request that falls back to a
    // proportional font fails here.
    EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch());
  }
  w.close();
}

TEST(QtTranslations, QtsDialogTextsAreGerman) {
  QObject owner;
  ASSERT_TRUE(InstallQtGermanTranslations(&owner)) << QtTranslationsFolder().toStdString();
  // translate() returns the source text when no catalog has an entry, so a missing translation
  // shows up as "Cancel".
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Abbrechen");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Suchen in:");
}

struct EnvironmentCase {
  const char* name;
  // A name left out counts as unset, which differs from a name with an empty value.
  std::map<std::string, std::string> variables;
  bool german;
};

class EnvironmentDates : public ::testing::TestWithParam<EnvironmentCase> {};

// LC_ALL before LC_TIME before LANG, as the C library and Qt read them.
TEST_P(EnvironmentDates, AreGermanOnlyWhereTheDateLocaleIs) {
  const EnvironmentCase& c = GetParam();
  // Stands in for getenv: null for an absent name, otherwise a pointer into the map, which
  // outlives the call.
  const bool german = GermanDatesInEnvironment([&](const char* n) -> const char* {
    auto it = c.variables.find(n);
    return it == c.variables.end() ? nullptr : it->second.c_str();
  });
  EXPECT_EQ(german, c.german);
}

// PlainC expects false because LC_ALL=C.UTF-8 outranks LANG=de_DE.UTF-8. An empty LC_ALL is passed
// over, so LANG=de_DE decides. "dsb_DE" has the country DE but another language, so neither the
// country nor a leading "d" may be enough.
INSTANTIATE_TEST_SUITE_P(
    Variables, EnvironmentDates,
    ::testing::Values(EnvironmentCase{"Nothing", {}, false},
                      EnvironmentCase{"EnglishLang", {{"LANG", "en_US.UTF-8"}}, false},
                      EnvironmentCase{"PlainC", {{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, false},
                      EnvironmentCase{"GermanLang", {{"LANG", "de_DE.UTF-8"}}, true},
                      EnvironmentCase{"AustrianLang", {{"LANG", "de_AT"}}, true},
                      EnvironmentCase{"SwissAll", {{"LC_ALL", "de_CH.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, true},
                      EnvironmentCase{"EnglishTimeOverGermanLang", {{"LC_TIME", "en_GB.UTF-8"}, {"LANG", "de_DE"}}, false},
                      EnvironmentCase{"GermanTimeOverEnglishLang", {{"LC_TIME", "de_DE.UTF-8"}, {"LANG", "en_US"}}, true},
                      EnvironmentCase{"EmptyAllCountsAsUnset", {{"LC_ALL", ""}, {"LANG", "de_DE"}}, true},
                      EnvironmentCase{"DanishIsNotGerman", {{"LANG", "da_DK.UTF-8"}}, false},
                      EnvironmentCase{"LowerSorbianIsNotGerman", {{"LANG", "dsb_DE.UTF-8"}}, false}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& p) { return std::string(p.param.name); });

struct LocaleCase {
  const char* name;
  QLocale system;
  QtLocaleChoice choice;
  QLocale::Country country;  // of the default locale afterwards
  const char* december;      // the month's name in a long date
};

class QtLocaleDefault : public ::testing::TestWithParam<LocaleCase> {
 protected:
  void TearDown() override { QLocale::setDefault(kept_); }

 private:
  // Copies the default locale when the fixture is constructed, before the test body changes it.
  QLocale kept_;
};

// Qt's dialogs format dates with the default locale: German unless the system speaks
// German already.
TEST_P(QtLocaleDefault, IsGermanForQtsOwnDialogs) {
  const LocaleCase& c = GetParam();
  EXPECT_EQ(UseGermanLocaleForQt(c.system), c.choice);
  // Must be constructed after the call above, since a QLocale takes the default in force at its
  // construction.
  const QLocale now;
  EXPECT_EQ(now.language(), QLocale::German);
  EXPECT_EQ(now.country(), c.country);
  EXPECT_TRUE(now.toString(QDate(2026, 12, 17), QLocale::LongFormat).contains(QString::fromUtf8(c.december)))
      << now.toString(QDate(2026, 12, 17), QLocale::LongFormat).toStdString();
  // Six characters cover day and month and leave out the year, whose digits may differ by country.
  EXPECT_EQ(now.toString(QDate(2026, 12, 17), QLocale::ShortFormat).left(6).toStdString(), "17.12.");
}

// Where the system's German is kept, its country must survive too: the Austrian row expects
// Austria, not Germany.
INSTANTIATE_TEST_SUITE_P(
    Systems, QtLocaleDefault,
    ::testing::Values(
        LocaleCase{"EnglishSystem", QLocale(QLocale::English, QLocale::UnitedStates), QtLocaleChoice::GermanSet,
                   QLocale::Germany, "Dezember"},
        LocaleCase{"PlainCLocale", QLocale::c(), QtLocaleChoice::GermanSet, QLocale::Germany, "Dezember"},
        LocaleCase{"FrenchSystem", QLocale(QLocale::French, QLocale::France), QtLocaleChoice::GermanSet,
                   QLocale::Germany, "Dezember"},
        LocaleCase{"AustrianSystemKeepsItsOwn", QLocale(QLocale::German, QLocale::Austria), QtLocaleChoice::SystemKept,
                   QLocale::Austria, "Dezember"},
        LocaleCase{"SwissSystemKeepsItsOwn", QLocale(QLocale::German, QLocale::Switzerland),
                   QtLocaleChoice::SystemKept, QLocale::Switzerland, "Dezember"}),
    [](const ::testing::TestParamInfo<LocaleCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv
