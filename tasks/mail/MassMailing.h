#pragma once
// The mass mailing (RunMailing): one personalised letter per line of the address file,
// each sent through the protocol mail in mailing mode over one kept SMTP connection.
// The log goes to dxMemoExt, one line per address, and is saved beside the address
// file.
//
// The lines sent are recorded in "<address file>.kvsent" (the file's fingerprint and
// the last line sent), so a mailing that was halted or broken off continues after
// that line when it is started again; a mailing that went through removes the record.
// A changed address file starts from its first line.
#include <string>

#include "tasks/protocol/RunProtocol.h"

namespace kv {

class RunContext;
class ProtocolMail;
class txmail;
class StringList;
struct MailingAddress;

class MassMailing {
 public:
  MassMailing(RunProtocol& protocol, ProtocolMail& protocolMail, txmail& mail);
  void RunMailing(RunContext& run);

  // What the last run did (tests and the bench figures).
  int LastSent() const { return sent_; }
  int LastFailed() const { return failed_; }    // not sent: refused addresses and send errors
  int LastRefused() const { return refused_; }  // addresses refused before sending
  int LastErrors() const { return errors_; }    // send errors and unreadable files
  int LastSkipped() const { return skipped_; }

 private:
  void Ext(RunContext& run, const std::string& line);
  // True when the mailing stopped before its last line (halted or failed).
  bool Loop(RunContext& run, const std::string& addressFile, const std::string& templateFile);
  struct Letters;
  // The address file's lines and bytes; a file that cannot be read counts an error and
  // leaves no lines.
  void ReadAddresses(RunContext& run, const std::string& addressFile, StringList& lines, std::string& bytes);
  // Every line after resumeAfter, until the halt mark; true when halted or failed.
  bool SendAll(RunContext& run, Letters& letters, const StringList& lines, int resumeAfter);
  // One address line: refused, sent or failed, each with its log line.
  void SendLetter(RunContext& run, Letters& letters, int lineNo, const MailingAddress& a);

  RunProtocol& protocol_;
  ProtocolMail& protocolMail_;
  txmail& mail_;
  int sent_ = 0, failed_ = 0, skipped_ = 0, refused_ = 0, errors_ = 0;
};

// The record of a mailing's progress.
std::string MailingProgressFile(const std::string& addressFile);

}  // namespace kv
