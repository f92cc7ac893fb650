#pragma once
// Starts the write-out of deferred copies while the copying goes on, so that the flush
// before a batch's renames (TFileScan::CommitCopies) finds little left to write and the
// disk works while the next files are copied. Only a head start: the batch's own syncfs
// still decides whether its files are on disk, and a failure here is no failure of any
// copy. Each open file description keeps its own mark of the file system's write
// errors, and this one is opened for the write-out alone, so it takes no error away
// from the batch's flush.
//
// Owner: the TFileScan that makes the copies. One thread, started by the first request,
// joined by the destructor; it makes no file, renames nothing and deletes nothing, so a
// halt or a termination signal needs nothing of it (a write-out running at that moment
// ends by itself).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/UniqueFd.h"

namespace kv {

class WriteBack {
 public:
  WriteBack() = default;
  ~WriteBack();
  WriteBack(const WriteBack&) = delete;
  WriteBack& operator=(const WriteBack&) = delete;

  // Asks for a write-out of the file system dev that holds the open folder (it is not
  // kept). A request while one runs is merged into one more after it. Cheap: a lock and
  // a wake-up; a descriptor of its own is opened only when the file system differs from
  // the last one. The write-out is syncfs(2) called here and not through the copier's
  // CopyIo: it runs on this thread, and the seam belongs to the copying thread, whose
  // flushes and failures the fault tests count.
  void Request(int folder, std::uint64_t dev);

  // Waits until no write-out is asked for or running; answers how many were done so
  // far (tests).
  int Settle();

 private:
  void Run();

  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  bool wanted_ = false;
  bool running_ = false;
  UniqueFd next_;  // handed over to the thread with the next write-out
  int done_ = 0;
  // The copying thread's side: the file system of the descriptor last handed over.
  std::uint64_t dev_ = ~std::uint64_t{0};
  std::thread thread_;
};

}  // namespace kv
