// The attachment slots of the protocol mail against a local SMTP server: the mask's
// folder is opened below its root without following a link at any level of its path,
// a file name holding a line break is one file, and a mail that cannot be sent ends
// the run as one with errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileBytes.h"
#include "platform/JobFolders.h"
#include "platform/MountTable.h"
#include "tasks/MailTaskFixture.h"

namespace kv {
namespace {

class ProtocolMailAttachments : public test::MailTaskFixture {
 protected:
  void SetUp() override {
    MailTaskFixture::SetUp();
    if (HasFatalFailure()) return;
    mail.caFile = server->CaFile();
    Set("XMVA", "karveno@example.org");
    services.Protocol().ProtoInfoList = StringList({"Auftragsbeschreibung"});
    services.Protocol().ProtoList = StringList({"Volles Protokoll"});
    Check("XMA1", true);
    Check("XMAF", true);
  }
  std::map<std::string, std::string> Only(const std::string& rcpt) {
    auto m = server->WaitMails(rcpt, 1);
    EXPECT_EQ(m.size(), 1u) << rcpt;
    return m.empty() ? std::map<std::string, std::string>{} : test::SmtpTestServer::Inspect(m.back());
  }
  void Send() { engine.Services().Mail->SendProtocolMail(engine); }
  void Folder(const std::string& relative) { ASSERT_EQ(::mkdir(t.Path(relative).c_str(), 0700), 0) << relative; }
  void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(t.Path(target).c_str(), t.Path(at).c_str()), 0) << at;
  }
};

// A link for a folder anywhere on the mask's way is never followed: right below the
// job's root, deeper down, as the mask's own folder, and outside every root of the job.
// The job's root itself is the user's setting and may be reached through a link.
TEST_F(ProtocolMailAttachments, MaskFoldersAreOpenedWithoutALinkAtAnyLevel) {
  Folder("privat");
  test::Write(t.Path("privat/geheim.log"), "GEHEIM\r\n");
  Folder("ziel");
  Folder("ziel/a");
  Folder("ziel/c");
  Folder("ziel/c/d");
  Folder("echt");
  test::Write(t.Path("echt/bericht.log"), "bericht\r\n");
  Link("privat", "ziel/logs");
  Link("privat", "ziel/a/b");
  Link("privat", "ziel/c/d/e");
  Link("privat", "aussen");
  Link("echt", "zielLink");
  const std::string refused = " ist eine symbolische Verknüpfung; der Ordner der Maske wird nicht geöffnet";
  const struct {
    const char* name;
    const char* root;      // ZielPfad
    const char* slot;
    const char* link;      // the link the protocol names; empty: attached
  } cases[] = {
      {"a link right below the root", "ziel", "ziel/logs/*.log", "ziel/logs"},
      {"a link two folders down", "ziel", "ziel/a/b/*", "ziel/a/b"},
      {"a link as the mask's own folder, three down", "ziel", "ziel/c/d/e/geheim.log", "ziel/c/d/e"},
      {"a link outside every root of the job", "ziel", "aussen/*.log", "aussen"},
      {"the job's root itself reached through a link", "zielLink", "zielLink/*.log", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rcpt = "mask" + std::to_string(++n) + "@example.org";
    app.Log.dxMemoAll.Clear();
    app.Log.dxMemoErr.Clear();
    app.ErrorCountAll = 0;
    Set("ZielPfad", t.Path(c.root));
    Set("XMAD", t.Path(c.slot));
    Set("XMAA", rcpt);
    Send();
    auto m = Only(rcpt);
    for (const auto& [key, value] : m) EXPECT_EQ(value.find("GEHEIM"), std::string::npos) << key;
    if (*c.link) {
      EXPECT_EQ(m["tree"], "multipart/alternative(text/plain,text/html)");
      const std::string note = "Anhang-0 : " + t.Path(c.link) + refused;
      EXPECT_NE(app.Log.dxMemoErr.IndexOf(note), -1) << app.Log.dxMemoErr.Text();
      EXPECT_NE(services.Protocol().ProtoList.IndexOf(note), -1);
      EXPECT_NE(app.Log.dxMemoErr.IndexOf("Anhang-0 : " + t.Path(c.slot) + " nicht gefunden!"), -1);
      EXPECT_EQ(app.ErrorCountAll, 1);  // "Fehler wenn Anhang fehlt"
    } else {
      EXPECT_EQ(m["part.2.filename"], "bericht.log");
      EXPECT_EQ(m["part.2.text"], "bericht\\n");
      EXPECT_EQ(app.ErrorCountAll, 0) << app.Log.dxMemoErr.Text();
    }
  }
}

// A name holding a line break names one file of the mask's folder: it is attached as
// it is, and nothing after the break is read as a path of its own.
TEST_F(ProtocolMailAttachments, ANameWithALineBreakIsOneFile) {
  Folder("ziel");
  test::Write(t.Path("ziel/a"), "kurz\r\n");
  const struct {
    const char* name;
    std::string file;   // in ziel, the only name of two characters or more
    const char* shown;  // as the protocol line shows it
  } cases[] = {
      {"a line feed", "a\n.netrc.txt", "a\\n.netrc.txt"},
      {"a carriage return and line feed", "b\r\n..passwd.txt", "b\\r\\n..passwd.txt"},
  };
  Set("ZielPfad", t.Path("ziel"));
  Set("XMAD", t.Path("ziel/??*"));
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Write(t.Path("ziel/" + c.file), "geplant\r\n");
    const std::string rcpt = "zeile" + std::to_string(++n) + "@example.org";
    app.Log.dxMemoErr.Clear();
    app.Log.dxMemoAll.Clear();
    Set("XMAA", rcpt);
    Send();
    auto m = Only(rcpt);
    EXPECT_EQ(m["tree"], "multipart/mixed(multipart/alternative(text/plain,text/html),text/plain)")
        << app.Log.dxMemoErr.Text();
    EXPECT_EQ(m["part.2.text"], "geplant\\n");
    EXPECT_FALSE(engine.Services().Mail->ProtocolMailFailed());
    EXPECT_NE(app.Log.dxMemoAll.IndexOf("Anhang-0 : " + t.Path("ziel/") + c.shown), -1) << app.Log.dxMemoAll.Text();
    ASSERT_EQ(::unlink(t.Path("ziel/" + c.file).c_str()), 0);
  }
}

// A mask on a share is read in the mount the share's login made, and the protocol names
// it as the slot does; a share that is not mounted is never read as a local folder.
TEST_F(ProtocolMailAttachments, AMaskOnAShareIsReadInItsMount) {
  Folder("mnt");
  Folder("mnt/anhang");
  test::Write(t.Path("mnt/anhang/bericht.log"), "vom Share\r\n");
  // As the share's login leaves it: mounted, and noted as its mount.
  const std::string mnt = t.Path("mnt");
  SetMountTableForTesting([mnt] { return "36 25 0:44 / " + mnt + " rw,relatime shared:1 - cifs //srv/daten rw\n"; });
  NoteShareMount("srv", "daten", mnt);
  const struct {
    const char* name;
    std::string slot;
    std::string line;  // the protocol's line of the slot
    bool attached;
  } cases[] = {
      {"slashes", "//srv/daten/anhang/*.log", "Anhang-0 : //srv/daten/anhang/bericht.log", true},
      {"backslashes", "\\\\srv\\daten\\anhang\\*.log", "Anhang-0 : \\\\srv\\daten\\anhang\\bericht.log", true},
      {"a share that is not mounted", "//srv/andere/anhang/*.log", "Anhang-0 : //srv/andere/anhang/*.log nicht gefunden!",
       false},
  };
  Set("ZielPfad", t.Path("ziel"));
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rcpt = "share" + std::to_string(++n) + "@example.org";
    app.Log.dxMemoAll.Clear();
    app.Log.dxMemoErr.Clear();
    Set("XMAD", c.slot);
    Set("XMAA", rcpt);
    Send();
    auto m = Only(rcpt);
    EXPECT_NE(app.Log.dxMemoAll.IndexOf(c.line), -1) << app.Log.dxMemoAll.Text();
    if (c.attached) {
      EXPECT_EQ(m["part.2.filename"], "bericht.log");
      EXPECT_EQ(m["part.2.text"], "vom Share\\n");
    } else {
      EXPECT_EQ(m["tree"], "multipart/alternative(text/plain,text/html)");
      EXPECT_NE(app.Log.dxMemoErr.IndexOf("Anhang-0 : //srv/andere/anhang/ : Freigabe oder Laufwerk ist nicht verbunden"),
                -1)
          << app.Log.dxMemoErr.Text();
    }
  }
  ForgetShareMount("srv", "daten");
  SetMountTableForTesting(nullptr);
}

// A protocol mail that could not be sent is reported as failed to the run's end (which
// then ends as a run with errors); the error counters stay as they were.
TEST_F(ProtocolMailAttachments, AMailThatCannotBeSentIsAFailure) {
  const struct {
    const char* name;
    const char* to;
    bool halted;
    bool failed;
  } cases[] = {
      {"sent", "gesendet@example.org", false, false},
      {"refused by the server", "refuse@example.org", false, true},
      {"no recipient", "", false, true},
      {"nothing to send: all jobs halted", "angehalten@example.org", true, false},
  };
  Check("XMA1", false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.ErrorCountAll = 0;
    app.AllJobsHalted = c.halted;
    Set("XMAA", c.to);
    Send();
    EXPECT_EQ(engine.Services().Mail->ProtocolMailFailed(), c.failed) << app.Log.dxMemoErr.Text();
    EXPECT_EQ(app.ErrorCountAll, 0);
  }
  app.AllJobsHalted = false;
}

}  // namespace
}  // namespace kv
