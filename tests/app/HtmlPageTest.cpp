// The page "Html" of the window: its buttons run the query, the download and the export,
// and the browser shows the page fetched.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QPushButton>
#include <QTextBrowser>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "WindowTestUtil.h"
#include "support/TestHttpServer.h"

namespace kv {
namespace {

// Serves a small page from the test web server, enters its address, a keyword and an export target
// in the session's options, then clicks the window's real buttons. The query must come first: the
// browser text, the log line and the exported file are all checked against the page it fetched.
class HtmlPage : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    in.args = {file};
  }
};

TEST_F(HtmlPage, ButtonsQueryShowAndExportThePage) {
  test::TestHttpServer& server = test::TestHttpServer::Get();
  // The process id in the folder name keeps test processes that share the document root apart.
  const std::string dir = server.docroot() + "/fenster-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the page is completely on disk
  // before the query asks for it.
  std::ofstream(dir + "/seite.html", std::ios::binary) << "<html><body><h1>Lagerstand</h1><p>voll</p></body></html>";
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  w.ShowPage("Html");
  app.Session.Opt("htmlUrl").SetText(server.Http("/docs/fenster-" + std::to_string(::getpid()) + "/seite.html"));
  app.Session.Opt("htmlKeyWord").SetText("Lagerstand");
  app.Session.Opt("htmlExpFolder").SetText(root + "/export");
  app.Session.Opt("htmlExpFile").SetText("seite.html");
  auto* query = w.findChild<QPushButton*>(QStringLiteral("htmlSelect"));
  auto* exportButton = w.findChild<QPushButton*>(QStringLiteral("htmlExport"));
  auto* browser = w.findChild<QTextBrowser*>(QStringLiteral("htmlBrowser"));
  // findChild gives null when the name or the widget type does not match; stopping here avoids
  // using such a pointer below.
  ASSERT_TRUE(query && exportButton && browser);
  EXPECT_EQ(query->text().toStdString(), "Webseite abfragen");
  query->click();
  Pump();
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Lagerstand")));
  bool found = false;
  for (const std::string& l : app.Log.dxMemoHtml)
    if (l.find("HTML-Abfrage : KeyWord: Lagerstand gefunden") != std::string::npos) found = true;
  EXPECT_TRUE(found);
  if (const char* shots = std::getenv("KV_WINDOW_SCREENSHOT_DIR"); shots && *shots)
    w.grab().save(QString::fromStdString(std::string(shots) + "/html-page-query.png"));
  exportButton->click();
  Pump();
  std::ifstream f(root + "/export/seite.html", std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(f)), {});
  // The page was served without a final line break, so the expected export is its text plus one CR
  // LF. A missing file reads as an empty string and fails here too.
  EXPECT_EQ(written, "<html><body><h1>Lagerstand</h1><p>voll</p></body></html>\r\n");
  w.close();
  Pump();
}

}  // namespace
}  // namespace kv
