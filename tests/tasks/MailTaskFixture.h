#pragma once
// What the protocol mail and the mass mailing tests share: the local SMTP servers, a
// job session in a temp folder, the tasks' services with the mail family attached to
// an engine, and a mail component of the test's own that sends to 127.0.0.1.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "jobs/state/AppState.h"
#include "foundation/XMail.h"
#include "mail/SmtpTestServer.h"
#include "platform/TempDir.h"
#include "tasks/TaskServices.h"
#include "tasks/mail/MailService.h"

namespace kv::test {

class MailTaskFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    server = &kv::test::SmtpTestServer::Shared();
    ASSERT_TRUE(server->Ready()) << server->Error();
    app.Session.SetJobFileName(t.Path("auftrag.kvc"));
    services.Services().Mail = &mailService;
    services.AttachTo(engine);
    mail.timeoutSeconds = 5;
    Set("XMSI", "127.0.0.1");
    Set("XMSP", std::to_string(server->Port("plain")));
  }

  void Set(const char* name, const std::string& text) { app.Session.Opt(name).SetText(text); }
  void Check(const char* name, bool on) { app.Session.Opt(name).SetChecked(on); }

  kv::test::SmtpTestServer* server = nullptr;
  TempDir t;
  AppState app;
  TaskServices services;
  txmail mail;
  MailService mailService{services.Protocol(), mail};
  Engine engine{app};
};

}  // namespace kv::test
