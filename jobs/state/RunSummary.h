#pragma once
// What a run did, for the one line a command-line run ends with and the window's
// status line.
#include <string>

namespace kv {

struct RunSummary {
  long long copied = 0, skipped = 0, deleted = 0, errors = 0;
  bool halted = false;
  // Every job of the run was a dry run: the figures say what a run would do.
  bool dryRun = false;
  std::string protocolFile;  // the full protocol; empty when none was saved
  std::string firstError;    // the message of the first reported error; may be empty
  // A mass mailing: letters sent and addresses refused instead of the file figures.
  bool mailing = false;
  long long sent = 0, refused = 0;
  // The protocol mail had a mail to send that could not be sent.
  bool mailFailed = false;
};

}  // namespace kv
