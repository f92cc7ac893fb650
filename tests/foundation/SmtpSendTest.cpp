// The mail component against local SMTP servers: plain, STARTTLS and implicit TLS with a
// test CA, logins, and servers that refuse, drop or never answer.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/XMail.h"
#include "foundation/mail/MailText.h"
#include "mail/SmtpTestServer.h"

namespace kv {
namespace {

constexpr const char* kUser = "kv";
// The umlaut takes the login beyond ASCII. The tests also search msg for this text, which must not
// appear there.
constexpr const char* kPassword = "geheim-Pässwort";

class SmtpSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server object is shared and not owned here. Mails are looked up by recipient, so a test
    // that reads its mail back needs an address that no other test uses.
    server_ = &kv::test::SmtpTestServer::Shared();
    // A fatal failure in SetUp keeps the test body from running against a server that is not
    // there.
    ASSERT_TRUE(server_->Ready()) << server_->Error();
    mail_.timeoutSeconds = 5;
    // Has to match the port that the "smtps" tests connect to. The self-signed test changes it
    // when it turns to another server.
    mail_.implicitTlsPort = server_->Port("smtps");
  }

  // A mail to one recipient of this test; the local part names the test.
  MailTexts Mail(const std::string& to, const char* kind = "plain") {
    MailTexts t;
    t.To = to;
    // Umlauts here and in the sender's name make the headers need encoding; the tests compare the
    // decoded text.
    t.Subject = "Protokoll für Jörg";
    t.FromAddress = "karveno@example.org";
    t.FromName = "KARVENO Ärger";
    t.PlainText = "Hallo\nWelt";
    // A loopback address, which matters for the login rules, and also the name that a certificate
    // is checked against.
    t.Host = "127.0.0.1";
    t.Port = server_->Port(kind);
    return t;
  }

  // Waits for one mail to the recipient and returns the last one found, or an empty string if none
  // came. Callers can therefore pass the result on only when an empty mail would make their checks
  // fail.
  std::string Received(const std::string& recipient) {
    auto m = server_->WaitMails(recipient, 1);
    return m.empty() ? std::string() : m.back();
  }

  kv::test::SmtpTestServer* server_ = nullptr;
  // Each test gets a new fixture object, so settings, msg and err do not carry over from one test
  // to the next.
  txmail mail_;
};

TEST_F(SmtpSendTest, PlainSendLogsEveryStepAndTheServerGetsTheMail) {
  MailTexts t = Mail("plain-ok@example.org");
  t.Cc = "plain-cc@example.org";
  t.Bcc = "plain-bcc@example.org";
  EXPECT_EQ(mail_.quickSMTP(t), 0) << mail_.msg;
  // The whole log is compared, including the blank at its end, so any change to a step's wording
  // fails here.
  EXPECT_EQ(mail_.msg, "-> Connect -> Connected220 -> Send250 -> Disconnect -> Disconnected -> OK(250) ");
  // The return value 0 means success; the server's last code is kept separately in err.
  EXPECT_EQ(mail_.err, 250);
  const std::string eml = Received("plain-ok@example.org");
  ASSERT_FALSE(eml.empty());
  auto m = kv::test::SmtpTestServer::Inspect(eml);
  EXPECT_EQ(m["subject"], "Protokoll für Jörg");
  EXPECT_EQ(m["from"], "KARVENO Ärger <karveno@example.org>");
  EXPECT_EQ(m["cc"], "plain-cc@example.org");
  // Bcc must not show up in the headers, though its address is in the envelope checked below.
  // count() looks without creating the key, which operator[] would do.
  EXPECT_EQ(m.count("bcc"), 0u);
  EXPECT_EQ(m["tree"], "multipart/alternative(text/plain,text/html)");
  EXPECT_EQ(m["part.0.text"], "Hallo\\nWelt");
  EXPECT_NE(kv::test::SmtpTestServer::Envelope(eml).find("rcpt=plain-ok@example.org,plain-cc@example.org,plain-bcc@example.org"),
            std::string::npos);
}

TEST_F(SmtpSendTest, HtmlBodyWithImageAndAttachmentArrivesAsMixedAndRelated) {
  // Must be a writable array, since mkdtemp replaces the XXXXXX in place.
  char tmpl[] = "/tmp/kv-smtpimg-XXXXXX";
  ASSERT_TRUE(::mkdtemp(tmpl));
  const std::string dir = tmpl;
  // The length is given because the data holds a zero byte, where a plain C string would end.
  const std::string png("\x89PNG\r\n\x1a\n\x00\x01\x02", 11);
  std::ofstream(dir + "/logo.png", std::ios::binary) << png;
  std::string big(300000, '\0');
  // Produces bytes of all kinds, zeros and line ends among them: byte 38 is 266 - 256 = 10, a line
  // feed. The i / 251 term shifts the pattern so that it does not repeat every 256 bytes.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // mail reads it.
  std::ofstream(dir + "/daten.bin", std::ios::binary) << big;
  mail_.imageFolder = dir + "/";
  MailTexts t = Mail("html-ok@example.org");
  t.PlainText.clear();
  // One image is named relative to the image folder, the other by an absolute path. Only the first
  // may become a part of the mail.
  t.Html = "<html><body><p>Grüße</p><img src=\"logo.png\"><img src=\"/etc/passwd\"></body></html>";
  t.Attachments.Add(dir + "/daten.bin");
  EXPECT_EQ(mail_.quickSMTP(t), 0) << mail_.msg;
  EXPECT_NE(mail_.msg.find("#008"), std::string::npos) << "the refused image is logged";
  auto m = kv::test::SmtpTestServer::Inspect(Received("html-ok@example.org"));
  // A single image/png stands for the two img tags, and the attachment sits outside the related
  // part.
  EXPECT_EQ(m["tree"],
            "multipart/mixed(multipart/related(multipart/alternative(text/plain,text/html),image/png),"
            "application/octet-stream)");
  // PlainText was cleared, so this text was made from the HTML.
  EXPECT_EQ(m["part.0.text"], "Grüße");
  EXPECT_NE(m["part.1.text"].find("src=\"cid:logo.png\""), std::string::npos);
  // The refused image keeps its original src in the HTML instead of a cid.
  EXPECT_NE(m["part.1.text"].find("src=\"/etc/passwd\""), std::string::npos);
  EXPECT_EQ(m["part.2.cid"], "logo.png");
  EXPECT_EQ(m["part.2.size"], "11");
  EXPECT_EQ(m["part.3.filename"], "daten.bin");
  EXPECT_EQ(m["part.3.size"], "300000");
  // The first 64 characters that sha256sum prints are the digest; the 65th byte of buf stays zero
  // and ends the string. A short read leaves an empty string.
  const std::string sha = [&] {
    FILE* p = ::popen(("sha256sum '" + dir + "/daten.bin'").c_str(), "r");
    char buf[65] = {};
    if (p) {
      if (std::fread(buf, 1, 64, p) != 64) buf[0] = 0;
      ::pclose(p);
    }
    return std::string(buf);
  }();
  EXPECT_EQ(m["part.3.sha256"], sha);
  std::error_code ec;
  // The error_code overload reports a failed cleanup as a test failure instead of throwing.
  std::filesystem::remove_all(dir, ec);
  EXPECT_FALSE(ec) << dir << ": " << ec.message();
}

// Html without any markup is taken as plain text: it lands in the text part with its line break,
// and the HTML part stays empty.
TEST_F(SmtpSendTest, ABodyWithoutHtmlIsSentAsTheTextPart) {
  MailTexts t = Mail("textonly@example.org");
  t.PlainText.clear();
  t.Html = "Nur Text\nZweite Zeile";
  EXPECT_EQ(mail_.quickSMTP(t), 0) << mail_.msg;
  auto m = kv::test::SmtpTestServer::Inspect(Received("textonly@example.org"));
  EXPECT_EQ(m["tree"], "multipart/alternative(text/plain,text/html)");
  EXPECT_EQ(m["part.0.text"], "Nur Text\\nZweite Zeile");
  EXPECT_EQ(m["part.1.text"], "");
}

TEST_F(SmtpSendTest, StartTlsWithTheCompanyCaAndLogin) {
  mail_.caFile = server_->CaFile();
  MailTexts t = Mail("tls-ok@example.org", "starttls");
  t.Auth = 1;
  t.User = kUser;
  t.Password = kPassword;
  mail_.msg.clear();
  EXPECT_EQ(mail_.quickSMTP_TLS(t), 0) << mail_.msg;
  EXPECT_NE(mail_.msg.find(" -> OK(250) "), std::string::npos);
  // The log may name the steps of the login but must not contain the password.
  EXPECT_EQ(mail_.msg.find(kPassword), std::string::npos);
  const std::string env = kv::test::SmtpTestServer::Envelope(Received("tls-ok@example.org"));
  // The line end in the search text makes sure that the login is exactly "kv" and not a longer
  // name starting with it.
  EXPECT_NE(env.find("login=kv\n"), std::string::npos) << env;
  EXPECT_NE(env.find("tls=1"), std::string::npos) << env;
}

TEST_F(SmtpSendTest, ImplicitTlsOnTheSmtpsPort) {
  mail_.caFile = server_->CaFile();
  MailTexts t = Mail("smtps-ok@example.org", "smtps");
  EXPECT_EQ(mail_.quickSMTP_TLS(t), 0) << mail_.msg;
  EXPECT_NE(kv::test::SmtpTestServer::Envelope(Received("smtps-ok@example.org")).find("tls=1"), std::string::npos);
}

TEST_F(SmtpSendTest, SelfSignedCertificateOnlyForTheNamedHost) {
  MailTexts t = Mail("selfsigned-ok@example.org", "smtps");
  EXPECT_EQ(mail_.quickSMTP_TLS(t), -1) << "unknown CA without the setting";
  // Names the same host that Mail() connects to, which is what lets the second attempt pass
  // without a CA file.
  mail_.selfSignedHost = "127.0.0.1";
  mail_.msg.clear();
  EXPECT_EQ(mail_.quickSMTP_TLS(t), 0) << mail_.msg;
  // The name is still checked: a certificate for another host fails.
  mail_.implicitTlsPort = server_->Port("wronghost");
  MailTexts wrong = Mail("selfsigned-wrong@example.org", "wronghost");
  mail_.msg.clear();
  EXPECT_EQ(mail_.quickSMTP_TLS(wrong), -1) << mail_.msg;
  EXPECT_TRUE(server_->Mails("selfsigned-wrong@example.org").empty());
}

// One send that must fail, with the server it goes to, the mail's varying fields and the expected
// outcome.
struct FailCase {
  const char* name;
  const char* kind;       // server
  // May hold several addresses separated by ";", and none of them may receive the mail.
  const char* to;
  // Empty keeps the sender that Mail() sets.
  const char* from;
  bool tls;
  bool withCa;
  int auth;               // 1: login with the password below
  const char* password;
  // The server's own code where it refused with one, such as 550, otherwise -1.
  int result;             // expected result code
  const char* inMsg;      // expected in msg
};

// Reuses the fixture's SetUp and helpers; WithParamInterface adds GetParam to it.
class SmtpFailureTest : public SmtpSendTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(SmtpFailureTest, GivesAFailureCodeAndALineInMsg) {
  const FailCase& c = GetParam();
  if (c.withCa) mail_.caFile = server_->CaFile();
  // Shorter than in SetUp, because the row whose server never answers has to wait for the timeout.
  mail_.timeoutSeconds = 2;
  MailTexts t = Mail(c.to, c.kind);
  if (std::string(c.from).size()) t.FromAddress = c.from;
  t.Auth = c.auth;
  t.User = kUser;
  t.Password = c.password;
  mail_.msg.clear();
  const int r = c.tls ? mail_.quickSMTP_TLS(t) : mail_.quickSMTP(t);
  EXPECT_EQ(r, c.result) << mail_.msg;
  // These three checks guard the table itself: no row can declare 0, 220 or 250, which would look
  // like success, as the result of a failure.
  EXPECT_NE(r, 0);
  EXPECT_NE(r, 220);
  EXPECT_NE(r, 250);
  EXPECT_NE(mail_.msg.find(c.inMsg), std::string::npos) << mail_.msg;
  EXPECT_EQ(mail_.msg.find(kPassword), std::string::npos) << "no password in msg";
  // The wrong password of the refused login row must stay out of the log just like the real one.
  EXPECT_EQ(mail_.msg.find("falsch-123"), std::string::npos) << "no password in msg";
  // In the row with one refused recipient, the accepted address must get nothing either: a mail
  // goes to all recipients or to none.
  for (const std::string& rcpt : SplitAddressText(c.to))
    EXPECT_TRUE(server_->Mails(rcpt).empty()) << "nothing delivered to " << rcpt;
}

// The expected texts tell failures with the same code apart: a timeout, a missing STARTTLS and an
// unknown CA all give -1. The row for a plain login on the STARTTLS server reaches the server and
// gets its 530, since the host is loopback; the next test covers any other host.
INSTANTIATE_TEST_SUITE_P(
    Servers, SmtpFailureTest,
    ::testing::Values(
        FailCase{"RefusedSender", "plain", "sender-x@example.org", "refuse-sender@example.org", false, false, 0, "",
                 550, "#002 550:550 5.7.1"},
        FailCase{"OneRecipientRefused", "plain", "rcpt-x@example.org;refuse@example.org", "", false, false, 0, "",
                 550, "#002 550:"},
        FailCase{"DroppedDuringData", "plain", "drop@example.org", "", false, false, 0, "", -1,
                 " #002 -1 Connection failed: "},
        FailCase{"SizeRefused", "plain", "big@example.org", "", false, false, 0, "", 552, "#002 552:"},
        FailCase{"NeverAnswers", "plain", "slow@example.org", "", false, false, 0, "", -1, "Zeitlimit"},
        FailCase{"LoginRefused", "starttls", "login-x@example.org", "", true, true, 1, "falsch-123", 535,
                 "Benutzer und Passwort"},
        FailCase{"NoStartTlsOffered", "plain", "nostarttls-x@example.org", "", true, false, 0, "", -1,
                 "kein STARTTLS"},
        FailCase{"UnknownCa", "starttls", "unknownca-x@example.org", "", true, false, 0, "", -1, "Zertifikat"},
        FailCase{"WrongHostName", "wronghost", "wronghost-x@example.org", "", true, true, 0, "", -1, "#003 -1"},
        FailCase{"PlainLoginWithoutTlsOnStartTlsServer", "starttls", "plainauth-x@example.org", "", false, true, 1,
                 kPassword, 530, "#002 530:"},
        FailCase{"InvalidAddress", "plain", "kein-at-zeichen", "", false, false, 0, "", -1, "Ungültige Adresse"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SmtpSendTest, NoPasswordInClearToAHostThatIsNoLoopback) {
  MailTexts t = Mail("x@example.org");
  // Names under .invalid are reserved and do not resolve, so a connection attempt would fail with
  // another message than the one expected here.
  t.Host = "mail.example.invalid";
  t.Auth = 1;
  t.User = kUser;
  t.Password = kPassword;
  // Our own refusal, never a server code that a caller could answer with a retry.
  EXPECT_EQ(mail_.quickSMTP(t), -1);
  // No server was asked, so there is no server code.
  EXPECT_EQ(mail_.err, 0);
  EXPECT_TRUE(mail_.clearLoginRefused);
  EXPECT_NE(mail_.msg.find("\"Start-TLS\" einschalten oder Port 465"), std::string::npos) << mail_.msg;
  // Shows that the refusal comes before any attempt to connect.
  EXPECT_EQ(mail_.msg.find("Connection failed"), std::string::npos) << mail_.msg;
}

TEST_F(SmtpSendTest, ConnectionRefusedIsMinusOne) {
  MailTexts t = Mail("x@example.org");
  // Relies on nothing listening on port 1 of the local machine.
  t.Port = 1;
  EXPECT_EQ(mail_.quickSMTP(t), -1);
  EXPECT_NE(mail_.msg.find(" #002 -1 Connection failed: "), std::string::npos) << mail_.msg;
}

TEST_F(SmtpSendTest, ABatchKeepsOneConnection) {
  // Sends between BeginBatch and EndBatch share a connection.
  mail_.BeginBatch();
  EXPECT_EQ(mail_.quickSMTP(Mail("batch-1@example.org")), 0) << mail_.msg;
  EXPECT_EQ(mail_.quickSMTP(Mail("batch-2@example.org")), 0) << mail_.msg;
  mail_.EndBatch();
  auto peer = [&](const char* r) {
    const std::string env = kv::test::SmtpTestServer::Envelope(Received(r));
    // Takes everything from "peer=" to the end of the envelope. Without that entry substr throws,
    // and the test fails.
    return env.substr(env.find("peer="));
  };
  // The same peer in both envelopes shows that the second mail came over the connection of the
  // first.
  EXPECT_EQ(peer("batch-1@example.org"), peer("batch-2@example.org"));
}

// Login and send each have their own failure code, -1 and -2, and the send returns its code even
// with a null first argument.
TEST(GroupWiseTest, IsNotAvailableAndSaysSo) {
  EXPECT_EQ(GroupWiseLogin("u", "p", "gw.example.org", "1677"), -1);
  EXPECT_EQ(GroupWiseSend(nullptr, "a@example.org", "", "", "", "", "", "S", "T", ""), -2);
}

}  // namespace
}  // namespace kv
