/*
 * Builds the mails of one call and sends them: attachments, subject and bodies are fixed first,
 * then a list of targets is drawn up, and each target keeps its own result. The retry with TLS,
 * the mass mailing and the success tests all work from that list, so it is emptied at the start of
 * a call. Progress shows in the run status, while results go into the protocol and the log memos.
 * Both sending paths have the full protocol written again, so that it includes what became of the
 * mail.
 */
#include "tasks/mail/ProtocolMail.h"

#include "engine/services/RunContext.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "foundation/VisibleValue.h"
#include "foundation/XMail.h"
#include "foundation/mail/SmtpClient.h"
#include "jobs/options/AttachmentSlots.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/Text.h"
#include "tasks/mail/AttachmentMatch.h"
#include "tasks/mail/MailSendSettings.h"

namespace kv {

namespace {

// 220 and 250 are positive SMTP replies and 0 counts as success too; a 530 or the -1 set after an
// exception does not.
bool SendOk(int r) { return r == 0 || r == 220 || r == 250; }

// The lines of a text whose ";" stand for line breaks.
StringList SemicolonLines(const std::string& text) {
  // A text such as "von A an; B 250 OK;" is thus logged as "von A an" and " B 250 OK" on lines of
  // their own.
  StringList l;
  l.SetText(ReplaceEachText(text, ";", "\n", true));
  return l;
}

}  // namespace

std::string WrapHtmlBody(const std::string& text) {
  // Taking the old frame off first keeps a text that is wrapped twice down to one frame; only the
  // line breaks around it add up.
  std::string t = ReplaceEachText(text, "<html><body><pre>", "", false);
  t = ReplaceEachText(t, "</pre></body></html>", "", false);
  return "<html><body><pre>\r\n" + t + "\r\n</pre></body></html>";
}

ProtocolMail::ProtocolMail(RunProtocol& protocol, txmail& mail) : protocol_(protocol), mail_(mail) {}

bool ProtocolMail::LastCallSent() const {
  // A call that ended before it had a target sent nothing, although the loop below would find no
  // failure.
  if (targets_.empty()) return false;
  for (const auto& t : targets_)
    if (!t.sent) return false;
  return true;
}

void ProtocolMail::Status(RunContext& run, const std::string& text) {
  statusText_ = text;
  run.ShowRunStatus(text);
  ProcessMessages();
}

void ProtocolMail::ProtoAndMemo(RunContext& run, const std::string& text, bool error) {
  const StringList lines = SemicolonLines(text);
  protocol_.ProtoList.AddStrings(lines);
  (error ? run.Log().dxMemoErr : run.Log().dxMemoAll).AddStrings(lines);
}

void ProtocolMail::MailResultText(RunContext& run, std::string& mailText, int result) {
  // The text is extended in place, so the caller's later status carries the result too: after
  // reply 250 it ends in " 250 OK;".
  if (SendOk(result))
    mailText += " " + std::to_string(result) + " OK;";
  else
    mailText += " Sendefehler(" + std::to_string(result) + ") !";
  Status(run, mailText);
  ProtoAndMemo(run, mailText, !SendOk(result));
}

void ProtocolMail::MailSendErrorLine(RunContext& run, std::string& mailText) {
  const int c = mail_.err;
  // The component's own refusal is tested first, because then the failure is not explained by a
  // reply code of the server.
  if (mail_.clearLoginRefused)
    mailText += std::string("Sende-Fehler: ") + kClearLoginRefusedText + " ;";
  else
    mailText += c == 530 ? "AUTH LOGIN - Fehler: " + std::to_string(c) + " ;"
                         : "Sende-Fehler: " + std::to_string(c) + " ;";
  Status(run, mailText);
  const StringList lines = SemicolonLines(mailText);
  protocol_.ProtoList.AddStrings(lines);
  run.Log().dxMemoErr.AddStrings(lines);
}

StringList ProtocolMail::Attachments(RunContext& run) {
  StringList list;
  bool any = false;
  for (const char* s : kAttachmentSlots) any = any || !Trim(run.Text(s)).empty();
  // Empty slots are worth an error only when XMAF says that a file was to be attached; the mail
  // goes on without files either way.
  if (!any) {
    if (run.Checked("XMAF")) {
      const std::string line = "Es wurde [x] Datei anhängen ausgewählt ohne eine Datei anzugegeben!";
      run.Log().dxMemoErr.Add(line);
      protocol_.ProtoList.Add(line);
      run.Errors().Count(ErrorKind::Extern);
    }
    return list;
  }
  // The job's own folders, as the user set them: a mask below one of them is opened
  // from there, any other from the file system's root.
  std::vector<std::string> roots;
  for (const char* folder : {"SuchPfad", "ZielPfad", "ArchivPfad", "ArchivPfad2", "VersionPfad", "LogPfad"})
    if (const std::string root = Trim(run.Expand(run.Text(folder))); !root.empty()) roots.push_back(root);
  for (int k = 0; k < 6; ++k) {
    const std::string slot = Trim(run.Text(kAttachmentSlots[k]));
    // The filled slots keep their numbers: with slots 0 and 2 in use the lines read "Anhang-0" and
    // "Anhang-2".
    if (slot.empty()) continue;
    const AttachmentMatch match = MatchAttachment(run.Expand(slot), roots);
    const std::string head = "Anhang-" + std::to_string(k) + " : ";
    std::vector<std::string> notes;
    if (!match.folderRefused.empty()) notes.push_back(head + match.folderRefused);
    for (const std::string& link : match.skippedLinks)
      notes.push_back(head + VisibleValue(link) + " ist eine symbolische Verknüpfung und wird nicht angehängt");
    for (const std::string& note : notes) {
      run.Log().dxMemoAll.Add(note);
      run.Log().dxMemoErr.Add(note);
      protocol_.ProtoList.Add(note);
    }
    // One protocol line, whatever the name holds.
    std::string line = head + VisibleValue(match.shown);
    if (match.found) {
      run.Log().dxMemoAll.Add(line);
      protocol_.ProtoList.Add(line);
      list.Add(match.path);  // one name, whatever it holds
    } else {
      // A folder is no attachment either: it would fail the whole mail.
      line += " nicht gefunden!";
      run.Log().dxMemoAll.Add(line);
      protocol_.ProtoList.Add(line);
      // A missing file leaves a protocol line in either case, but counts as an error of the run
      // only with XMAF; the slots after it are still worked through.
      if (run.Checked("XMAF")) {
        run.Log().dxMemoErr.Add(line);
        run.Errors().Count(ErrorKind::Extern);
      }
    }
  }
  return list;
}

std::string ProtocolMail::Subject(RunContext& run) {
  if (run.SingleJobRun() && run.Checked("JMB1")) return run.Expand(run.Session().EditJob);
  if (!Trim(run.Text("LogBetreff")).empty()) return run.ExpandAt(run.Text("LogBetreff"), Now());
  const TDateTime now = Now();
  // The whole part of a TDateTime is the day and the fraction the time of day: 45000.5 is noon and
  // gets its time, 45000.0 is midnight and shows the date alone.
  const bool midnight = now - static_cast<double>(static_cast<long long>(now)) == 0.0;
  return "KARVENO Protokoll " + GermanDateText(now) + (midnight ? "" : " " + TimeText(now));
}

void ProtocolMail::MailSendenButtonClick(RunContext& run) {
  // Emptied before the halt test: after that return LastCallSent and LastCallFailed are both
  // false, as there was nothing to send.
  targets_.clear();
  const RunFlags& flags = run.Flags();
  if (flags.AllJobsHalted) {
    const std::string line = "Die Option \"AlleAufträge anhalten\" ist erfüllt, es wird keine Mail gesendet.";
    Status(run, line);
    run.Log().dxMemoAll.Add(line);
    return;
  }
  const bool noErrors = run.Errors().ErrorCountAll == 0;
  const bool onlyBc = run.Checked("XME3");
  // The technician takes the user's place rather than joining him: only errors together with XME3
  // make toUser false. The log book is decided separately, by an "@" in XMB2.
  const bool toUser = noErrors || !onlyBc;
  const bool toTech = !toUser;
  const bool toBook = ContainsText("@", run.Text("XMB2"), true);
  if (Debug2) {
    DebugTrace("Status-AuftragFehlerfrei " + BoolToJaNein(noErrors));
    DebugTrace("Config-NurAnBc " + BoolToJaNein(onlyBc));
    DebugTrace("Config-NurBeschreibung " + BoolToJaNein(run.Checked("XME4")));
    DebugTrace("Result-AnBenutzer " + BoolToJaNein(toUser));
    DebugTrace("Result-AnTechnik " + BoolToJaNein(toTech));
    DebugTrace("Result-AnLogbuch " + BoolToJaNein(toBook));
  }
  run.Log().dxMemoAll.Add("Mail");
  if (!flags.MailingMode) protocol_.ProtoList.Add("Mail");

  // Attachments writes its notes into ProtoList, so it must run before the bodies are copied from
  // there; otherwise a missing file would not show in the mailed protocol.
  const StringList files = run.Checked("XMA1") ? Attachments(run) : StringList();
  const std::string subject = Subject(run);

  std::string userBody, techBody;
  if (flags.MailingMode) {
    userBody = run.Expand(run.Text("AuftragInfo"));
  } else if (onlyBc && !noErrors) {
    userBody = techBody = protocol_.ProtoList.Text();
  } else {
    userBody = protocol_.ProtoInfoList.Text();
    techBody = protocol_.ProtoList.Text();
  }
  if (run.Checked("SaveLogHtml")) {
    userBody = WrapHtmlBody(userBody);
    techBody = WrapHtmlBody(techBody);
  }

  // The recipients are copied here, so a retry uses the same ones. With errors, XME3 set, XMBA
  // empty and no "@" in XMB2 the list stays empty and no mail is sent.
  if (toUser) targets_.push_back({31, run.Text("XMAA"), run.Text("XMCA"), false});
  if (toTech && !run.Text("XMBA").empty()) targets_.push_back({32, run.Text("XMBA"), "", true});
  if (toBook) targets_.push_back({33, run.Text("XMB2"), "", true});

  if (run.Checked("XMS"))
    SendGroupWise(run, subject, files, userBody, techBody);
  else
    SendSmtp(run, subject, files, userBody, techBody);
}

void ProtocolMail::SendGroupWise(RunContext& run, const std::string& subject, const StringList& files,
                                 const std::string& userBody, const std::string& techBody) {
  (void)subject, (void)files, (void)userBody, (void)techBody;
  std::string line = "GroupWise EMail Verbindung " + run.Text("XAMU") + ". ";
  Status(run, line);
  const int login = GroupWiseLogin(run.Text("XAMU"), run.Text("XAMP"), run.Text("XMSI"), run.Text("XMSP"));
  // GroupWise cannot be reached from here: the login always fails, so no mail is sent
  // and nothing counts as sent.
  line += "Anmeldefehler " + std::to_string(login) + " (" + kGroupWiseUnavailable + ")";
  Status(run, line);
  protocol_.ProtoList.Add(line);
  run.Log().dxMemoErr.Add(line);
  // The sent mark stays false, so a call with targets is reported as failed, and a mailing's error
  // line shows this code.
  for (auto& t : targets_) t.result = login;
  // The protocol was saved before the mail: the line belongs in the saved file as well.
  protocol_.RewriteFullProtocol(run);
}

void ProtocolMail::SendSmtp(RunContext& run, const std::string& subject, const StringList& files,
                            const std::string& userBody, const std::string& techBody) {
  MailSendSettings settings = ReadMailSendSettings(run);
  std::string mailText = run.Flags().MailingMode ? "Mailing an " + run.Text("XMAA")
                                          : "E-Mailprotokoll von " + settings.sender.FromAddress + " an;";
  Status(run, mailText);
  if (!settings.passwordFault.empty())
    run.Log().dxMemoErr.Add("Mail: das Passwort \"XAMP\" ist nicht lesbar: " + settings.passwordFault);

  for (int attempt = 1; attempt <= 2; ++attempt) {
    const bool tls = settings.startTls;
    int last = 0;
    // Set once a mail was tried in this attempt, whatever came of it.
    bool anySent = false;
    for (auto& t : targets_) {
      if (t.sent) continue;  // a retry sends only what failed
      // Begun anew for each target, so that a result line names only its own recipients.
      mailText = "E-Mailprotokoll von " + settings.sender.FromAddress + " an;";
      for (const std::string& a : {t.to, t.cc})
        if (!a.empty()) mailText += " " + a;
      MailTexts m = settings.sender;
      m.To = t.to;
      m.Cc = t.cc;
      m.Subject = subject;
      m.Html = t.technicianBody ? techBody : userBody;
      m.Attachments = files;
      if (Debug2) DebugTrace(std::string(tls ? "MailSend " + std::to_string(t.tag) + " TLS von " : "MailSend SMTP von ") + m.FromAddress);
      try {
        if (tls) {
          mail_.msg.clear();
          t.result = mail_.quickSMTP_TLS(m);
        } else {
          t.result = mail_.quickSMTP(m);
        }
      } catch (const std::exception& e) {
        mail_.msg += "\n #" + std::to_string(t.tag) + ": " + e.what() + "\n";
        // An exception becomes a failed result, so the targets after it still get their turn.
        t.result = -1;
      }
      if (Debug2) {
        DebugTrace(std::to_string(t.tag) + ". " + mail_.msg);
        DebugTrace("MailSendResult: " + std::to_string(t.result));
      }
      t.sent = SendOk(t.result);
      last = t.result;
      for (const std::string& image : mail_.RefusedImages()) {
        const std::string line = "Bild nicht eingebettet (nicht im Bildordner " + mail_.imageFolder + "): " + image;
        protocol_.ProtoList.Add(line);
        run.Log().dxMemoAll.Add(line);
      }
      anySent = true;
      MailResultText(run, mailText, t.result);
      if (!t.sent) {
        const std::string detail =
            mail_.clearLoginRefused ? Trim(mail_.msg) : std::to_string(mail_.err) + " " + mail_.msg;
        protocol_.ProtoList.Add(detail);
        run.Log().dxMemoErr.Add(detail);
      }
    }
    bool again = false;
    // Without a target, last is still 0, and outside mailing mode the status then ends in
    // "an;(0)".
    if (!anySent || SendOk(last)) {
      Status(run, mailText + "(" + std::to_string(last) + ")");
      protocol_.ProtoList.Add(statusText_);
    } else {
      MailSendErrorLine(run, mailText);
      // Only the server's 530 asks for TLS; our own refusal of a clear password is the
      // user's to mend (Start-TLS or port 465), so nothing is switched or saved.
      if (mail_.err == 530 && !mail_.clearLoginRefused && !tls && attempt == 1) {
        // The option carries TLS into the saved job file for later runs; settings was read before
        // the loop and needs its own change for the second attempt.
        run.O("XAMTLS").SetChecked(true);
        settings.startTls = true;
        protocol_.ProtoList.Add("Neuer Sendeversuch mit TLS");
        run.Log().dxMemoErr.Add("Neuer Sendeversuch mit TLS");
        if (::kv::Status s = run.Commands().SaveJobFile(); !s)
          run.Log().dxMemoErr.Add("Mail: die Einstellungen konnten nicht gesichert werden: " + s.text);
        again = true;
      }
    }
    protocol_.RewriteFullProtocol(run);
    // One attempt is the rule; in a second one tls is already true, so again cannot be set once
    // more.
    if (!again) break;
  }
}

}  // namespace kv
