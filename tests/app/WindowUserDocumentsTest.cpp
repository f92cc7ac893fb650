// The first show's documents on the page "Version": the usage notes, the short guide and
// the manual in its panel (Qt PDF), the menu "Hilfe" that opens them, and the page
// "Historie" from the program's page file.
#include <gtest/gtest.h>

#include <QAction>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <cstdlib>

#include "WindowTestUtil.h"
#include "app/PdfPanel.h"
#include "jobs/cmdline/Usage.h"
#include "platform/ProgramParts.h"

namespace kv {
namespace {

using test::WindowTest;

class WindowUserDocuments : public WindowTest {
 protected:
  // The manual the build made beside the program.
  static std::string BuiltManual() { return std::string(std::getenv("KV_BINARY_DIR")) + "/app/karveno.pdf"; }
};

TEST_F(WindowUserDocuments, TheMemosHoldTheNotesAndTheNineStepGuide) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  const QString notes = w.Memo("Nutzunginfo")->toPlainText();
  for (const char* part : {"Linux", "löschen", "Sicherung", "Haftung"})
    EXPECT_TRUE(notes.contains(QString::fromUtf8(part))) << part << "\n" << notes.toStdString();
  const QString guide = w.Memo("Benutzerinfo")->toPlainText();
  for (int step = 1; step <= 9; ++step)
    EXPECT_TRUE(guide.contains(QRegularExpression(QStringLiteral("^%1\\. ").arg(step),
                                                  QRegularExpression::MultilineOption)))
        << step;
  EXPECT_FALSE(guide.contains(QRegularExpression(QStringLiteral("^10\\. "), QRegularExpression::MultilineOption)));
  for (const char* example : {"karveno ~/karveno.kvc /time", "karveno ~/karveno.kvc /run", "/Q=", "/kx /run",
                              "/ks /run", "/k /run", "/ka /run"})
    EXPECT_TRUE(guide.contains(QString::fromUtf8(example))) << example;
  w.close();
}

// The test program has no manual beside it: the panel says which file is missing.
TEST_F(WindowUserDocuments, AMissingManualIsNamedInThePanel) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  const std::string expected = ProgramDocumentPath("karveno.pdf");
  ASSERT_FALSE(FileExists(expected));
  EXPECT_TRUE(w.ManualFile().empty());
  const QString note = w.ManualPanel()->Note();
  EXPECT_TRUE(note.contains(QString::fromStdString(expected + " nicht gefunden"))) << note.toStdString();
  EXPECT_TRUE(note.contains(QStringLiteral("Das Handbuch kann nicht angezeigt werden")));
  EXPECT_EQ(w.ManualPanel()->PageCount(), 0);
  w.close();
}

TEST_F(WindowUserDocuments, ShowPdfShowsTheBuiltManualAndStopClosesIt) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  PdfPanel& panel = *w.ManualPanel();
  std::string error = "unverändert";
  ASSERT_TRUE(ShowPdf(BuiltManual(), panel, error));
  EXPECT_EQ(error, "unverändert");  // success leaves it as it was
  EXPECT_GE(panel.PageCount(), 2);
  EXPECT_EQ(panel.File(), BuiltManual());
  EXPECT_TRUE(panel.Note().isEmpty());
  EXPECT_EQ(PdfViewerProcess, &panel);
  EXPECT_FALSE(StopSumatraPdf());
  EXPECT_EQ(PdfViewerProcess, nullptr);
  EXPECT_EQ(panel.PageCount(), 0);
  w.close();
}

TEST_F(WindowUserDocuments, ShowPdfRefusesWhatItCannotShow) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  const std::string text = root + "/kein.pdf";
  ASSERT_TRUE(WriteFileAtomic(text, "Das ist kein PDF.\n").ok());
  const struct {
    const char* name;
    std::string file;
    std::string error;
  } cases[] = {
      {"missing", root + "/fehlt.pdf", root + "/fehlt.pdf nicht gefunden"},
      {"folder", root + "/home", root + "/home nicht gefunden"},
      {"not a PDF", text, text + " ist keine lesbare PDF-Datei"},
  };
  PdfPanel& panel = *w.ManualPanel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ShowPdf(c.file, panel, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(panel.PageCount(), 0);
    EXPECT_EQ(PdfViewerProcess, nullptr);
  }
  w.close();
}

// The manual is written for the users of the window and the command line, in German,
// from its first page on: no build or test instructions of the developers, and every run
// switch of the usage text is explained.
TEST_F(WindowUserDocuments, TheBuiltManualIsTheGermanUserManual) {
  QPdfDocument pdf;
  ASSERT_EQ(pdf.load(QString::fromStdString(BuiltManual())), QPdfDocument::Error::None);
  ASSERT_GE(pdf.pageCount(), 2);
  const QString first = pdf.getAllText(0).text();
  for (const char* part : {"KARVENO – Handbuch", "Auftragsdatei", "Quellordner", "Zielordner", "Automatik"})
    EXPECT_TRUE(first.contains(QString::fromUtf8(part))) << part << "\n" << first.toStdString();
  QString all;
  for (int page = 0; page < pdf.pageCount(); ++page) all += pdf.getAllText(page).text() + QLatin1Char('\n');
  for (const char* chapter : {"Der erste Auftrag", "Die Seiten des Fensters", "Automatik und Ordnermonitore",
                              "Die Befehlszeile", "Rückgabewerte", "Protokoll und E-Mail", "Datenbanken",
                              "Was KARVENO nicht tut"})
    EXPECT_TRUE(all.contains(QString::fromUtf8(chapter))) << chapter;
  for (const char* developers : {"cmake", "ctest", "KV_SANITIZE", "scripts/", "sanitizer", "GoogleTest"})
    EXPECT_FALSE(all.contains(QString::fromUtf8(developers), Qt::CaseInsensitive)) << developers;
  const QStringList usage = QString::fromStdString(UsageText()).split(QLatin1Char('\n'));
  for (const QString& line : usage) {
    if (!line.startsWith(QLatin1String("  /"))) continue;
    const QString sw = line.trimmed().section(QLatin1Char(' '), 0, 0);
    EXPECT_TRUE(all.contains(sw)) << sw.toStdString();
  }
}

// F1 and the menu "Hilfe" open the tabs of the page "Version".
TEST_F(WindowUserDocuments, TheHelpMenuOpensTheTabsOfTheVersionPage) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  ASSERT_EQ(w.Action("A_Handbuch")->shortcut(), QKeySequence(Qt::Key_F1));
  const struct {
    const char* action;
    QWidget* tab;
  } cases[] = {
      {"A_Handbuch", w.ManualPanel()},
      {"A_Kurzanleitung", w.Memo("Benutzerinfo")},
      {"A_Hinweise", w.Memo("Nutzunginfo")},
      {"A_Versionsinfos", w.Memo("VersionInfo")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    w.ShowPage("Auftrag");
    w.Action(c.action)->trigger();
    Pump();
    EXPECT_EQ(w.ActivePage(), "Version");
    EXPECT_EQ(w.VersionPages()->currentWidget(), c.tab);
  }
  w.close();
}

// A window that goes leaves no viewer behind for the shut-down to close.
TEST_F(WindowUserDocuments, TheViewerGoesWithTheWindow) {
  {
    AppState app;
    TKARVENOF w(app, in);
    w.show();
    Pump();
    std::string error;
    ASSERT_TRUE(ShowPdf(BuiltManual(), *w.ManualPanel(), error)) << error;
    ASSERT_NE(PdfViewerProcess, nullptr);
    w.close();
  }
  EXPECT_EQ(PdfViewerProcess, nullptr);
  EXPECT_FALSE(StopSumatraPdf());
}

TEST_F(WindowUserDocuments, ThePageFileGetsTheTabHistorie) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  // The test program has no page file: no tab, no menu item.
  EXPECT_EQ(w.Page("Historie"), nullptr);
  EXPECT_FALSE(w.Action("m_e_N")->isVisible());
  w.ShowHistoryPage(root + "/fehlt.HTM");
  EXPECT_EQ(w.Page("Historie"), nullptr);

  const std::string page = root + "/karveno.HTM";
  ASSERT_TRUE(WriteFileAtomic(page, "<html><body><h1>Neu in dieser Version</h1></body></html>").ok());
  w.ShowHistoryPage(page);
  auto* browser = qobject_cast<QTextBrowser*>(w.Page("Historie"));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->objectName(), QStringLiteral("WebBrowser1"));
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Neu in dieser Version")));
  EXPECT_TRUE(w.Action("m_e_N")->isVisible());
  w.Action("m_e_N")->trigger();
  Pump();
  EXPECT_EQ(w.ActivePage(), "Historie");
  w.close();
}

}  // namespace
}  // namespace kv
