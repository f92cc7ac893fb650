// The mass mailing: address lines, personalised letters, one mail per line over a local
// SMTP server, the log beside the address file, and continuing after a halt.
#include <dirent.h>
#include <gtest/gtest.h>

#include "platform/EventPump.h"
#include "platform/FileBytes.h"
#include "tasks/MailTaskFixture.h"
#include "tasks/mail/AddressLine.h"

namespace kv {
namespace {

// Checks the mass mailing from the single address line up to whole runs. The first tables split
// lines into fields, turn the fields into an address with its salutation and fill a letter,
// without any server. The fixture's tests then write an address file, call Run and look at three
// places: the mails the local server holds, the log lines and the counters of the last run. That
// server is shared between tests, so the tests use different recipients and count only the mails
// of their own.
struct SplitCase {
  const char* name;
  const char* line;
  std::vector<std::string> fields;
};

class AddressLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(AddressLineTest, Splits) { EXPECT_EQ(SplitAddressLine(GetParam().line), GetParam().fields); }

INSTANTIATE_TEST_SUITE_P(
    Lines, AddressLineTest,
    ::testing::Values(
        SplitCase{"Commas", "a@b.de,Erika,Muster", {"a@b.de", "Erika", "Muster"}},
        SplitCase{"LeadingBlanksSkipped", "  \ta@b.de Erika", {"a@b.de", "Erika"}},
        SplitCase{"TwoTabsSeparateOnce", "a@b.de\t\tErika", {"a@b.de", "Erika"}},
        SplitCase{"TwoCommasEncloseAnEmptyField", "a@b.de,,Muster", {"a@b.de", "", "Muster"}},
        SplitCase{"CommaAtTheEnd", "a@b.de,Erika,", {"a@b.de", "Erika", ""}},
        SplitCase{"QuotedFieldKeepsBlanks", "a@b.de,\"Anna Lena\",\"Mc \"\"Q\"\"\"", {"a@b.de", "Anna Lena", "Mc \"Q\""}},
        SplitCase{"BlankInAFirstNameSplits", "a@b.de Anna Lena", {"a@b.de", "Anna", "Lena"}},
        SplitCase{"CommaWithBlanks", "a@b.de , Erika ,  Muster", {"a@b.de", "Erika", "Muster"}},
        SplitCase{"EmptyLine", "", {}}),
    [](const auto& p) { return std::string(p.param.name); });

struct SalutationCase {
  const char* name;
  const char* first;
  const char* key;
  const char* anrede;
  const char* line;
};

class SalutationTest : public ::testing::TestWithParam<SalutationCase> {};

TEST_P(SalutationTest, FromTheKey) {
  const auto& c = GetParam();
  // The order of the fields carries their meaning: address, first name, last name, salutation key.
  const MailingAddress a = MailingAddressOf({"a@b.de", c.first, "Muster", c.key});
  EXPECT_EQ(a.anrede, c.anrede);
  EXPECT_EQ(a.briefanrede, c.line);
}

// A key may be a number or a word in either case. "Dr." in the first name's field moves into the
// letter's opening line, an ordinary first name does not. Without a key the salutation is empty
// and the opening line is the general one.
INSTANTIATE_TEST_SUITE_P(
    Keys, SalutationTest,
    ::testing::Values(SalutationCase{"One", "Max", "1", "Herr", "Sehr geehrter Herr Muster,"},
                      SalutationCase{"TenCountsAsHerr", "Max", "10", "Herr", "Sehr geehrter Herr Muster,"},
                      SalutationCase{"FrauLowerCase", "Eva", "frau", "Frau", "Sehr geehrte Frau Muster,"},
                      SalutationCase{"DoctorInTheFirstName", "Dr.", "2", "Frau", "Sehr geehrte Frau Dr. Muster,"},
                      SalutationCase{"NoKey", "Max", "", "", "Sehr geehrte Damen und Herren,"}),
    [](const auto& p) { return std::string(p.param.name); });

// Placeholders are found whatever their case. Fields the line does not have are filled with
// nothing, so the brackets end up empty, and no placeholder text is left in the letter.
TEST(FillLetterTest, ALineWithOnlyAnAddress) {
  const MailingAddress a = MailingAddressOf({"a@b.de"});
  EXPECT_EQ(FillLetter("::BriefAnrede:: [::vorname::][::ANREDE::] ::datum::", a, "05.03.2026"),
            "Sehr geehrte Damen und Herren, [][] 05.03.2026");
  EXPECT_FALSE(a.newsletterKey.empty());
}

class MassMailingTest : public test::MailTaskFixture {
 protected:
  void SetUp() override {
    MailTaskFixture::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so this one has to stop by
    // itself when the server is not ready.
    if (HasFatalFailure()) return;
    app.MailingMode = true;
    Set("XMVA", "newsletter@example.org");
    // Only the path is set here. Each test writes the file itself, except the one about a missing
    // file.
    Set("XPRN", t.Path("adressen.txt"));
    Set("LogBetreff", "Hallo ::vorname::");
    Set("AuftragInfo", "::briefanrede::\r\nIhr Schlüssel: ::newsletterKey:: (::kundenID::)\r\n::ort::");
  }
  // The pump of the halt test refers to the fixture and must be gone before it, also when an
  // assertion has left the test early.
  void TearDown() override { SetMessagePump(nullptr); }

  void Run() { engine.Services().Mail->RunMassMailing(engine); }
  // Takes only names such as "adressen.txt.<something>.log", so neither the address file nor its
  // ".kvsent" record is counted. A folder that cannot be opened gives an empty list.
  std::vector<std::string> Logs() {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(t.Root().c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n.rfind("adressen.txt.", 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".log") out.push_back(n);
      }
      ::closedir(d);
    }
    return out;
  }
};

TEST_F(MassMailingTest, OneLetterPerLineFromAWindows1252File) {
  // "Jürgen" and "Köln" in Windows-1252, an empty line, a line with a bad address.
  test::Write(t.Path("adressen.txt"),
              "mm-1@example.org,J\xfcrgen,Schmidt,1,,,,,K\xf6ln,K17,U3\r\n"
              "\r\n"
              "kein-at-zeichen,Eva,Fehler,2\r\n"
              "\"mm-2@example.org\"\t\"Anna Lena\"\tBerg\tFrau\r\n");
  Run();
  auto first = server->WaitMails("mm-1@example.org", 1);
  // The first mail is taken by index below, so the test must end here when none has come.
  ASSERT_EQ(first.size(), 1u) << app.Log.dxMemoExt.Text();
  auto m = kv::test::SmtpTestServer::Inspect(first[0]);
  EXPECT_EQ(m["subject"], "Hallo Jürgen");
  EXPECT_EQ(m["to"], "mm-1@example.org");
  // Inspect shows a line break in the text as a backslash and an "n", hence the doubled backslash.
  EXPECT_NE(m["part.0.text"].find("Sehr geehrter Herr Schmidt,\\nIhr Schlüssel: "), std::string::npos)
      << m["part.0.text"];
  // The town is the ninth field and the customer number the tenth: the five commas after the key
  // "1" enclose four empty fields.
  EXPECT_NE(m["part.0.text"].find("(K17)\\nKöln"), std::string::npos) << m["part.0.text"];
  auto second = server->WaitMails("mm-2@example.org", 1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(kv::test::SmtpTestServer::Inspect(second[0])["subject"], "Hallo Anna Lena");
  EXPECT_EQ(mailService.Mailing().LastSent(), 2);
  EXPECT_EQ(mailService.Mailing().LastFailed(), 1);
  EXPECT_NE(app.Log.dxMemoExt.IndexOf("Zeile 3: ungültige Adresse \"kein-at-zeichen\" - nicht gesendet"), -1)
      << app.Log.dxMemoExt.Text();
  EXPECT_NE(app.Log.dxMemoExt.IndexOf("Zeile 1: mm-1@example.org gesendet"), -1);
  // The run may change sender, recipient and subject for its letters, but the job must have its
  // own texts back afterwards.
  EXPECT_EQ(app.Session.Opt("XMAA").Text(), "");
  EXPECT_EQ(app.Session.Opt("XMAN").Text(), "");
  EXPECT_EQ(app.Session.Opt("LogBetreff").Text(), "Hallo ::vorname::");
  EXPECT_EQ(Logs().size(), 1u);
  EXPECT_FALSE(FileExists(t.Path("adressen.txt.kvsent"))) << "a finished mailing leaves no record";
}

TEST_F(MassMailingTest, ATemplateFileInUtf8IsTheLetter) {
  // The three bytes at the start are the UTF-8 byte order mark, which must not show up in the
  // letter.
  test::Write(t.Path("brief.txt"), "\xef\xbb\xbf::anrede:: ::name:: aus ::ort:: – Grüße");
  Set("XPRV", t.Path("brief.txt"));
  test::Write(t.Path("adressen.txt"), "tpl@example.org,Max,Möller,Herr,,,,,Düren\n");
  Run();
  auto m = server->WaitMails("tpl@example.org", 1);
  ASSERT_EQ(m.size(), 1u) << app.Log.dxMemoExt.Text();
  EXPECT_EQ(kv::test::SmtpTestServer::Inspect(m[0])["part.0.text"], "Herr Möller aus Düren – Grüße");
  EXPECT_EQ(app.Session.Opt("AuftragInfo").Text().find("::briefanrede::"), 0u) << "the job text is back";
}

TEST_F(MassMailingTest, AHaltedMailingContinuesAfterTheLastSentLine) {
  std::string lines;
  for (int i = 1; i <= 5; ++i) lines += "resume-" + std::to_string(i) + "@example.org,Nr" + std::to_string(i) + "\r\n";
  test::Write(t.Path("adressen.txt"), lines);
  // The halt is clicked while the third letter goes out.
  SetMessagePump([&] {
    // Asks the server instead of counting turns, so the halt comes only after the third letter has
    // arrived and that line counts as sent.
    if (!server->Mails("resume-3@example.org").empty()) app.A_Halt.Tag = 1;
  });
  Run();
  EXPECT_NE(app.Log.dxMemoExt.IndexOf("Mailing angehalten"), -1);
  EXPECT_TRUE(FileExists(t.Path("adressen.txt.kvsent")));
  // The third mail stays on the server, so the pump would halt the second run as well if it were
  // still set.
  SetMessagePump(nullptr);
  app.A_Halt.Tag = 0;
  app.Log.dxMemoExt.Clear();
  Run();
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(server->WaitMails("resume-" + std::to_string(i) + "@example.org", 1).size(), 1u) << "line " << i;
  EXPECT_EQ(mailService.Mailing().LastSkipped(), 3);
  EXPECT_EQ(mailService.Mailing().LastSent(), 2);
  EXPECT_NE(app.Log.dxMemoExt.IndexOf("Fortsetzung nach Zeile 3 (bis dahin bereits gesendet)"), -1)
      << app.Log.dxMemoExt.Text();
}

TEST_F(MassMailingTest, AnHtmlLetterInlinesOnlyTheImagesOfItsFolder) {
  test::Write(t.Path("logo.png"), std::string("\x89PNG\r\n\x1a\nlogo", 12));
  // One image lies beside the address file and one outside that folder. The second must keep its
  // plain reference and be named in the log.
  Set("AuftragInfo", "<html><body><p>::briefanrede::</p><img src=\"logo.png\"><img src=\"/etc/hostname\"></body></html>");
  test::Write(t.Path("adressen.txt"), "html-letter@example.org,Eva,Berg,2\r\n");
  Run();
  auto m = server->WaitMails("html-letter@example.org", 1);
  ASSERT_EQ(m.size(), 1u) << app.Log.dxMemoExt.Text();
  auto letter = kv::test::SmtpTestServer::Inspect(m[0]);
  // The parts are numbered in the order of this tree: 0 is the plain text, 1 the HTML and 2 the
  // image.
  EXPECT_EQ(letter["tree"], "multipart/alternative(text/plain,multipart/related(text/html,image/png))");
  EXPECT_EQ(letter["part.0.text"], "Sehr geehrte Frau Berg,");
  EXPECT_EQ(letter["part.2.cid"], "logo.png");
  EXPECT_NE(letter["part.1.text"].find("src=\"/etc/hostname\""), std::string::npos);
  EXPECT_NE(app.Log.dxMemoAll.Text().find("Bild nicht eingebettet (nicht im Bildordner " + t.Root() + "/): /etc/hostname"),
            std::string::npos)
      << app.Log.dxMemoAll.Text();
}

TEST_F(MassMailingTest, AMissingAddressFileIsOneErrorLineAndTheLogIsSaved) {
  Run();
  // Compares the whole list, so a further line about the same missing file would fail the test.
  EXPECT_EQ(app.Log.dxMemoExt, StringList({"Mailing", "Fehler Adressdatei suchen = " + t.Path("adressen.txt")}));
  EXPECT_EQ(Logs().size(), 1u);
}

TEST_F(MassMailingTest, AFailedRecipientDoesNotStopTheOthers) {
  test::Write(t.Path("adressen.txt"), "refuse@example.org,A\r\nafter-refuse@example.org,B\r\n");
  Run();
  EXPECT_EQ(server->WaitMails("after-refuse@example.org", 1).size(), 1u);
  EXPECT_NE(app.Log.dxMemoExt.IndexOf("Zeile 1: refuse@example.org Sendefehler(550)"), -1) << app.Log.dxMemoExt.Text();
  EXPECT_EQ(mailService.Mailing().LastFailed(), 1);
}

}  // namespace
}  // namespace kv
