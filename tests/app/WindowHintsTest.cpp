// The hints and captions of the window's own controls as the users' manual names them:
// the buttons of the job list and the folder list with "verschieben" beside the moves,
// "Einzelstart", the job selector and its steps, the connection fields of the data page, the
// release window's switches, the error counters; and the key of "Speichern" in the menu "Datei".
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"

namespace kv {
namespace {

using test::WindowTest;

// One expected hint, and for some rows a caption. A filled panel makes the test search by object
// name inside that panel; an empty one makes it ask the binder for the editor of the option named
// in widget. An empty caption leaves only the hint checked. PrintTo lets GoogleTest show the case
// name instead of the struct's raw bytes.
struct HintCase {
  const char* name;
  const char* panel;   // the window's panel that holds the widget, or "" for an option editor
  const char* widget;  // object name
  const char* caption;  // "" when not checked
  const char* hint;
  friend void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }
};

// The names become part of the test names, so each must be unique and hold only letters, digits or
// underscores. The texts are compared byte for byte with toStdString(), which gives UTF-8, so this
// source has to stay UTF-8 for the umlauts to match.
const HintCase kCases[] = {
    {"JobListNew", "AuftragsPanel", "JobListEntryNew", "Neu", "Neuen Eintrag anlegen"},
    {"JobListCopy", "AuftragsPanel", "A_ListeAdd", "kopieren", "Aktuellen Eintrag kopieren und hinzufügen"},
    {"JobListDelete", "AuftragsPanel", "A_ListeDel", "löschen", "Eintrag löschen"},
    {"JobListUp", "AuftragsPanel", "A_ListeUp", "nach oben", "Eintrag nach oben verschieben"},
    {"JobListDown", "AuftragsPanel", "A_ListeDown", "nach unten", "Eintrag nach unten verschieben"},
    {"JobListTakeOver", "AuftragsPanel", "A_ListeSave", "Übernehmen", "Aktuelle Eintragsbeschreibung in Liste übernehmen"},
    {"FolderListNew", "OptionenBox2", "DirListe_JobListEntryNew", "Neu", "Neuen Eintrag anlegen"},
    {"FolderListCopy", "OptionenBox2", "DirListe_A_ListeAdd", "kopieren", "Aktuellen Eintrag kopieren und hinzufügen"},
    {"FolderListDelete", "OptionenBox2", "DirListe_A_ListeDel", "löschen", "Eintrag löschen"},
    {"FolderListUp", "OptionenBox2", "DirListe_A_ListeUp", "nach oben", "Eintrag nach oben verschieben"},
    {"FolderListDown", "OptionenBox2", "DirListe_A_ListeDown", "nach unten", "Eintrag nach unten verschieben"},
    {"FolderListTakeOver", "OptionenBox2", "DirListe_A_ListeSave", "Übernehmen",
     "Aktuelle Eintragsbeschreibung in Liste übernehmen"},
    {"Db1Server", "", "sqlServer", "", "Datenbank-Server IP"},
    {"Db2Server", "", "SqlServer2", "", "Datenbank-Server IP"},
    {"Db1Database", "", "sqlDatabase", "", "Datenbank Laufwerk Ordner Datei"},
    {"Db2Database", "", "SqlDatabase2", "", "Datenbank Laufwerk Ordner Datei"},
    {"Db1User", "", "sqlUser", "", "Anmeldename"},
    {"Db2User", "", "SqlUser2", "", "Anmeldename"},
    {"Db1Password", "", "sqlPass", "", "Anmeldepasswort"},
    {"Db2Password", "", "SqlPass2", "", "Anmeldepasswort"},
    {"ReleaseTimeWindow", "", "OptFreigabe", "", "/JZZ - Programm nur im angegebenen Tages- und Zeitbereich ausführen"},
    {"ReleaseMonths", "", "OptMonat", "", "/JMB - Programm nur im angegebenen Monat ausführen"},
    {"ReleaseDayNumber", "", "OptFreigabeTagNr", "", "und oder am x. ten Tag im Monat (z.B. am 1. und 5. oder nur am 5.)"},
    {"ErrorCount", "SB_AuftragForm", "ErrorCount", "Anzahl", "Anzahl der aufgetretenen Fehler"},
    {"ErrorSize", "SB_AuftragForm", "ErrorSize", "KBytes", "Gesamtgröße der fehlerhaften Dateien"},
    {"ErrorCountAll", "SB_AuftragForm", "ErrorCountAll", "Alle Aufträge", "Anzahl aller aufgetretenen Fehler"},
    {"ErrorExtern", "SB_AuftragForm", "ErrorExtern", "Extern", "Anzahl der aufgetretenen Externaufruf-Fehler"},
    {"ErrorHtml", "SB_AuftragForm", "ErrorHtml", "Html", "Anzahl der aufgetretenen Html-Fehler"},
    {"ErrorSql", "SB_AuftragForm", "ErrorSql", "Daten", "Anzahl der aufgetretenen Daten-Fehler"},
};

// Holds the start conditions for both the table test and the plain one. It stays free of the
// parameter interface because GoogleTest accepts a parameterised fixture only with TEST_P, while
// WindowLabels uses TEST_F.
class ThreeJobsWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The job file has to be written and named in the arguments before a test body builds its
    // window from them.
    WriteThreeJobs();
    in.args = {file};
  }
};

class WindowHints : public ThreeJobsWindow, public ::testing::WithParamInterface<HintCase> {};

// The window is built but not shown: hints and captions are read straight from the widgets, so no
// page has to be opened first.
TEST_P(WindowHints, AsTheManualNamesThem) {
  const HintCase& c = GetParam();
  AppState app;
  TKARVENOF w(app, in);
  QWidget* widget = nullptr;
  // Tests the first character: "" starts with the terminating null and takes the binder branch.
  // JobListNew, for example, looks for "JobListEntryNew" below "AuftragsPanel", while Db1Server
  // asks for the editor of "sqlServer".
  if (*c.panel) {
    auto* panel = w.findChild<QWidget*>(QString::fromUtf8(c.panel));
    ASSERT_NE(panel, nullptr) << c.panel;
    widget = panel->findChild<QWidget*>(QString::fromUtf8(c.widget));
  } else {
    widget = w.Binder().Editor(c.widget);
  }
  ASSERT_NE(widget, nullptr) << c.widget;
  EXPECT_EQ(widget->toolTip().toStdString(), c.hint);
  if (*c.caption) {
    QString caption;
    // A widget that is neither a push button nor a labelled editor leaves the caption empty, so a
    // row that expects one fails instead of passing unchecked.
    if (auto* b = qobject_cast<QPushButton*>(widget)) caption = b->text();
    else if (auto* e = dynamic_cast<LabelledEditor*>(widget)) caption = e->LabelCaption();
    EXPECT_EQ(caption.toStdString(), c.caption);
  }
  // The panel is wrapped in std::string because == on two char pointers would compare addresses.
  // Text editors of other rows skip this check, as users may type in them.
  if (auto* e = qobject_cast<TkvTextEdit*>(widget); e && std::string(c.panel) == "SB_AuftragForm") {
    EXPECT_TRUE(e->ReadOnly()) << "a counter is a display";
  }
  w.close();
}

// The generator appends the row's name in place of an index, giving
// Cases/WindowHints.AsTheManualNamesThem/JobListNew, so a filter keeps working when rows are
// moved.
INSTANTIATE_TEST_SUITE_P(Cases, WindowHints, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HintCase>& p) { return std::string(p.param.name); });

class WindowLabels : public ThreeJobsWindow {};

TEST_F(WindowLabels, MovesAreLabelledAndTheMenusNameTheirKeys) {
  AppState app;
  TKARVENOF w(app, in);
  // Both panels hold a label with the same object name, so the search starts at each panel; from
  // the window it would return just one of them.
  for (const char* panel : {"AuftragsPanel", "OptionenBox2"}) {
    auto* label = w.findChild<QWidget*>(QString::fromUtf8(panel))->findChild<QLabel*>(QStringLiteral("ListeVerschieben"));
    ASSERT_NE(label, nullptr) << panel;
    EXPECT_EQ(label->text(), QStringLiteral("verschieben"));
  }
  QAction* single = w.Action("SelectStart");
  // The ampersand belongs to the action's text: it marks E as the menu's access key and is not
  // displayed.
  EXPECT_EQ(single->text(), QStringLiteral("&Einzelstart"));
  EXPECT_EQ(single->toolTip().toStdString(), "Startet nur den ausgewählten Auftrag");
  for (const char* step : {"A_JobUp", "A_JobDown"})
    EXPECT_EQ(w.Action(step)->toolTip().toStdString(), "Auftrag auswählen") << step;
  auto* selector = w.findChild<QWidget*>(QStringLiteral("Auftragsauswahl"));
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->toolTip(), QStringLiteral("Auftragsauswahl"));
  // "Strg+S" in the menu (Qt's German names of the keys); the key itself is the window's.
  QAction* save = w.Action("A_Sichern");
  EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  // With this context the shortcut is displayed beside the menu entry but does not act
  // window-wide. A wider context could claim Ctrl+S a second time, and Qt treats a key claimed
  // twice as ambiguous and triggers neither action.
  EXPECT_EQ(save->shortcutContext(), Qt::WidgetShortcut);
  w.close();
}

}  // namespace
}  // namespace kv
