#pragma once
// The protocol mail (MailSendenButtonClick): at the end of a run, from the button
// "Test E-Mail senden" and once per address of a mass mailing. It works out who gets
// which text (the user the job description, the technician and the log book the full
// protocol; with errors and "Bei Fehler nur an BC senden" only the technician), adds
// the attachment slots, sends over SMTP (or reports that GroupWise is not available)
// and writes each recipient's result into the protocol and the log book.
//
// A second attempt with TLS follows a 530 reply while "Start-TLS" is off; it sends only
// the mails that failed, so nobody gets the protocol twice.
#include <string>
#include <vector>

#include "platform/StringList.h"
#include "tasks/protocol/RunProtocol.h"

namespace kv {

class RunContext;
class txmail;

// One mail of the call: its recipients and which body it carries.
struct ProtocolMailTarget {
  int tag = 31;            // 31 user, 32 technician, 33 log book (the trace and error marks)
  std::string to, cc;
  bool technicianBody = false;
  bool sent = false;
  int result = 0;
};

class ProtocolMail {
 public:
  ProtocolMail(RunProtocol& protocol, txmail& mail);

  // MailSendenButtonClick. The engine gives the run start time and the expansion.
  void MailSendenButtonClick(RunContext& run);

  // The results of the last call, in sending order (tests and the mass mailing).
  const std::vector<ProtocolMailTarget>& LastTargets() const { return targets_; }
  // True when every mail of the last call was sent (and at least one went out).
  bool LastCallSent() const;
  // True when the last call had a mail to send and one of them could not be sent.
  bool LastCallFailed() const { return !targets_.empty() && !LastCallSent(); }

  // The send error line after an SMTP send that failed.
  void MailSendErrorLine(RunContext& run, std::string& mailText);

 private:
  void MailResultText(RunContext& run, std::string& mailText, int result);
  void Status(RunContext& run, const std::string& text);
  void ProtoAndMemo(RunContext& run, const std::string& text, bool error);
  // The files of the attachment slots, one full name each.
  StringList Attachments(RunContext& run);
  std::string Subject(RunContext& run);
  void SendGroupWise(RunContext& run, const std::string& subject, const StringList& files,
                     const std::string& userBody, const std::string& techBody);
  void SendSmtp(RunContext& run, const std::string& subject, const StringList& files,
                const std::string& userBody, const std::string& techBody);

  RunProtocol& protocol_;
  txmail& mail_;
  std::vector<ProtocolMailTarget> targets_;
  std::string statusText_;
};

// The body wrapped for an HTML mail: the old frame removed (any case), then
// "<html><body><pre>", line break, text, line break, "</pre></body></html>".
std::string WrapHtmlBody(const std::string& text);

}  // namespace kv
