#include "engine/WriteBack.h"

#include <fcntl.h>
#include <unistd.h>

namespace kv {

WriteBack::~WriteBack() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WriteBack::Request(int folder, std::uint64_t dev) {
  UniqueFd fresh;
  if (dev != dev_) {
    // An open file description of its own: see the header.
    fresh.Reset(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fresh) return;  // only a head start: the batch's flush does the work anyway
    dev_ = dev;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (fresh) next_ = std::move(fresh);
    wanted_ = true;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  cv_.notify_all();
}

int WriteBack::Settle() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return !thread_.joinable() || (!wanted_ && !running_); });
  return done_;
}

void WriteBack::Run() {
  UniqueFd fd;  // this thread's alone once handed over
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || wanted_; });
    if (stop_) return;
    wanted_ = false;
    running_ = true;
    if (next_) fd = std::move(next_);
    lock.unlock();
    if (fd) (void)::syncfs(fd.Get());  // errors are the batch flush's to report
    lock.lock();
    running_ = false;
    ++done_;
    cv_.notify_all();
  }
}

}  // namespace kv
