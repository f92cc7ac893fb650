// The program mails as a user runs it: "karveno JOBFILE /run" with the protocol mail set
// sends the protocol to a local SMTP server, and "/mailing" sends one letter per line of
// a 1,000-line address file.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "ProgramRunTest.h"
#include "mail/SmtpTestServer.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Each test builds a job file from the sample, starts the program on it and then reads what
// arrived at a test SMTP server. SetUp prepares the source files and the server, and JobFile must
// run after it because it needs the home folder they share. Mails are looked up by recipient, so
// the tests use different recipient addresses to keep their results apart on the shared server.
class MailEndToEnd : public test::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked again here before home is used.
    if (IsSkipped() || HasFatalFailure()) return;
    server = &kv::test::SmtpTestServer::Shared();
    ASSERT_TRUE(server->Ready()) << server->Error();
    fs::create_directories(home + "/src/sub");
    fs::create_directories(home + "/log");
    std::ofstream(home + "/src/a.txt") << "aaa";
    std::ofstream(home + "/src/sub/b.txt") << "bbb";
  }

  // The sample job file with this test's folders and mail settings.
  std::string JobFile(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::string text = kv::test::SmtpTestServer::ReadFile(kv::test::SourceDir() + "/samples/sample.kvc");
    // Replaces the first occurrence only, and a placeholder that the sample lacks is passed over
    // silently.
    auto put = [&](const std::string& from, const std::string& to) {
      const auto at = text.find(from);
      if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    put("@QUELLE@", home + "/src");
    put("@ZIEL@", home + "/dst");
    put("@ARCHIV@", home + "/arc");
    put("@PROTOKOLL@", home + "/log");
    // Only a key already in the sample is changed, and not on the very first line, since the
    // pattern needs a preceding line feed. The match stops before the carriage return, which keeps
    // the line ending. The value is a regex replacement format, so it must not contain a dollar
    // sign.
    for (const auto& [key, value] : settings)
      text = std::regex_replace(text, std::regex("\n" + key + "=[^\r\n]*"), "\n" + key + "=" + value);
    const std::string path = home + "/mail.kvc";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program or an append opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  kv::test::SmtpTestServer* server = nullptr;
};

TEST_F(MailEndToEnd, RunSendsTheProtocolMail) {
  const std::string job = JobFile({{"XMP_Checked", "True"},
                                   {"XMSI_Text", "127.0.0.1"},
                                   {"XMSP_Text", std::to_string(server->Port("plain"))},
                                   {"XMVA_Text", "karveno@example.org"},
                                   {"XMAA_Text", "e2e-user@example.org"},
                                   {"XMB2_Text", "e2e-book@example.org"}});
  ASSERT_EQ(Run({job, "/run"}), 0) << Stderr();
  auto user = server->WaitMails("e2e-user@example.org", 1);
  ASSERT_EQ(user.size(), 1u) << Stderr();
  auto book = server->WaitMails("e2e-book@example.org", 1);
  ASSERT_EQ(book.size(), 1u);
  auto m = kv::test::SmtpTestServer::Inspect(book[0]);
  EXPECT_FALSE(m["subject"].empty());
  EXPECT_EQ(m["subject"].find("%"), std::string::npos) << m["subject"];
  EXPECT_NE(m["part.0.text"].find("a.txt"), std::string::npos) << m["part.0.text"];
}

TEST_F(MailEndToEnd, AMailingOfAThousandLines) {
  std::ofstream list(home + "/adressen.txt", std::ios::binary);
  // Odd lines get Herr and even ones Frau, which is why letter 2 is expected to greet "Frau
  // Name2".
  for (int i = 1; i <= 1000; ++i)
    list << "bulk-" << i << "@example.org,Vorname" << i << ",Name" << i << "," << (i % 2 ? "Herr" : "Frau") << "\r\n";
  // Closing flushes the list before the program reads it.
  list.close();
  const std::string job = JobFile({{"XMSI_Text", "127.0.0.1"},
                                   {"XMSP_Text", std::to_string(server->Port("plain"))},
                                   {"XMVA_Text", "newsletter@example.org"},
                                   {"XPRN_Text", home + "/adressen.txt"},
                                   {"LogBetreff_Text", "Nachricht für ::vorname::"}});
  std::ofstream(job, std::ios::binary | std::ios::app)
      << "\r\n[common.AuftragInfo_Lines]\r\nCount=2\r\nItem0=::briefanrede::\r\nItem1=Ihre Nachricht\r\n";
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run({job, "/mailing", "/stop"}, {}), 0) << Stderr();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int i : {1, 2, 500, 1000}) {
    auto m = server->WaitMails("bulk-" + std::to_string(i) + "@example.org", 1);
    ASSERT_EQ(m.size(), 1u) << "line " << i << "\n" << Stderr();
    EXPECT_EQ(kv::test::SmtpTestServer::Inspect(m[0])["subject"], "Nachricht für Vorname" + std::to_string(i));
  }
  int delivered = 0;
  // Adds 1 only for exactly one mail, so a lost letter and a duplicate both lower the total.
  for (int i = 1; i <= 1000; ++i) delivered += server->Mails("bulk-" + std::to_string(i) + "@example.org").size() == 1;
  EXPECT_EQ(delivered, 1000);
  RecordProperty("ms_per_mail", std::to_string(seconds * 1000.0 / 1000.0));
  // Seconds times 1000 ms divided by 1000 mails is the same number, so 2.5 s is also 2.5 ms per
  // mail.
  std::printf("Mailing: 1000 Mails in %.2f s, %.2f ms je Mail\n", seconds, seconds);
  auto first = server->WaitMails("bulk-2@example.org", 1);
  EXPECT_EQ(kv::test::SmtpTestServer::Inspect(first[0])["part.0.text"], "Sehr geehrte Frau Name2,\\nIhre Nachricht");
}

// "/mailing /run" ends like every command-line run: one line on standard output with
// the letters sent, the addresses refused and the errors, and a status that tells.
TEST_F(MailEndToEnd, AMailingRunPrintsItsSummaryLine) {
  // Addresses of this run alone: the server is shared by every test of the process.
  const std::string tag = fs::path(home).filename().string();
  std::ofstream(home + "/liste.txt", std::ios::binary)
      << "sum-1-" << tag << "@example.org,Eva,Eins\r\nkein-at-zeichen,Udo,Zwei\r\nrefuse@example.org,Ina,Drei\r\n"
      << "sum-4-" << tag << "@example.org,Max,Vier\r\n";
  const std::string job = JobFile({{"XMSI_Text", "127.0.0.1"},
                                   {"XMSP_Text", std::to_string(server->Port("plain"))},
                                   {"XMVA_Text", "newsletter@example.org"},
                                   {"XPRN_Text", home + "/liste.txt"}});
  EXPECT_EQ(Run({job, "/mailing", "/run"}), 4) << Stderr();
  // This is the last line of the list, so its arrival shows that the run continued past the two
  // bad addresses.
  EXPECT_EQ(server->WaitMails("sum-4-" + tag + "@example.org", 1).size(), 1u);
  const std::string out = Stdout();
  // The match ends at the dot after liste.txt, leaving the rest of the protocol's file name open.
  EXPECT_NE(out.find("KARVENO: Serienmail 2 gesendet, 1 Adressen abgelehnt, 1 Fehler; Protokoll: " + home +
                     "/liste.txt."),
            std::string::npos)
      << out << Stderr();
}

}  // namespace
}  // namespace kv
