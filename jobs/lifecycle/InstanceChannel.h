#pragma once
// The running copies of the program find each other through local sockets in the
// per-user private folder (one per process, "instances/<pid>.sock"); "/halt" and
// "alle KARVENOs beenden" send each other copy a close request there. Only this user's
// processes can reach the folder, and a request from another user is ignored.
#include <functional>
#include <string>
#include <vector>

#include "platform/Status.h"
#include "platform/UniqueFd.h"

namespace kv {

class InstanceChannel {
 public:
  InstanceChannel() = default;
  ~InstanceChannel();
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

  // Listens on this process's socket (folder: the private folder + "/instances",
  // unless a folder is given). The socket is removed again when the channel closes.
  Status Open(const std::string& folder = {});
  void Close();
  bool IsOpen() const { return fd_.Valid(); }
  // The listening descriptor, to watch for readability; -1 when closed.
  int Fd() const { return fd_.Get(); }
  const std::string& Path() const { return path_; }
  const std::string& Folder() const { return folder_; }

  // Accepts what is waiting; true when a close request came.
  bool TakeCloseRequest();

 private:
  UniqueFd fd_;
  std::string path_;
  std::string folder_;
};

// The sockets of the other running copies in the folder (stale ones of ended copies
// are removed on the way). ownPath is left out.
std::vector<std::string> OtherCopies(const std::string& folder, const std::string& ownPath);
// True when another copy of this program of this user is running: a socket of the
// folder (the default one when empty) names a process that lives and runs a program of
// this program's file name. Nothing is sent to it. True as well when that cannot be
// told (no private folder).
bool OtherCopyRunning(const std::string& folder = {});
// Sends a close request; false when nobody listens there.
bool SendCloseRequest(const std::string& socketPath);

// Asks every other running copy to close ("/halt", "alle KARVENOs beenden") and waits
// in 200 ms steps, at most about 30 seconds, until none is left; progress(count) is
// called for every request sent. The channel is this copy's own (may be null: the
// default folder, no own socket). Returns the number of requests sent.
int CloseOtherCopies(const InstanceChannel* own, const std::function<void(int)>& progress);

}  // namespace kv
