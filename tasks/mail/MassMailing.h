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

#include "jobs/state/RunState.h"
#include "tasks/protocol/RunProtocol.h"

namespace kv {

class RunContext;
class ProtocolMail;
class txmail;

class MassMailing {
 public:
  MassMailing(RunState& app, RunProtocol& protocol, ProtocolMail& protocolMail, txmail& mail);
  void RunMailing(RunContext& engine);

  // What the last run did (tests and the bench figures).
  int LastSent() const { return sent_; }
  int LastFailed() const { return failed_; }    // not sent: refused addresses and send errors
  int LastRefused() const { return refused_; }  // addresses refused before sending
  int LastErrors() const { return errors_; }    // send errors and unreadable files
  int LastSkipped() const { return skipped_; }

 private:
  void Ext(const std::string& line);
  // True when the mailing stopped before its last line (halted or failed).
  bool Loop(RunContext& engine, const std::string& addressFile, const std::string& templateFile);

  RunState& app_;
  RunProtocol& protocol_;
  ProtocolMail& protocolMail_;
  txmail& mail_;
  int sent_ = 0, failed_ = 0, skipped_ = 0, refused_ = 0, errors_ = 0;
};

// The record of a mailing's progress.
std::string MailingProgressFile(const std::string& addressFile);

}  // namespace kv
