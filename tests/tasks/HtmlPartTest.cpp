/*
 * Runs the web page part against a local HTTP test server and checks what it leaves behind: log
 * lines, error counters, files and their times. Most tests write a document below the server's
 * docroot, set options by name, start a step and then search the log list. JobHtmlRun goes by the
 * checked step options, while the button methods start a single step directly. The log grows from
 * run to run, so tests that run a step repeatedly clear it in between. The last test calls the two
 * proxy field parsers alone, without server or engine.
 */
#include "tasks/web/HtmlPart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/EngineFixture.h"
#include "platform/Folders.h"
#include "support/TestHttpServer.h"
#include "foundation/BrowserAgents.h"
#include "tasks/web/HtmlProxy.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::TestHttpServer;

// An explicit whole-second time for the served documents, so that local files can be dated
// relative to it, for example 3600 seconds older, without depending on the clock.
constexpr std::time_t kServerTime = 1700000000;

// The stream is a temporary that closes at the end of its statement. The time must be set after
// that, because a later flush would put the current time back on the file.
void WriteDoc(const std::string& path, const std::string& bytes, std::time_t mtime = kServerTime) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A file that cannot be read gives -1, so a comparison with a real time fails instead of passing
// by chance.
std::time_t Mtime(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// A missing file reads as an empty string. Comparing with non-empty content therefore also proves
// that the file exists.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class HtmlPartTest : public test::EngineTest {
 protected:
  // The base set-up comes first, since the options and session fields are changed on top of it.
  // Zero for diffSekunden and the unchecked OptDSTignore make the date comparison exact to the
  // second; a test that wants tolerance sets it itself.
  void SetUp() override {
    EngineTest::SetUp();
    server = &TestHttpServer::Get();
    app.CaFile = server->caFile();
    Opt("OptHtmlTimeout1").SetValue(10);
    Opt("OptHtmlTimeout2").SetValue(20);
    Opt("diffSekunden").SetValue(0);
    Check("OptDSTignore", false);
    app.Session.EditJob = "Webauftrag";
    // Process id and test name form a directory of their own, such as
    // "4711-KeywordIsComparedWithCase", so tests and parallel processes using one docroot do not
    // overwrite each other's documents.
    prefix = std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    WriteDoc(Doc("page.html"), "<html><body>Hallo Welt, Stand heute</body></html>");
  }
  // Doc and Path belong together: Doc gives the place on disk to write to, Path the address path
  // under which the server offers the same document. "page.html" is docroot/prefix/page.html on
  // disk and /docs/prefix/page.html in the address.
  std::string Doc(const std::string& name) { return server->docroot() + "/" + prefix + "/" + name; }
  std::string Path(const std::string& name) { return "/docs/" + prefix + "/" + name; }
  // A reference to the live list, not a copy, so a call after a run sees the lines of that run.
  const StringList& Html() { return app.Log.dxMemoHtml; }

  TestHttpServer* server = nullptr;
  std::string prefix;
  // One instance serves the whole test, so the page from a query is still there for a later export
  // step, and repeated runs work on the same object.
  HtmlPart part{nullptr};
};

TEST_F(HtmlPartTest, QueryShowsThePageAndFindsTheKeyword) {
  Set("htmlUrl", server->Https(Path("page.html")));
  Set("htmlKeyWord", "Stand heute");
  Check("OptHtmlSelect");
  part.JobHtmlRun(engine);
  // The heading carries the EditJob text from SetUp and must be the very first line.
  EXPECT_EQ(Html()[0], "[ Auftrag : Webauftrag ]");
  EXPECT_TRUE(HasPart(Html(), " - HTML-Abfrage : Proxy : "));
  EXPECT_TRUE(HasPart(Html(), " - HTML-Abfrage : starten : " + server->Https(Path("page.html"))));
  EXPECT_TRUE(HasPart(Html(), " - HTML-Abfrage : 200 OK"));
  EXPECT_TRUE(HasPart(Html(), "HTML-Abfrage : KeyWord: Stand heute suchen"));
  EXPECT_TRUE(HasPart(Html(), "HTML-Abfrage : KeyWord: Stand heute gefunden"));
  EXPECT_EQ(part.Browser().PageHtml(), "<html><body>Hallo Welt, Stand heute</body></html>");
  EXPECT_EQ(app.ErrorHtml, 0);
}

TEST_F(HtmlPartTest, QueryAddressAndParameters) {
  struct Row {
    const char* name;
    std::string url, par, expectedStart;
  };
  const std::string hostPort = "localhost:" + std::to_string(server->httpsPort());
  for (const Row& r : {
           Row{"https is put in front", hostPort + Path("page.html"), "", "starten : https://" + hostPort + Path("page.html")},
           Row{"a ? is put before the parameters", server->Https(Path("page.html")), "a=1&b=2",
               "starten : " + server->Https(Path("page.html")) + "?a=1&b=2"},
           Row{"parameters with their ?", server->Https(Path("page.html")), " ?x=y ",
               "starten : " + server->Https(Path("page.html")) + "?x=y"},
       }) {
    SCOPED_TRACE(r.name);
    // Without clearing, the "200 OK" of an earlier row would satisfy the check of a later one.
    app.Log.dxMemoHtml.Clear();
    // The added blanks must be trimmed away, since the expected log line has none of them.
    Set("htmlUrl", "  " + r.url + " ");
    Set("htmlPar", r.par);
    part.htmlSelectPropertiesButtonClick(engine);
    EXPECT_TRUE(HasPart(Html(), r.expectedStart));
    EXPECT_TRUE(HasPart(Html(), "HTML-Abfrage : 200 OK"));
  }
}

// The page contains "Hallo Welt", so only the case differs from the keyword. A keyword that is not
// found counts as an error and also goes to the error list.
TEST_F(HtmlPartTest, KeywordIsComparedWithCase) {
  Set("htmlUrl", server->Https(Path("page.html")));
  Set("htmlKeyWord", "hallo welt");
  part.htmlSelectPropertiesButtonClick(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Abfrage : Fehler: KeyWord: hallo welt nicht gefunden"));
  EXPECT_EQ(app.ErrorHtml, 1);
  EXPECT_EQ(app.ErrorCountAll, 1);
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, ".FehlerOK HTML-Abfrage : Fehler: KeyWord: hallo welt nicht gefunden"));
}

TEST_F(HtmlPartTest, PagesWithoutCharsetAreReadAsTheirBytesSay) {
  for (const char* path : {"/page1252", "/pageutf8"}) {
    SCOPED_TRACE(path);
    Set("htmlUrl", server->Http(path));
    // The same keyword must match for both paths, so the page has to be converted to the encoding
    // of this source text before the search.
    Set("htmlKeyWord", "Grüße aus Köln");
    part.htmlSelectPropertiesButtonClick(engine);
    EXPECT_TRUE(HasPart(Html(), "KeyWord: Grüße aus Köln gefunden"));
    EXPECT_EQ(part.Browser().PageHtml(), "<html><body>Grüße aus Köln</body></html>");
  }
  EXPECT_EQ(app.ErrorHtml, 0);
}

TEST_F(HtmlPartTest, QueryFailureNamesTheServerButNeverTheProxyLogin) {
  // Names under .invalid never resolve, so the 404 can only have come through the proxy.
  Set("htmlUrl", "http://nur-ueber-proxy.invalid/docs/fehlt.html?x=1");
  // The field has the form host:port(user:password).
  Set("OptHTMLproxy", "127.0.0.1:" + std::to_string(server->proxyPort()) + "(proxyuser:geheim)");
  part.htmlSelectPropertiesButtonClick(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Abfrage : Proxy : 127.0.0.1:" + std::to_string(server->proxyPort())));
  EXPECT_TRUE(HasPart(Html(), "Fehler: v.id.http Protokollfehler - Status-Code: #0 / 404 / Status-Info: Not Found"));
  // The failure report splits the address at the question mark: the server line ends before it and
  // x=1 appears in a line of its own.
  EXPECT_TRUE(HasPart(Html(), "Webserver : http://nur-ueber-proxy.invalid/docs/fehlt.html"));
  EXPECT_TRUE(HasPart(Html(), "Parameter : x=1"));
  EXPECT_TRUE(HasPart(Html(), "ProxyPass : ********"));
  EXPECT_TRUE(HasPart(Html(), "ProxyHost : 127.0.0.1"));
  // Both lists are searched line by line, because the error text is written to the second one as
  // well. Neither the password nor the user name may turn up in them.
  for (const StringList* memo : {&app.Log.dxMemoHtml, &app.Log.dxMemoErr})
    for (const std::string& line : *memo) {
      EXPECT_EQ(line.find("geheim"), std::string::npos) << line;
      EXPECT_EQ(line.find("proxyuser"), std::string::npos) << line;
    }
  EXPECT_EQ(app.ErrorHtml, 1);
}

TEST_F(HtmlPartTest, QueryThroughTheProxyWithLogin) {
  // The host cannot be resolved locally, so a 200 shows that the request went through the proxy.
  Set("htmlUrl", "http://nur-ueber-proxy.invalid" + Path("page.html"));
  Set("OptHTMLproxy", "127.0.0.1:" + std::to_string(server->proxyPort()) + "(proxyuser:geheim)");
  part.htmlSelectPropertiesButtonClick(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Abfrage : 200 OK")) << Html().Text();
  EXPECT_EQ(app.ErrorHtml, 0);
}

// Three runs on one target: no local file, then a file of the same age, then a document one day
// newer. Only the first and the third may raise CopyCount.
TEST_F(HtmlPartTest, DownloadOnlyWhenTheServersCopyIsNewer) {
  WriteDoc(Doc("daten.zip"), "neue Daten");
  Set("htmlUrl", server->Https(Path("daten.zip")));
  Set("htmlExpFolder", tmp.Path("ziel"));
  Check("OptHtmlDownload");
  part.JobHtmlRun(engine);
  const std::string target = tmp.Path("ziel/daten.zip");
  EXPECT_EQ(ReadAll(target), "neue Daten");
  // The local file takes over the server's time. The second run depends on this: with the time of
  // the download it would be comparing the wrong dates.
  EXPECT_EQ(Mtime(target), kServerTime);
  EXPECT_TRUE(HasPart(Html(), "HTML-Download : sichern : " + target));
  EXPECT_TRUE(HasPart(Html(), "HTML-Download : Datei wird heruntergeladen"));
  EXPECT_TRUE(HasPart(Html(), "HTML-Download : 200 OK"));
  EXPECT_EQ(engine.Counted().CopyCount, 1);
  EXPECT_EQ(engine.Counted().CopySize, 100);  // 10 bytes

  app.Log.dxMemoHtml.Clear();
  part.JobHtmlRun(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Download : Datei ist schon vorhanden und aktuell"));
  EXPECT_EQ(engine.Counted().CopyCount, 1);

  WriteDoc(Doc("daten.zip"), "noch neuere Daten", kServerTime + 86400);
  app.Log.dxMemoHtml.Clear();
  part.JobHtmlRun(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Download : Datei wird aktualisiert"));
  EXPECT_EQ(ReadAll(target), "noch neuere Daten");
  EXPECT_EQ(engine.Counted().CopyCount, 2);
  EXPECT_EQ(app.ErrorHtml, 0);
}

// The local file is dated localAge seconds before the served one, and the download is expected
// only if that gap exceeds the tolerance. With diff 2, an age of 2 is still current while 3 is
// downloaded; an age of 3600 counts as equal once OptDSTignore is checked.
TEST_F(HtmlPartTest, ComparisonRulesOfTheCopyEngine) {
  struct Row {
    const char* name;
    std::time_t localAge;  // seconds older than the server's copy
    bool dst;
    long long diff;
    bool downloads;
  };
  for (const Row& r : {Row{"one hour older, summer time ignored", 3600, true, 0, false},
                       Row{"one hour older", 3600, false, 0, true},
                       Row{"2 s older within 2 s", 2, false, 2, false},
                       Row{"3 s older beyond 2 s", 3, false, 2, true},
                       Row{"same time", 0, false, 0, false}}) {
    SCOPED_TRACE(r.name);
    WriteDoc(Doc("r.txt"), "server");
    const std::string target = tmp.Path("cmp/r.txt");
    // Written again for each row, because a row that downloads leaves "server" in the target.
    WriteDoc(target, "lokal", kServerTime - r.localAge);
    Set("htmlUrl", server->Http(Path("r.txt")));
    Set("htmlExpFolder", tmp.Path("cmp"));
    Check("OptDSTignore", r.dst);
    Opt("diffSekunden").SetValue(r.diff);
    app.Log.dxMemoHtml.Clear();
    part.HtmlDownloadPropertiesButtonClick(engine);
    EXPECT_EQ(ReadAll(target), r.downloads ? "server" : "lokal");
    EXPECT_EQ(HasPart(Html(), "Datei ist schon vorhanden und aktuell"), !r.downloads);
    EXPECT_TRUE(HasPart(Html(), "HTML-Download : Lokales Datum : "));
  }
}

// Whatever goes wrong, from connecting to a broken body, the existing file must keep its content
// and time, and the error must be counted and logged.
TEST_F(HtmlPartTest, FailedDownloadKeepsTheOldFileAndCountsAnError) {
  struct Row {
    const char* name;
    std::string url;
    const char* text;
  };
  const std::string wrongHost = "https://localhost:" + std::to_string(server->wrongHostPort()) + "/docs/x";
  const std::string expired = "https://localhost:" + std::to_string(server->expiredPort()) + "/docs/x";
  const std::string down = "http://127.0.0.1:1/docs/x";  // nothing listens on port 1
  for (const Row& r : {Row{"server down", down, "Socketfehler - Status-Code: #2 / 7"},
                       Row{"read time-out", server->Http("/slow"), "Socketfehler - Status-Code: #2 / 28"},
                       Row{"redirect loop", server->Http("/loop"), "Status-Code: #3"},
                       Row{"truncated body", server->Http("/truncated"), "Status-Code: #1"},
                       Row{"larger than the free space", server->Http("/huge"), "Fehler : Nicht genügend freier Speicher"},
                       Row{"certificate for another host", wrongHost, "Status-Code: #3"},
                       Row{"expired certificate", expired, "Status-Code: #3"},
                       Row{"not found", server->Http("/status/404"), "Status-Code: #0 / 404"}}) {
    SCOPED_TRACE(r.name);
    const std::string target = tmp.Path("alt/datei.bin");
    // The date is well before the server's, so the step really tries to download and does not stop
    // at a file it considers current.
    WriteDoc(target, "alter Inhalt", 1600000000);
    Set("htmlUrl", r.url);
    Set("htmlExpFolder", tmp.Path("alt"));
    Set("htmlExpFile", "datei.bin");
    // Replaces the 20 from SetUp, so that the slow address runs into the time-out quickly.
    Opt("OptHtmlTimeout2").SetValue(1);
    app.Log.dxMemoHtml.Clear();
    part.HtmlDownloadPropertiesButtonClick(engine);
    EXPECT_EQ(ReadAll(target), "alter Inhalt");
    EXPECT_EQ(Mtime(target), 1600000000);
    EXPECT_EQ(app.ErrorHtml, 1);  // the button starts with cleared counters
    EXPECT_TRUE(HasPart(Html(), "HTML-Download : Fehler: v.")) << Html().Text();
    // The version text must appear once in the message and not be followed by a second "v." part.
    EXPECT_FALSE(HasPart(Html(), "Fehler: v." + net::HttpClientVersion() + " v.")) << Html().Text();
    EXPECT_TRUE(HasPart(Html(), r.text)) << Html().Text();
    // The folder may hold nothing but the old file, so partly received data must be gone after the
    // failure.
    for (const auto& e : fs::directory_iterator(tmp.Path("alt")))
      EXPECT_EQ(e.path().filename(), "datei.bin") << "left behind";
  }
}

TEST_F(HtmlPartTest, NameFromTheAddressStaysInTheFolder) {
  WriteDoc(server->docroot() + "/passwd", "nicht hier");
  // "%2F" decodes to a slash, so the last part of the address becomes "../../passwd". Only
  // "passwd" may be used as the file name, placed inside htmlExpFolder.
  Set("htmlUrl", server->Http("/docs/..%2F..%2Fpasswd"));
  Set("htmlExpFolder", tmp.Path("sicher"));
  part.HtmlDownloadPropertiesButtonClick(engine);
  EXPECT_TRUE(HasPart(Html(), "sichern : " + tmp.Path("sicher/passwd")));
  EXPECT_FALSE(fs::exists(tmp.Path("passwd")));
}

TEST_F(HtmlPartTest, NameFromTheAddressIsNeverAPlaceholder) {
  // "%25zdatei%25" decodes to "%zdatei%": the server's text must not name a path of the job.
  WriteDoc(Doc("%zdatei%"), "fremd");
  Set("htmlUrl", server->Http(Path("%25zdatei%25")));
  Set("htmlExpFolder", tmp.Path("prozent"));
  // If the decoded name were expanded as a placeholder, these two values would lead to
  // anderswo/opfer.txt. The check below proves that this path is not written.
  Set("AktZiel", tmp.Path("anderswo"));
  Set("AktDatei", "opfer.txt");
  part.HtmlDownloadPropertiesButtonClick(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Download : Fehler: der Dateiname aus der Adresse (%zdatei%) enthält ein "
                              "Prozentzeichen und wird nicht verwendet; bitte einen Dateinamen angeben"))
      << Html().Text();
  EXPECT_FALSE(fs::exists(tmp.Path("anderswo/opfer.txt")));
  // The name is refused before the target folder is created.
  EXPECT_FALSE(fs::exists(tmp.Path("prozent")));
  EXPECT_EQ(app.ErrorHtml, 1);
}

// An address ending in a slash gives no file name, and htmlExpFile is not set either. The target
// is then a .tmp file in the temp directory, even though a folder is given.
TEST_F(HtmlPartTest, AddressEndingInASlashGoesToAStampedTempFile) {
  Set("htmlUrl", server->Http(Path("")));
  Set("htmlExpFolder", tmp.Path("egal"));
  part.HtmlDownloadPropertiesButtonClick(engine);
  bool stamped = false;
  // The middle part of the name varies, so the directory and the extension are looked up
  // separately, but both must be in the same line.
  for (const std::string& l : Html())
    if (l.find("sichern : " + kv::TempDir() + "/") != std::string::npos && l.find(".tmp") != std::string::npos)
      stamped = true;
  EXPECT_TRUE(stamped) << Html().Text();
}

TEST_F(HtmlPartTest, WithoutLastModifiedTheResponseDateCounts) {
  WriteDoc(Doc("ohne.txt"), "ohne Datum");
  Set("htmlUrl", server->Http(Path("ohne.txt?nolm=1")));
  Set("htmlExpFolder", tmp.Path("nolm"));
  Set("htmlExpFile", "ohne.txt");
  part.HtmlDownloadPropertiesButtonClick(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Download : Website Datum = Website Response-Datum"));
  EXPECT_EQ(ReadAll(tmp.Path("nolm/ohne.txt")), "ohne Datum");
  // The document itself is dated kServerTime, so a time close to now can only come from the
  // response date. The 120 seconds leave room for a slow run.
  EXPECT_LT(std::abs(static_cast<long>(Mtime(tmp.Path("nolm/ohne.txt")) - std::time(nullptr))), 120);
}

TEST_F(HtmlPartTest, AddressWithSpacesAndUmlauts) {
  WriteDoc(Doc("Preise März 2026.txt"), "Preise");
  // The address is entered with plain blanks and umlauts. The request has to escape them, yet the
  // local file must carry the readable name again.
  Set("htmlUrl", server->Http(Path("Preise März 2026.txt")));
  Set("htmlExpFolder", tmp.Path("umlaut"));
  part.HtmlDownloadPropertiesButtonClick(engine);
  EXPECT_EQ(ReadAll(tmp.Path("umlaut/Preise März 2026.txt")), "Preise");
  EXPECT_EQ(app.ErrorHtml, 0) << Html().Text();
}

// A date that cannot be parsed must lead to the same fallback as a missing one, and it is not an
// error.
TEST_F(HtmlPartTest, UnreadableLastModifiedCountsAsMissing) {
  WriteDoc(Doc("schlecht.txt"), "Inhalt");
  Set("htmlUrl", server->Http(Path("schlecht.txt?badlm=1")));
  Set("htmlExpFolder", tmp.Path("badlm"));
  Set("htmlExpFile", "schlecht.txt");
  part.HtmlDownloadPropertiesButtonClick(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Download : Website Datum = Website Response-Datum"));
  EXPECT_EQ(ReadAll(tmp.Path("badlm/schlecht.txt")), "Inhalt");
  EXPECT_EQ(app.ErrorHtml, 0);
}

TEST_F(HtmlPartTest, RedirectsOfTheDownloadAreLogged) {
  WriteDoc(Doc("ziel.txt"), "Ziel");
  Set("htmlUrl", server->Http("/redirect?to=" + Path("ziel.txt")));
  Set("htmlExpFolder", tmp.Path("weiter"));
  Set("htmlExpFile", "ziel.txt");
  part.HtmlDownloadPropertiesButtonClick(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Download : Website Redirect #1 = " + server->Http(Path("ziel.txt"))));
  EXPECT_EQ(ReadAll(tmp.Path("weiter/ziel.txt")), "Ziel");
  // LastRedirect holds the address finally reached, not the one from htmlUrl.
  EXPECT_EQ(part.LastRedirect(), server->Http(Path("ziel.txt")));
}

// The address /ua answers with the user agent it received, so the downloaded file shows what was
// sent. "F" and " C " select a browser text after trimming, an empty option gives the program's
// own, and other text is sent unchanged. Lower-case "f" is such other text, so the letters depend
// on case.
TEST_F(HtmlPartTest, UserAgentOfTheDownload) {
  struct Row {
    const char* option;
    std::string agent;
  };
  for (const Row& r : {Row{"F", BrowserAgents("F")}, Row{" C ", BrowserAgents("C")}, Row{"", ProgramUserAgent()},
                       Row{"MeinAgent/1.0", "MeinAgent/1.0"}, Row{"f", "f"}}) {
    SCOPED_TRACE(r.option);
    Set("OptUserAgent", r.option);
    Set("htmlUrl", server->Http("/ua"));
    Set("htmlExpFolder", tmp.Path("ua"));
    Set("htmlExpFile", "ua.txt");
    // An existing file could count as current and be skipped, and the row would then read the
    // agent of the row before.
    fs::remove(tmp.Path("ua/ua.txt"));
    part.HtmlDownloadPropertiesButtonClick(engine);
    EXPECT_EQ(ReadAll(tmp.Path("ua/ua.txt")), r.agent);
  }
}

// Query and export run in one job: the export writes the page the query loaded and adds a line
// end, hence the "\r\n" after the document's own text.
TEST_F(HtmlPartTest, ExportWritesThePageAndFillsTheAttachmentSlot) {
  Set("htmlUrl", server->Https(Path("page.html")));
  Set("htmlExpFolder", tmp.Path("export"));
  Set("htmlExpFile", "seite.html");
  Check("OptHtmlSelect");
  Check("OptHtmlExport");
  Check("OptHtmlExtDatei3");
  part.JobHtmlRun(engine);
  const std::string target = tmp.Path("export/seite.html");
  EXPECT_EQ(ReadAll(target), "<html><body>Hallo Welt, Stand heute</body></html>\r\n");
  EXPECT_TRUE(HasPart(Html(), "HTML-Export : gestartet"));
  EXPECT_TRUE(HasPart(Html(), "HTML-Export : " + target + " beendet"));
  // OptHtmlExtDatei3 puts the path of the export into XMAD2 and checks XMA1, while XMAD stays
  // empty.
  EXPECT_EQ(Opt("XMAD2").Text(), target);
  EXPECT_TRUE(Opt("XMA1").Checked());
  EXPECT_EQ(Opt("XMAD").Text(), "");
}

// No query has run on this part, so there is no page to write, and that counts as an error.
TEST_F(HtmlPartTest, ExportWithoutAPageIsAFailure) {
  part.htmlExportPropertiesButtonClick(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Export : keine Daten zum Exportieren vorhanden"));
  EXPECT_EQ(app.ErrorHtml, 1);
}

// Three reasons for doing nothing, one after the other: no step is checked, A_Halt.Tag is set,
// kvnBreak is set. In none of them may even the heading line be logged.
TEST_F(HtmlPartTest, NothingRunsAfterAHaltOrWithoutASetStep) {
  Set("htmlUrl", server->Https(Path("page.html")));
  part.JobHtmlRun(engine);
  EXPECT_TRUE(Html().Empty());
  Check("OptHtmlSelect");
  app.A_Halt.Tag = 1;
  part.JobHtmlRun(engine);
  EXPECT_TRUE(Html().Empty());
  // Reset, so that the last run is stopped by kvnBreak alone.
  app.A_Halt.Tag = 0;
  app.kvnBreak = true;
  part.JobHtmlRun(engine);
  EXPECT_TRUE(Html().Empty());
}

// The failed query does not keep the download from running, so both steps report the missing
// address and the counter reaches 2.
TEST_F(HtmlPartTest, MissingAddressIsAFailureOfEachStep) {
  app.Session.RunActive = true;  // in a run the counters add up
  Check("OptHtmlSelect");
  Check("OptHtmlDownload");
  part.JobHtmlRun(engine);
  EXPECT_TRUE(HasPart(Html(), "HTML-Abfrage : Fehler: keine URL angegeben"));
  EXPECT_TRUE(HasPart(Html(), "HTML-Download : Fehler: keine URL angegeben"));
  EXPECT_EQ(app.ErrorHtml, 2);
}

// The two steps read the same field differently. The query parser splits the login at its first
// colon, so "anna:ge:heim" gives the password "ge:heim". The download parser leaves the user
// empty, and it yields no host when the port is missing.
TEST(HtmlProxyTest, FieldIsSplitAsEachStepReadsIt) {
  const HtmlProxySetting q = ParseQueryProxy("proxy.firma:3128(anna:ge:heim)");
  EXPECT_EQ(q.hostPart, "proxy.firma:3128");
  EXPECT_EQ(q.proxy.host, "proxy.firma");
  EXPECT_EQ(q.proxy.port, 3128);
  EXPECT_EQ(q.proxy.user, "anna");
  EXPECT_EQ(q.proxy.password, "ge:heim");
  EXPECT_EQ(ParseQueryProxy("proxy(:pw)").proxy.user, "");
  EXPECT_EQ(ParseQueryProxy("").proxy.host, "");
  const HtmlProxySetting d = ParseDownloadProxy("proxy.firma:3128(anna:geheim)");
  EXPECT_EQ(d.proxy.host, "proxy.firma");
  EXPECT_EQ(d.proxy.port, 3128);
  EXPECT_EQ(d.proxy.user, "");
  EXPECT_EQ(ParseDownloadProxy("proxy.firma").proxy.host, "");
}

}  // namespace
}  // namespace kv
