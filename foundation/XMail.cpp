/*
 * Sends one mail per call over SMTP, keeping a step log in msg and the last reply code in err. The
 * public sends lead to Send, which composes the mail, checks its addresses, writes it to a
 * temporary file, hands that file to a session and lets ReportOutcome turn the answer into a
 * result code. These steps share the object's members, so one object must not run two sends at
 * once. The GroupWise routines just show an error and fail.
 */
#include "foundation/XMail.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "foundation/MessageBoxes.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "foundation/NetParts.h"
#include "platform/Folders.h"

namespace kv {

std::unique_ptr<txmail> xMail;

namespace {

StringList Lines(const std::string& text) {
  StringList l;
  if (!text.empty()) l.SetText(text);
  return l;
}

// A private file for the composed message (a 200 MB attachment is not held in memory).
std::string MessageFileName() {
  // Process id and counter together keep names apart between processes and threads, as in
  // "mail-4711-1.eml". An empty result means there is no private folder, and Send then gives up.
  static std::atomic<int> counter{0};
  std::string dir;
  if (!UserPrivateTempDir(dir)) return {};
  return dir + "/mail-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".eml";
}

// Deletes the message file however Send is left, also after a failed write. A copy would delete
// the same file a second time, so it is built in place.
struct RemoveOnExit {
  std::string path;
  ~RemoveOnExit() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

// Copies field by field: a field added to MailRequest and MailTexts also needs a line here, or the
// quick sends drop it silently.
MailRequest RequestOf(const MailTexts& t) {
  MailRequest r;
  r.To = Lines(t.To);
  if (!t.Cc.empty()) r.Cc = Lines(t.Cc);
  if (!t.Bcc.empty()) r.Bcc = Lines(t.Bcc);
  r.PlainText = Lines(t.PlainText);
  r.Html = Lines(t.Html);
  r.Attachments = t.Attachments;
  r.Subject = t.Subject;
  r.FromAddress = t.FromAddress;
  r.FromName = t.FromName;
  r.User = t.User;
  r.Password = t.Password;
  r.Host = t.Host;
  r.Port = t.Port;
  r.Auth = t.Auth;
  return r;
}

}  // namespace

txmail::txmail() = default;
txmail::~txmail() = default;

std::string txmail::HtmlToText(const std::string& html) {
  Result<NetParts*> parts = LoadNetParts();
  // An empty text can also mean that the module did not load.
  return parts ? (*parts)->HtmlToPlainText(html) : std::string();
}

void txmail::BeginBatch() {
  if (batch_) return;
  // Without the module the sends say why, each on its own.
  if (Result<NetParts*> parts = LoadNetParts()) batch_ = (*parts)->NewSmtpSession();
}

void txmail::EndBatch() { batch_.reset(); }

int txmail::sendSMTP(const MailRequest& mail) { return Send(mail, false); }

int txmail::sendSMTP_TLS(const MailRequest& mail) { return Send(mail, true); }

int txmail::Send(const MailRequest& mail, bool tls) {
  CursorHourglass();
  refusedImages_.clear();
  clearLoginRefused = false;
  // The TLS send appends because quickSMTP_TLS has already written to msg; the plain send starts a
  // new log.
  if (tls)
    msg += " sendSMTP_TLS -> Init ";
  else
    msg.clear();
  auto mark = [&](const char* m) {
    if (tls) msg += m;
  };
  // The preparation: images, texts, parts, headers, recipients.
  auto initFailed = [&](const std::string& why) {
    // No server has answered yet, so err must not keep the code of an earlier mail.
    err = 0;
    msg += tls ? " #005 -1 Init failed: " + why : " #002 -1 Connection failed: " + why;
    CursorDefault();
    return -1;
  };
  Result<NetParts*> parts = LoadNetParts();
  if (!parts) return initFailed(parts.status().text);
  // Content must run before the log loop below, as it fills refusedImages_; the check of built
  // waits until the refusals are logged.
  const MailContent content = Content(mail, **parts);
  const std::unique_ptr<ComposedMail> composed = (*parts)->Compose(content);
  const ComposedMail& message = *composed;
  const Status& built = message.Built();
  // The steps of the old component, each done by now.
  mark("1.2.3.4.5.6.7.8.9.a.b.c.d.e.f.g.h.");
  for (const std::string& r : refusedImages_) msg += " #008 Bild nicht eingebettet (nicht im Bildordner): " + r;

  const SmtpSettings settings = Settings(mail, tls);
  if (!built) return initFailed(built.text);
  // One invalid address stops the whole mail, so the remaining recipients get nothing.
  if (!message.InvalidAddresses().empty()) {
    std::string list;
    for (const std::string& a : message.InvalidAddresses()) list += (list.empty() ? "" : ", ") + a;
    return initFailed("Ungültige Adresse: " + list);
  }
  if (message.EnvelopeRecipients().empty()) return initFailed("Kein Empfänger");
  if (message.FromAddress().empty()) return initFailed("Keine gültige Absenderadresse");
  // Declared before the session, so it is destroyed after it: a session made for this mail is gone
  // before its file is deleted.
  RemoveOnExit file{MessageFileName()};
  if (file.path.empty()) return initFailed("Kein privater Ordner für temporäre Dateien");
  if (Status w = message.WriteToFile(file.path); !w) return initFailed(w.text);

  msg += tls ? "\n -> Connect" : "-> Connect";
  // In a batch the session outlives this call and can keep its connection; otherwise one is made
  // for this mail and ends with it.
  std::unique_ptr<MailSender> single = batch_ ? nullptr : (*parts)->NewSmtpSession();
  MailSender& session = batch_ ? *batch_ : *single;
  const SmtpOutcome out = session.Send(settings, message.FromAddress(), message.EnvelopeRecipients(), file.path);
  const int result = ReportOutcome(out, tls);
  DebugTrace("Mail an " + std::to_string(message.EnvelopeRecipients().size()) + " Empfänger: " +
             (result == 0 ? "OK" : "Fehler " + std::to_string(result)));
  CursorDefault();
  return result;
}

MailContent txmail::Content(const MailRequest& mail, NetParts& parts) {
  MailContent content;
  content.imageFolder = imageFolder;
  std::string html = mail.Html.Text();
  StringList htmlList = mail.Html;
  // A body without "<html" leaves content.html empty and goes out as text below: with a blank
  // PlainText and the Html "Hallo", the text part is "Hallo".
  if (ContainsText("<html", html, false)) {
    if (ContainsText("<img", html, false)) {
      HtmlImagePlan plan = parts.PlanHtmlImages(html, imageFolder);
      refusedImages_ = plan.Refused;
      htmlList.SetText(plan.Html);
      html = plan.Html;
      content.htmlImages = plan.Images;
    }
    content.html = htmlList;
  }
  if (!IsBlank(mail.PlainText.Text()))
    content.plainText = mail.PlainText;
  else if (ContainsText("<html", html, false))
    content.plainText = Lines(parts.HtmlToPlainText(html));
  else
    content.plainText = mail.Html;
  for (const std::string& f : mail.Attachments)
    if (!IsBlank(f)) content.attachments.Add(f);
  content.fromAddress = mail.FromAddress;
  content.fromName = mail.FromName;
  content.subject = mail.Subject;
  content.to = mail.To;
  content.cc = mail.Cc;
  content.bcc = mail.Bcc;
  return content;
}

SmtpSettings txmail::Settings(const MailRequest& mail, bool tls) const {
  SmtpSettings settings;
  settings.host = mail.Host;
  settings.port = mail.Port;
  // The port is tested first, so the implicit port wins over tls. With the default 465, port 587
  // gives StartTls when tls is set and None when not.
  settings.tls = mail.Port == implicitTlsPort ? SmtpTls::Implicit : (tls ? SmtpTls::StartTls : SmtpTls::None);
  settings.login = mail.Auth == 1 ? SmtpLogin::Login : SmtpLogin::None;
  settings.user = mail.User;
  settings.password = mail.Password;
  settings.caFile = caFile;
  settings.selfSignedHost = selfSignedHost;
  settings.timeoutSeconds = timeoutSeconds;
  return settings;
}

int txmail::ReportOutcome(const SmtpOutcome& out, bool tls) {
  err = out.lastCode;
  const std::string greeting = std::to_string(out.greeting);
  int result = 0;
  if (out.accepted) {
    if (tls)
      msg += " -> Connected " + greeting + " -> Send [" + out.lastReply + "] ";
    else
      msg += " -> Connected" + greeting + " -> Send" + std::to_string(err);
    // Within a batch the session is kept, so no disconnect is logged.
    if (!batch_) {
      msg += tls ? " -> Disconnect  -> Disconnected (" + std::to_string(err) + ") " : " -> Disconnect -> Disconnected";
    }
    msg += " -> OK(" + std::to_string(err) + ") ";
  } else {
    // A failure is never reported with a code the callers read as success.
    result = out.lastCode >= 400 ? out.lastCode : -1;
    clearLoginRefused = out.tlsRequiredForLogin;
    if (out.greeting != 0) msg += tls ? " -> Connected " + greeting : " -> Connected" + greeting;
    if (clearLoginRefused) {
      msg += (tls ? " #003 -1 " : " #002 -1 ") + out.error;
    } else if (tls) {
      msg += result == -1 ? " #003 -1 Connection failed: " + out.error
                          : " #004 Send failed: " + out.error + " #005 " + std::to_string(result) + ":" + out.lastReply;
    } else {
      msg += result == -1 ? " #002 -1 Connection failed: " + out.error
                          : " #002 " + std::to_string(result) + ":" + out.lastReply + " " + out.error;
    }
  }
  return result;
}

int txmail::quickSMTP(const MailTexts& t) { return sendSMTP(RequestOf(t)); }

int txmail::quickSMTP_TLS(const MailTexts& t) {
  msg += " #000 quickSMTP_TLS \n";
  // Exceptions derived from std::exception become -1 and a log entry here; quickSMTP lets them
  // through to its caller.
  try {
    return sendSMTP_TLS(RequestOf(t));
  } catch (const std::exception& e) {
    msg += std::string(" #000 quickSMTP_TLS failed: ") + e.what();
    return -1;
  }
}

// ---- GroupWise -------------------------------------------------------------------

bool GroupWiseEnabled = false;
bool GroupWiseLoggedIn = false;
const char* const kGroupWiseUnavailable = "GroupWise ist auf diesem System nicht verfügbar";

int GroupWiseLogin(const std::string& user, const std::string& password, const std::string& address,
                   const std::string& port) {
  (void)user, (void)password;
  MsgError(std::string("Groupwise Anmeldung fehlgeschlagen.\n") + address + "\n" + port + "\n" + kGroupWiseUnavailable);
  return -1;
}

int GroupWiseSend(const StringList* body, const std::string& to, const std::string& toNames, const std::string& cc,
                  const std::string& ccNames, const std::string& bc, const std::string& bcNames,
                  const std::string& subject, const std::string& bodyText, const std::string& attachments) {
  (void)body, (void)toNames, (void)cc, (void)ccNames, (void)bc, (void)bcNames, (void)subject, (void)bodyText,
      (void)attachments;
  MsgError(std::string("Nachricht senden fehlgeschlagen.\n") + kGroupWiseUnavailable + " (" + to + ")");
  // Differs from the -1 of the login, so a caller can tell which step failed.
  return -2;
}

}  // namespace kv
