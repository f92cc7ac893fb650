// A job with the query, the download when newer and the export runs from the command
// line against the local web server; a second run downloads nothing.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"
#include "support/TestHttpServer.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs one job file twice with "/run" against a page placed in the test server's document root,
// and judges both runs by exit status, files in the output folder and the text of the protocol.
// The page gets a fixed modification time, which ties the runs together: the first run must carry
// it over to the downloaded copy, and the second must find that copy current.
class HtmlJobEndToEnd : public test::ProgramRunTest {
 protected:
  // The full protocols written below the home, newest name last.
  std::vector<std::string> Protocols() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(home)) {
      const std::string n = e.path().filename().string();
      // The size test keeps n.size() - 6 from wrapping around for short names; a file called just
      // "_V.LOG" is left out as well.
      if (n.size() > 6 && n.compare(n.size() - 6, 6, "_V.LOG") == 0) out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(HtmlJobEndToEnd, QueryDownloadAndExportThenNothingNew) {
  if (IsSkipped() || HasFatalFailure()) return;
  test::TestHttpServer& server = test::TestHttpServer::Get();
  // The process id keeps test programs running at the same time apart in the document root.
  const std::string web = server.docroot() + "/e2e-" + std::to_string(::getpid());
  fs::create_directories(web);
  {
    std::ofstream(web + "/stand.html", std::ios::binary) << "<html><body>Stand: Lager voll</body></html>";
  }
  // The first entry is the access time, the second the modification time. A fixed past value can't
  // be mistaken for the time of the download itself.
  struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  ::utimensat(AT_FDCWD, (web + "/stand.html").c_str(), times, 0);
  const std::string url = server.Http("/docs/e2e-" + std::to_string(::getpid()) + "/stand.html");
  const std::string out = home + "/web";
  const std::string file = home + "/web.kvc";
  const std::string job =
      "[JobList]\r\n0Webauftrag=1\r\n\r\n"
      "[job0]\r\nFormVersion=0\r\nOptExtern_Checked=True\r\nOptHtmlSelect_Checked=True\r\n"
      "OptHtmlDownload_Checked=True\r\nOptHtmlExport_Checked=True\r\nhtmlUrl_Text=" + url +
      "\r\nhtmlKeyWord_Text=Lager voll\r\nhtmlExpFolder_Text=" + out + "\r\nOptHtmlTimeout1_Value=5\r\n"
      "OptHtmlTimeout2_Value=10\r\nSummeLog_Checked=True\r\n\r\n"
      "[common]\r\nFormVersion=0\r\nLogPfad_Text=" + home + "/logs\r\nLogDatei_Text=web.log\r\nSaveLog_Checked=True\r\n\r\n";
  ASSERT_TRUE(WriteFileAtomic(file, job));

  ASSERT_EQ(Run({file, "/run"}), 0) << Stderr();
  const std::string downloaded = out + "/stand.html";
  EXPECT_EQ(Read(downloaded), "<html><body>Stand: Lager voll</body></html>");
  struct stat st {};
  ASSERT_EQ(::stat(downloaded.c_str(), &st), 0);
  // A file merely written now would carry the current time, so this shows that the page's own time
  // was set on the copy.
  EXPECT_EQ(st.st_mtime, 1700000000);
  // The export wrote the page under a time-stamped name beside it.
  int exported = 0;
  // The export is recognised by content, not by its varying name: it equals the downloaded page
  // plus one line end. Exactly one such file may exist beside stand.html after the first run.
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().filename() != "stand.html" && Read(e.path().string()) == Read(downloaded) + "\r\n") ++exported;
  EXPECT_EQ(exported, 1);
  auto protocols = Protocols();
  ASSERT_FALSE(protocols.empty()) << Stderr();
  const std::string first = Read(protocols.back());
  EXPECT_NE(first.find("HTML-Abfrage : KeyWord: Lager voll gefunden"), std::string::npos) << first;
  EXPECT_NE(first.find("HTML-Download : Datei wird heruntergeladen"), std::string::npos) << first;
  EXPECT_NE(first.find("HTML-Download : 200 OK"), std::string::npos);

  ASSERT_EQ(Run({file, "/run"}), 0) << Stderr();
  ASSERT_EQ(::stat(downloaded.c_str(), &st), 0);
  // The unchanged time alone would not rule out a second download, which would set the same value
  // again; the protocol line checked below settles it.
  EXPECT_EQ(st.st_mtime, 1700000000);
  protocols = Protocols();
  // The last path in sort order is read, so this relies on the later run's protocol sorting behind
  // the earlier one.
  const std::string second = Read(protocols.back());
  EXPECT_NE(second.find("HTML-Download : Datei ist schon vorhanden und aktuell"), std::string::npos) << second;
  EXPECT_EQ(second.find("Fehler"), std::string::npos) << second;
}

}  // namespace
}  // namespace kv
