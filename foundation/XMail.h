#pragma once
// The foundation's mail component: one mail over SMTP, built by TEmailBuilder
// (foundation/mail/) and sent by the SMTP session, with the step log `msg` and the
// reply code `err` of the last send. GroupWise (a Windows mail client reached through
// OLE automation) is not available on this system: its routines say so and fail.
//
// Result codes of the sends: 0 sent (the server accepted the data); a reply code of
// the server when it refused (never 220 or 250, which the callers read as success);
// -1 when the mail failed before or without a refusing reply (no connection, an
// invalid address, an unreadable attachment, a dropped connection).
// Port 465 (implicitTlsPort) means implicit TLS in both sends; the TLS send uses STARTTLS on any other
// port. The password never appears in `msg`.
#include <memory>
#include <string>
#include <vector>

#include "platform/StringList.h"

namespace kv {

class MailSender;
class NetParts;
struct MailContent;
struct SmtpOutcome;
struct SmtpSettings;

// One mail as the callers hand it over: the lists as lines.
struct MailRequest {
  StringList To, Cc, Bcc;  // each line one address or several separated by ";"
  StringList Attachments;  // full file names
  StringList Html;         // the HTML body (a body without "<html" is sent as text)
  StringList PlainText;    // the text body; derived from the HTML when empty
  std::string Subject;
  std::string FromAddress, FromName;
  std::string User, Password, Host;
  int Port = 25;
  int Auth = 0;  // 0 no login, 1 login with user and password
};

// The same with the lists as texts of lines (quickSMTP, quickSMTP_TLS); the attachments
// stay a list: a file name may hold a line break.
struct MailTexts {
  std::string To, Cc, Bcc, Html, PlainText;
  StringList Attachments;  // full file names, one each
  std::string Subject, FromAddress, FromName, User, Password, Host;
  int Port = 25;
  int Auth = 0;
};

class txmail {
 public:
  txmail();
  ~txmail();
  txmail(const txmail&) = delete;
  txmail& operator=(const txmail&) = delete;

  int err = 0;
  std::string msg;
  // The last send was refused before connecting: a login without TLS would have sent
  // the password in clear (not the server's 530; no retry can mend it but the user).
  bool clearLoginRefused = false;
  // Folder of the images the HTML bodies refer to; only files inside it are inlined.
  std::string imageFolder;
  // Trusted CA file of a company relay (PEM); empty: the system's roots.
  std::string caFile;
  // A host whose self-signed certificate is accepted (off when empty).
  std::string selfSignedHost;
  // Seconds without an answer before a send gives up.
  int timeoutSeconds = 60;
  // The port that speaks TLS from the start ("smtps"); every other port starts plain.
  int implicitTlsPort = 465;

  int sendSMTP(const MailRequest& mail);
  int sendSMTP_TLS(const MailRequest& mail);
  int quickSMTP(const MailTexts& mail);
  int quickSMTP_TLS(const MailTexts& mail);
  static std::string HtmlToText(const std::string& html);

  // Between BeginBatch and EndBatch the sends keep one connection to the server (a
  // mass mailing); a send to another server or after a failure opens a new one.
  void BeginBatch();
  void EndBatch();

  // The images of the last send that were not inlined (outside the image folder).
  const std::vector<std::string>& RefusedImages() const { return refusedImages_; }

 private:
  int Send(const MailRequest& mail, bool tls);
  // The steps of Send: what is composed (images outside the image folder are refused),
  // the server settings, the protocol text of the dialogue's outcome and its result.
  MailContent Content(const MailRequest& mail, NetParts& parts);
  SmtpSettings Settings(const MailRequest& mail, bool tls) const;
  int ReportOutcome(const SmtpOutcome& out, bool tls);

  std::unique_ptr<MailSender> batch_;
  std::vector<std::string> refusedImages_;
};

extern std::unique_ptr<txmail> xMail;

// GroupWise: not available here. The login answers -1, a send -2; both write
// "GroupWise ist auf diesem System nicht verfügbar" to the message list.
extern bool GroupWiseEnabled;
extern bool GroupWiseLoggedIn;
extern const char* const kGroupWiseUnavailable;
int GroupWiseLogin(const std::string& user, const std::string& password, const std::string& address,
                   const std::string& port);
int GroupWiseSend(const StringList* body, const std::string& to, const std::string& toNames, const std::string& cc,
                  const std::string& ccNames, const std::string& bc, const std::string& bcNames,
                  const std::string& subject, const std::string& bodyText, const std::string& attachments);

}  // namespace kv
