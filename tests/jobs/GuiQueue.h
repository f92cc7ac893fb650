#pragma once
// A stand-in GUI thread for tests: the poster queues the calls of worker threads, and the
// test runs them on its own thread when it pumps.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "foundation/GuiThread.h"

namespace kv::test {

class GuiQueue {
 public:
  GuiQueue() {
    SetGuiPoster([this](GuiCall c) {
      {
        std::lock_guard<std::mutex> lock(mu_);
        calls_.push_back(std::move(c));
      }
      cv_.notify_all();
    });
  }
  ~GuiQueue() {
    SetGuiPoster({});
    calls_.clear();
  }
  GuiQueue(const GuiQueue&) = delete;
  GuiQueue& operator=(const GuiQueue&) = delete;

  // Runs the queued calls until done() holds; false when it did not within 10 seconds
  // (a safety net so that a broken monitor fails the test instead of hanging it).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      GuiCall c;
      {
        std::unique_lock<std::mutex> lock(mu_);
        if (!cv_.wait_until(lock, deadline, [&] { return !calls_.empty(); })) return false;
        c = std::move(calls_.front());
        calls_.pop_front();
      }
      c();
    }
    return true;
  }
  // Waits until at least one call is queued, without running it.
  bool WaitQueued() {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return !calls_.empty(); });
  }
  // Runs what is queued now.
  int Drain() {
    int n = 0;
    for (;;) {
      GuiCall c;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (calls_.empty()) return n;
        c = std::move(calls_.front());
        calls_.pop_front();
      }
      c();
      ++n;
    }
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<GuiCall> calls_;
};

}  // namespace kv::test
