// The pages Extern, Html and Daten as forms: the program points of Extern in the order
// of a run, each with program, parameters, protocol and wait in one order; Html in its
// groups; Daten with the statement editor and the result grid in sight at the start size.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "WindowTestUtil.h"
#include "app/DataPanel.h"
#include "controls/kvlbledt.h"

namespace kv {
namespace {

using test::WindowTest;

class WindowLastPages : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    in.args = {file, "/Q=/daten/quelle", "/Z=/sicherung/ziel"};
  }
};

QGroupBox* GroupOf(QWidget* editor) {
  for (QWidget* p = editor ? editor->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* g = qobject_cast<QGroupBox*>(p)) return g;
  return nullptr;
}

int Top(TKARVENOF& w, const std::string& page, const char* option) {
  return w.Binder().Editor(option)->mapTo(w.Page(page), QPoint(0, 0)).y();
}

TEST_F(WindowLastPages, ExternHasOneGroupPerProgramPointInRunOrder) {
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1280, 860);
  w.show();
  w.ShowPage("Extern");
  Pump();
  struct Point {
    const char* box;
    std::vector<const char*> rows;  // program, parameters, protocol, wait, end
  };
  const Point points[] = {
      {"XPV", {"XPRV", "XPAV", "XPLV"}},
      {"XPN", {"XPRN", "XPAN", "XPLN"}},
      {"APV", {"APRV", "APAV", "APLV", "APW1", "APX1"}},
      {"APN", {"APRN", "APAN", "APLN", "APW", "APX"}},
      {"APVD1", {"APVDPR", "APVDPP", "APVDPL", "APVDW", "APVDX"}},
      {"APND1", {"APNDPR", "APNDPP", "APNDPL", "APNDW", "APNDX"}},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.box);
    QGroupBox* group = GroupOf(w.Binder().Editor(p.box));
    ASSERT_NE(group, nullptr);
    int last = Top(w, "Extern", p.box);
    for (const char* r : p.rows) {
      EXPECT_EQ(GroupOf(w.Binder().Editor(r)), group) << r;
      const int y = Top(w, "Extern", r);
      EXPECT_GE(y, last) << r;
      last = y;
    }
  }
  // Before above after; the job's points on tabs of their own in the order of the run.
  EXPECT_LT(Top(w, "Extern", "XPV"), Top(w, "Extern", "XPN"));
  auto* tabs = w.Page("Extern")->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  auto tabOf = [&](const char* box) { return tabs->indexOf(GroupOf(w.Binder().Editor(box))->parentWidget()); };
  EXPECT_EQ(tabOf("APV"), 0);
  EXPECT_EQ(tabOf("APVD1"), 1);
  EXPECT_EQ(tabOf("APND1"), 2);
  EXPECT_EQ(tabOf("APN"), 3);
  EXPECT_EQ(tabs->tabText(0).toStdString(), "vor dem Auftrag");
  EXPECT_EQ(tabs->tabText(3).toStdString(), "nach dem Auftrag");
  // The per-file boxes carry their own captions.
  EXPECT_EQ(qobject_cast<TkvCheckBox*>(w.Binder().Editor("APVD1"))->Caption(),
            QStringLiteral("Externer Programmaufruf vor jeder Datei die bearbeitet wird"));
  EXPECT_EQ(qobject_cast<TkvCheckBox*>(w.Binder().Editor("APND1"))->Caption(),
            QStringLiteral("Externer Programmaufruf nach jeder bearbeiteten Datei"));
  w.close();
}

TEST_F(WindowLastPages, HtmlGroupsQueryDownloadExportProxyAndLogin) {
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1280, 860);
  w.show();
  w.ShowPage("Html");
  Pump();
  const std::pair<const char*, std::vector<const char*>> groups[] = {
      {"Abfrage", {"OptHtmlSelect", "htmlUrl", "htmlPar", "htmlKeyWord"}},
      {"Download", {"OptHtmlDownload", "OptUserAgent", "OptHtmlTimeout1", "OptHtmlTimeout2"}},
      {"Export", {"OptHtmlExport", "htmlExpFolder", "htmlExpFile"}},
      {"Proxy", {"OptHTMLproxy"}},
      {"Webseitenanmeldung (nicht implementiert)", {"htmlUser", "htmlPass"}},
  };
  for (const auto& [title, options] : groups)
    for (const char* o : options) {
      QGroupBox* g = GroupOf(w.Binder().Editor(o));
      ASSERT_NE(g, nullptr) << o;
      EXPECT_EQ(g->title().toStdString(), title) << o;
    }
  EXPECT_LT(Top(w, "Html", "htmlUrl"), Top(w, "Html", "htmlPass"));
  w.close();
}

// At 1280 x 860 the statement editor and the result grid of "Daten" stand in the page's
// view from the start, however long the form beside them is.
TEST_F(WindowLastPages, DatenShowsEditorAndGridAtTheStartSize) {
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1280, 860);
  w.show();
  w.ShowPage("Daten");
  Pump();
  auto* area = qobject_cast<QScrollArea*>(w.Page("Daten"));
  ASSERT_NE(area, nullptr);
  QWidget* view = area->viewport();
  for (QWidget* part : {static_cast<QWidget*>(w.findChild<QPlainTextEdit*>(QStringLiteral("sqlStatement"))),
                        static_cast<QWidget*>(w.findChild<QTableView*>(QStringLiteral("kvgrid")))}) {
    ASSERT_NE(part, nullptr);
    SCOPED_TRACE(part->objectName().toStdString());
    const QRect r(part->mapTo(view, QPoint(0, 0)), part->size());
    EXPECT_TRUE(view->rect().contains(r)) << r.y() << "+" << r.height() << " in " << view->height();
    EXPECT_GE(r.height(), 100);
  }
  // The two connections with their three server kinds side by side.
  EXPECT_EQ(Top(w, "Daten", "SqlServer1FB"), Top(w, "Daten", "SqlServer1My"));
  EXPECT_LT(Top(w, "Daten", "SqlServer1FB"), Top(w, "Daten", "SqlServer2FB"));
  w.close();
}

// On a 1024 x 768 screen every page is usable: it may scroll down, never sideways, and
// no caption is cut.
TEST_F(WindowLastPages, EveryPageFitsASmallScreen) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  w.resize(1016, 736);
  Pump();
  ASSERT_EQ(w.width(), 1016);
  for (int i = 0; i < w.Pages()->count(); ++i) {
    auto* area = qobject_cast<QScrollArea*>(w.Pages()->widget(i));
    if (!area) continue;
    const std::string page = w.Pages()->tabText(i).toStdString();
    SCOPED_TRACE(page);
    w.Pages()->setCurrentIndex(i);
    Pump();
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    for (QWidget* c : area->findChildren<QWidget*>()) {
      const bool caption = qobject_cast<TkvCheckBox*>(c) || qobject_cast<TBoundLabel2*>(c);
      if (!caption || !c->isVisible() || c->sizeHint().width() <= 0) continue;
      SCOPED_TRACE(c->objectName().toStdString());
      EXPECT_GE(c->width(), c->sizeHint().width());
      EXPECT_LE(c->x() + c->width(), c->parentWidget()->width());
    }
  }
  w.close();
}

// "Version" shows what a Linux program has: its version, file and date, and the versions
// of Qt and the libraries, no Windows resource names.
TEST_F(WindowLastPages, VersionPageShowsTheProgramsOwnFacts) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  const QString text = w.Memo("VersionInfo")->toPlainText();
  for (const char* caption : {"Programm\tKARVENO", "Version\t", "Programmdatei\t", "Erstellt am\t", "Qt\t", "libcurl\t",
                              "OpenSSL\t"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption << "\n" << text.toStdString();
  for (const char* resource : {"FileVersionInfoSize", "LangCharSetID", "LegalTradeMarks", "=?"})
    EXPECT_FALSE(text.contains(QString::fromUtf8(resource))) << resource;
  w.close();
}

}  // namespace
}  // namespace kv
