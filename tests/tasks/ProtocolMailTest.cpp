// The protocol mail against a local SMTP server: who receives which text, attachments,
// the 530 retry with TLS (only the failed mails again), GroupWise, the settings file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "jobs/jobfile/PasswordEnvelope.h"
#include "platform/FileBytes.h"
#include "platform/FileIo.h"
#include "tasks/MailTaskFixture.h"
#include "tasks/mail/MailControls.h"
#include "tasks/mail/MailSettingsFile.h"

namespace kv {
namespace {

// Gives each test an SMTP server, a sender and two ready-made protocol texts. The short job
// description and the full protocol differ on purpose, so the body of a received mail shows which
// of the two a recipient was sent.
class ProtocolMailTest : public test::MailTaskFixture {
 protected:
  void SetUp() override {
    MailTaskFixture::SetUp();
    // A fatal failure in the base SetUp leaves only that function, not this one. Without this
    // check the next lines would go on to use a server that may not have been started.
    if (HasFatalFailure()) return;
    SetPasswordKeyFileForTesting(t.Path("key"));
    mail.caFile = server->CaFile();
    Set("XMVA", "karveno@example.org");
    Set("XMVN", "KARVENO Sicherung");
    Set("LogBetreff", "Protokoll Größe");
    services.Protocol().ProtoInfoList = StringList({"Auftragsbeschreibung"});
    services.Protocol().ProtoList = StringList({"Volles Protokoll", "Zeile 2"});
  }
  // The key file setting is not part of the fixture object, so it has to be reset here or a later
  // test would inherit a path in a deleted temporary folder.
  void TearDown() override { SetPasswordKeyFileForTesting(""); }

  // Fails the test when the recipient did not get exactly one mail, but still returns a map, so
  // the caller's checks go on without calling back() on an empty list. Reading a missing key with
  // [] yields an empty string, which then fails the comparison.
  std::map<std::string, std::string> Only(const std::string& rcpt) {
    auto m = server->WaitMails(rcpt, 1);
    EXPECT_EQ(m.size(), 1u) << rcpt;
    return m.empty() ? std::map<std::string, std::string>{} : kv::test::SmtpTestServer::Inspect(m.back());
  }
  void Send() { engine.Services().Mail->SendProtocolMail(engine); }
};

// With no errors counted, the To and Cc recipients get the job description and the XMB2 address
// gets the full protocol. The XMBA address gets nothing, although it is set.
TEST_F(ProtocolMailTest, WithoutErrorsTheUserGetsTheJobDescriptionAndTheLogBookTheProtocol) {
  Set("XMAA", "pm-user@example.org");
  Set("XMCA", "pm-copy@example.org");
  Set("XMBA", "pm-tech@example.org");
  Set("XMB2", "pm-book@example.org");
  Send();
  auto user = Only("pm-user@example.org");
  EXPECT_EQ(user["subject"], "Protokoll Größe");
  EXPECT_EQ(user["from"], "KARVENO Sicherung <karveno@example.org>");
  EXPECT_EQ(user["cc"], "pm-copy@example.org");
  EXPECT_EQ(user["part.0.text"], "Auftragsbeschreibung");
  // The body holds the two prepared lines and a further line "Mail". The inspected text shows a
  // line end as the two characters backslash and n, hence the doubled backslash in the expected
  // value.
  EXPECT_EQ(Only("pm-book@example.org")["part.0.text"], "Volles Protokoll\\nZeile 2\\nMail");
  EXPECT_TRUE(server->Mails("pm-tech@example.org").empty());
  EXPECT_NE(app.Log.dxMemoAll.IndexOf("E-Mailprotokoll von karveno@example.org an"), -1);
  // One result line covers the whole mail: the To address, the Cc address, then the result code 0
  // and OK.
  EXPECT_NE(app.Log.dxMemoAll.IndexOf(" pm-user@example.org pm-copy@example.org 0 OK"), -1)
      << app.Log.dxMemoAll.Text();
  EXPECT_TRUE(mailService.Protocol().LastCallSent());
}

// An error count above zero together with XME3 turns the distribution round: the XMBA address
// receives the full protocol and the XMAA address receives nothing. The XMB2 value has no @ and
// adds no target, which leaves exactly one.
TEST_F(ProtocolMailTest, WithErrorsAndOnlyBcOnlyTheTechnicianAndTheLogBook) {
  app.ErrorCountAll = 2;
  Check("XME3", true);
  Set("XMAA", "pe-user@example.org");
  Set("XMBA", "pe-tech@example.org");
  Set("XMB2", "kein-logbuch");
  Send();
  EXPECT_EQ(Only("pe-tech@example.org")["part.0.text"], "Volles Protokoll\\nZeile 2\\nMail");
  EXPECT_TRUE(server->Mails("pe-user@example.org").empty());
  ASSERT_EQ(mailService.Protocol().LastTargets().size(), 1u);
}

struct SubjectCase {
  // Used both as the test's name suffix and inside the recipient address, so it must be unique and
  // made of letters and digits only.
  const char* name;
  bool single;
  bool jobName;
  const char* logBetreff;
  // Only the beginning is compared, so a subject may carry more text after it.
  const char* subjectStart;
};

// The base is already a gtest fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base class.
class ProtocolMailSubjectTest : public ProtocolMailTest, public ::testing::WithParamInterface<SubjectCase> {};

TEST_P(ProtocolMailSubjectTest, ComesFromTheOptions) {
  const SubjectCase& c = GetParam();
  // A Tag of 1 stands for a single start and 0 for a run of all jobs. The job name becomes the
  // subject only when JMB1 is checked and the start is single: the second case has JMB1 checked
  // with Tag 0 and still gets LogBetreff.
  app.A_Selected.Tag = c.single ? 1 : 0;
  Check("JMB1", c.jobName);
  app.Session.EditJob = "Sicherung Büro";
  Set("LogBetreff", c.logBetreff);
  const std::string rcpt = std::string("subject-") + c.name + "@example.org";
  Set("XMAA", rcpt);
  Send();
  // rfind with position 0 can match only at the very start, so 0 means "begins with" and a subject
  // that differs gives npos.
  EXPECT_EQ(Only(rcpt)["subject"].rfind(c.subjectStart, 0), 0u) << Only(rcpt)["subject"];
}

// The third case sets LogBetreff to a single blank, which counts as no subject and leads to the
// default one.
INSTANTIATE_TEST_SUITE_P(
    Subjects, ProtocolMailSubjectTest,
    ::testing::Values(SubjectCase{"JobNameOnASingleStart", true, true, "Betreff", "Sicherung Büro"},
                      SubjectCase{"LogBetreffOnARunOfAll", false, true, "Betreff", "Betreff"},
                      SubjectCase{"EmptyLogBetreff", false, false, " ", "KARVENO Protokoll "}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ProtocolMailTest, AllJobsHaltedSendsNothing) {
  app.AllJobsHalted = true;
  Set("XMAA", "halted@example.org");
  Send();
  // The whole list is compared, so this also proves that no sender or result line was logged
  // beside the notice.
  EXPECT_EQ(app.Log.dxMemoAll,
            StringList({"Die Option \"AlleAufträge anhalten\" ist erfüllt, es wird keine Mail gesendet."}));
  EXPECT_TRUE(server->Mails("halted@example.org").empty());
}

TEST_F(ProtocolMailTest, AttachmentSlotsTakeTheFirstMatchAndReportMissingFiles) {
  test::Write(t.Path("b-daten.csv"), "2;zwei\r\n");
  test::Write(t.Path("a-daten.csv"), "1;eins\r\n");
  ::mkdir(t.Path("ordner").c_str(), 0700);
  // XMA1 switches the attachments on, and XMAF makes a missing one count as an error. Without XMAF
  // the error count below would have nothing to show.
  Check("XMA1", true);
  Check("XMAF", true);
  Set("XMAD", t.Path("a-daten.csv"));
  Set("XMAD2", t.Path("fehlt.txt"));
  Set("XMAD3", t.Path("ordner"));
  Set("XMAA", "attach@example.org");
  Send();
  auto m = Only("attach@example.org");
  // Only the first slot adds a part. The plain and HTML bodies come first in the tree, so the
  // attachment is found as part 2.
  EXPECT_EQ(m["tree"], "multipart/mixed(multipart/alternative(text/plain,text/html),text/csv)");
  EXPECT_EQ(m["part.2.filename"], "a-daten.csv");
  EXPECT_EQ(m["part.2.text"], "1;eins\\n");
  // One error for the file that does not exist and one for the folder, which is no attachable file
  // although its path exists: 2 in total.
  EXPECT_EQ(app.ErrorCountAll, 2);
  EXPECT_NE(app.Log.dxMemoErr.IndexOf("Anhang-2 : " + t.Path("fehlt.txt") + " nicht gefunden!"), -1);
  EXPECT_NE(app.Log.dxMemoErr.IndexOf("Anhang-3 : " + t.Path("ordner") + " nicht gefunden!"), -1);
}

// Whoever can write into a target folder can plant a link there: a slot's mask attaches
// only a regular file of the mask's own folder, and every matching link is named in the
// protocol instead of being followed.
TEST_F(ProtocolMailTest, AttachmentMasksTakeNoLinksAndOnlyRegularFiles) {
  ::mkdir(t.Path("ziel").c_str(), 0700);
  ::mkdir(t.Path("privat").c_str(), 0700);
  test::Write(t.Path("privat/geheim.txt"), "geheim\r\n");
  test::Write(t.Path("ziel/b.log"), "protokoll\r\n");
  // The link a.log sorts before the real b.log, so a search that accepted the first name matching
  // *.log in sorted order would pick up the private file.
  ASSERT_EQ(::symlink(t.Path("privat/geheim.txt").c_str(), t.Path("ziel/a.log").c_str()), 0);
  ASSERT_EQ(::symlink(t.Path("privat/geheim.txt").c_str(), t.Path("ziel/c.txt").c_str()), 0);
  ASSERT_EQ(::symlink(t.Path("privat").c_str(), t.Path("ziel/d.dat").c_str()), 0);
  // Opening a pipe for reading blocks until a writer appears, so a mail task that opened it like a
  // plain file would hang here instead of failing.
  ASSERT_EQ(::mkfifo(t.Path("ziel/e.dat").c_str(), 0600), 0);
  const std::string linkNote = " ist eine symbolische Verknüpfung und wird nicht angehängt";
  const struct {
    const char* name;
    const char* slot;
    const char* attached;      // the file name in the mail, empty: no attachment
    const char* skippedLink;   // the link named in the protocol; empty: the folder's order decides
  } cases[] = {
      {"a mask over a link and a file", "ziel/*.log", "b.log", ""},
      {"a mask over a link only", "ziel/*.txt", "", "ziel/c.txt"},
      {"the link by its name", "ziel/c.txt", "", "ziel/c.txt"},
      {"a link to a folder and a pipe", "ziel/*.dat", "", "ziel/d.dat"},
  };
  Check("XMA1", true);
  Check("XMAF", true);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own recipient because the server keeps earlier mails, and Only() insists
    // on exactly one.
    const std::string rcpt = "link" + std::to_string(++n) + "@example.org";
    app.Log.dxMemoAll.Clear();
    app.Log.dxMemoErr.Clear();
    // The counter and the memos would otherwise carry over from the previous case, and the checks
    // below expect exactly 0 or 1 error for this case alone.
    app.ErrorCountAll = 0;
    Set("XMAD", t.Path(c.slot));
    Set("XMAA", rcpt);
    Send();
    auto m = Only(rcpt);
    // Every inspected field is searched, not just the attachment. The word occurs in the content
    // and in the name of the linked file, so a leak of either one is caught.
    for (const auto& [key, value] : m) EXPECT_EQ(value.find("geheim"), std::string::npos) << key;
    if (*c.skippedLink) {
      const std::string link = t.Path(c.skippedLink);
      EXPECT_NE(app.Log.dxMemoAll.IndexOf("Anhang-0 : " + link + linkNote), -1) << app.Log.dxMemoAll.Text();
      // The note must be in the list that the mail text is taken from as well, not only in the log
      // memo.
      EXPECT_NE(services.Protocol().ProtoList.IndexOf("Anhang-0 : " + link + linkNote), -1);
    }
    if (*c.attached) {
      EXPECT_EQ(m["tree"], "multipart/mixed(multipart/alternative(text/plain,text/html),text/plain)");
      EXPECT_EQ(m["part.2.filename"], c.attached);
      EXPECT_EQ(m["part.2.text"], "protokoll\\n");
      EXPECT_NE(app.Log.dxMemoAll.IndexOf("Anhang-0 : " + t.Path("ziel/") + c.attached), -1);
      EXPECT_EQ(app.ErrorCountAll, 0);
    } else {
      EXPECT_EQ(m["tree"], "multipart/alternative(text/plain,text/html)");
      // A skipped link leaves the slot without a file, so it is reported as not found under the
      // slot's own text, mask included, and counts as one error.
      EXPECT_NE(app.Log.dxMemoErr.IndexOf("Anhang-0 : " + t.Path(c.slot) + " nicht gefunden!"), -1)
          << app.Log.dxMemoErr.Text();
      EXPECT_EQ(app.ErrorCountAll, 1);
    }
  }
}

TEST_F(ProtocolMailTest, A530RetriesWithTlsOnlyTheMailsThatFailed) {
  // This port takes the user's mail without TLS but answers 530 for the needtls address, so the
  // first attempt ends with one mail delivered and one failed.
  Set("XMSP", std::to_string(server->Port("optionaltls")));
  Set("XMAA", "retry-user@example.org");
  Set("XMB2", "needtls@example.org");
  Send();
  // The retry switches the option on in the session itself, and it is still on after the call.
  EXPECT_TRUE(app.Session.Opt("XAMTLS").Checked());
  EXPECT_NE(app.Log.dxMemoErr.IndexOf("Neuer Sendeversuch mit TLS"), -1) << app.Log.dxMemoErr.Text();
  // Repeating the whole list instead of the failed targets would deliver this mail twice, which
  // the count of 1 rules out.
  EXPECT_EQ(server->WaitMails("retry-user@example.org", 1).size(), 1u) << "the user got it once";
  auto book = server->WaitMails("needtls@example.org", 1);
  ASSERT_EQ(book.size(), 1u) << app.Log.dxMemoErr.Text();
  // The envelope records how the mail arrived, so this proves that the second attempt really used
  // TLS.
  EXPECT_NE(kv::test::SmtpTestServer::Envelope(book[0]).find("tls=1"), std::string::npos);
  EXPECT_TRUE(mailService.Protocol().LastCallSent());
}

TEST_F(ProtocolMailTest, AFailedSendIsAFailureInTheLogBook) {
  Set("XMAA", "refuse@example.org");
  Send();
  EXPECT_FALSE(mailService.Protocol().LastCallSent());
  // The server's code shows up in two differently worded lines, and both have to carry 550.
  EXPECT_NE(app.Log.dxMemoErr.Text().find("Sendefehler(550) !"), std::string::npos) << app.Log.dxMemoErr.Text();
  EXPECT_NE(app.Log.dxMemoErr.Text().find("Sende-Fehler: 550"), std::string::npos);
}

TEST_F(ProtocolMailTest, TheLoginPasswordIsNeverInTheLogBook) {
  Set("XMSP", std::to_string(server->Port("starttls")));
  Check("XAMTLS", true);
  Check("XAM", true);
  Set("XAMU", "kv");
  Set("XAMP", "falsches-Geheimnis");
  Set("XMAA", "pw@example.org");
  Send();
  EXPECT_FALSE(mailService.Protocol().LastCallSent());
  for (const StringList* l : {&app.Log.dxMemoAll, &app.Log.dxMemoErr, &services.Protocol().ProtoList})
    EXPECT_EQ(l->Text().find("falsches-Geheimnis"), std::string::npos);
  // Shows that the login was tried and failed over the credentials. Without it the search above
  // could pass simply because the password was never used.
  EXPECT_NE(app.Log.dxMemoErr.Text().find("Benutzer und Passwort"), std::string::npos) << app.Log.dxMemoErr.Text();
}

TEST_F(ProtocolMailTest, GroupWiseIsReportedAsNotAvailable) {
  Check("XMS", true);
  Set("XMAA", "gw@example.org");
  Send();
  EXPECT_FALSE(mailService.Protocol().LastCallSent());
  EXPECT_NE(app.Log.dxMemoErr.Text().find("Anmeldefehler -1"), std::string::npos);
}

// The order matters: the save comes first and sets LastLogFileName2, and the mail then adds its
// own lines to that saved file. The send error therefore has to be readable on disk, not just in
// memory.
TEST_F(ProtocolMailTest, GroupWiseNotAvailableReachesTheSavedProtocol) {
  engine.LogFolder = t.Path("");
  app.Session.Opt("LogDatei").SetText("gw.log");
  app.Log.dxMemoAll = StringList({"| Lauf"});
  services.Protocol().LogSaveBtnClick(engine, ProtocolRunOf(engine));
  ASSERT_EQ(services.Protocol().LastLogFileName2, t.Path("gw_V.LOG"));
  Check("XMS", true);
  Set("XMAA", "gw-file@example.org");
  Send();
  const std::string text = test::Read(t.Path("gw_V.LOG"));
  EXPECT_NE(text.find("Anmeldefehler -1 ("), std::string::npos) << text;
  // The search text stops before the umlaut because the file holds it as one Windows-1252 byte,
  // while this source spells it as two UTF-8 bytes.
  EXPECT_NE(text.find("GroupWise ist auf diesem System nicht verf"), std::string::npos) << text;  // Windows-1252
}

// A login without TLS to a host that is no loopback is refused before any connection
// (the address is a documentation network that is never reached): its own German
// error, no retry with TLS, and nothing switched or saved into the job file.
TEST_F(ProtocolMailTest, OwnRefusalOfAClearPasswordIsNoServer530) {
  Set("XMSI", "192.0.2.1");
  Check("XAM", true);
  Set("XAMU", "kv");
  Set("XAMP", "Geheim-42");
  Set("XMAA", "clear@example.org");
  Send();
  EXPECT_FALSE(mailService.Protocol().LastCallSent());
  EXPECT_FALSE(app.Session.Opt("XAMTLS").Checked());
  EXPECT_EQ(app.Log.dxMemoErr.IndexOf("Neuer Sendeversuch mit TLS"), -1) << app.Log.dxMemoErr.Text();
  EXPECT_EQ(app.Log.dxMemoErr.Text().find("AUTH LOGIN - Fehler"), std::string::npos) << app.Log.dxMemoErr.Text();
  // The hint has to reach the protocol text, because the user needs to read which setting to
  // change.
  EXPECT_NE(services.Protocol().ProtoList.Text().find("\"Start-TLS\" einschalten oder Port 465 (TLS) verwenden"),
            std::string::npos)
      << services.Protocol().ProtoList.Text();
  EXPECT_FALSE(FileExists(t.Path("auftrag.kvc"))) << "nothing saved";
  ASSERT_EQ(mailService.Protocol().LastTargets().size(), 1u);
  // The refusal is recorded as -1, not as a server reply code such as 550, since no server was
  // asked.
  EXPECT_EQ(mailService.Protocol().LastTargets()[0].result, -1);
}

TEST_F(ProtocolMailTest, TheFullProtocolFileGetsTheMailLinesAndKeepsEarlierRuns) {
  engine.LogFolder = t.Path("");
  app.Session.Opt("LogDatei").SetText("lauf.log");
  // The file exists before the run, so a save that replaced it instead of appending would lose
  // this line.
  test::Write(t.Path("lauf_V.LOG"), "frueherer Lauf\r\n");
  app.Log.dxMemoAll = StringList({"| Lauf"});
  services.Protocol().LogSaveBtnClick(engine, ProtocolRunOf(engine));
  ASSERT_EQ(services.Protocol().LastLogFileName2, t.Path("lauf_V.LOG"));
  Set("XMAA", "file@example.org");
  Send();
  const std::string text = test::Read(t.Path("lauf_V.LOG"));
  // The earlier run stays at the very start and this run follows it directly. The mail's result
  // line is looked for separately, as it is written after the save.
  EXPECT_EQ(text.rfind("frueherer Lauf\r\n| Lauf\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("file@example.org 0 OK"), std::string::npos) << text;
  // Searching again from one character past the first hit finds a second copy, which would appear
  // if the mail step appended the whole run again instead of only its own lines.
  EXPECT_EQ(text.find("| Lauf", text.find("| Lauf") + 1), std::string::npos) << "this run once";
}

TEST_F(ProtocolMailTest, SettingsFileKeepsThePasswordProtected) {
  ScriptedDialogHooks dialogs;
  // The hooks object is local and app outlives it, so the pointer has to be taken back at the end
  // of the test. The answers are queued before each click, one for every dialog that opens.
  app.SetDialogs(&dialogs);
  Set("XAMP", "Geheim-123");
  Set("XMAA", "settings@example.org");
  dialogs.saveAnswers.push_back(t.Path("mail.KVCM"));
  OptMailSaveClick(engine);
  const std::string file = test::Read(t.Path("mail.KVCM"));
  EXPECT_EQ(file.find("Geheim-123"), std::string::npos);
  EXPECT_NE(file.find("XMAA_Text=settings@example.org"), std::string::npos) << file;
  // Both fields are cleared so that the values checked after loading can only have come from the
  // file.
  Set("XAMP", "");
  Set("XMAA", "");
  dialogs.openAnswers.push_back(std::vector<std::string>{t.Path("mail.KVCM")});
  OptMailLoadClick(engine);
  // The password comes back in full although the file does not contain it readably. Saving and
  // loading run here with the same key file, the one set in SetUp.
  EXPECT_EQ(app.Session.Opt("XAMP").Text(), "Geheim-123");
  EXPECT_EQ(app.Session.Opt("XMAA").Text(), "settings@example.org");
  dialogs.openAnswers.push_back(std::vector<std::string>{t.Path("fehlt.KVCM")});
  OptMailLoadClick(engine);
  EXPECT_NE(app.Log.dxMemoErr.Text().find("#001 Datei " + t.Path("fehlt.KVCM") + " wurde nicht gefunden"),
            std::string::npos);
  app.SetDialogs(nullptr);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Button 0 of a slot opens the file dialog, and the queued answer replaces the slot's old text.
TEST_F(ProtocolMailTest, TheFirstButtonOfAnAttachmentSlotChoosesAFile) {
  ScriptedDialogHooks dialogs;
  app.SetDialogs(&dialogs);
  Set("XMAD3", t.Path("alt.txt"));
  dialogs.openAnswers.push_back(std::vector<std::string>{t.Path("neu.csv")});
  ASSERT_TRUE(IsAttachmentSlot("XMAD3"));
  EXPECT_FALSE(IsAttachmentSlot("XMAA"));
  XMADPropertiesButtonClick(engine, app.Session.Opt("XMAD3"), 0);
  EXPECT_EQ(app.Session.Opt("XMAD3").Text(), t.Path("neu.csv"));
  ASSERT_EQ(dialogs.openRequests.size(), 1u);
  // The dialog starts in the folder of the slot's previous value. alt.txt is never created, so
  // that folder is taken from the path alone.
  EXPECT_EQ(dialogs.openRequests[0].initialDir, t.Root());
  app.SetDialogs(nullptr);
}

}  // namespace
}  // namespace kv
