#pragma once
// A timer whose ticks come from a worker thread of its own and are handed to the GUI
// thread (foundation/GuiThread.h). Without a registered GUI poster the worker fires
// the tick itself, on its own thread.
//
// The worker waits for each hand-over to finish before it sleeps, so ticks are
// delayed while the GUI thread is busy, never queued. Stopping the ticking (Enabled
// false, Interval 0, destruction) ends the worker and waits for it; a hand-over that
// has not begun yet is dropped, one that has begun runs to its end.
//
// The properties are set from one thread at a time: the GUI thread, or, without a GUI
// poster, the tick handler on the worker's thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv {

enum class ThreadPriority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

class TThreadedTimer {
 public:
  using NotifyEvent = std::function<void(TThreadedTimer* sender)>;

  // Disabled, 1000 ms, idle priority, no handler.
  TThreadedTimer();
  ~TThreadedTimer();
  TThreadedTimer(const TThreadedTimer&) = delete;
  TThreadedTimer& operator=(const TThreadedTimer&) = delete;

  // Setting a new value re-evaluates the worker: ticking stops at once and starts
  // again when Enabled is on and Interval is not 0. The first tick of a timer comes at
  // once; after a restart the next tick comes when the interrupted sleep has run out.
  bool Enabled() const;
  void SetEnabled(bool on);
  // Milliseconds; 0 means no ticks. Outside 0 to 4294967295 the worker ends with an
  // error line in DebugInfo.
  std::int64_t Interval() const;
  void SetInterval(std::int64_t ms);
  // The worker takes the priority once, when it first runs (Idle: SCHED_IDLE; the
  // other priorities leave the thread as it is, since raising one needs privileges).
  ThreadPriority Priority() const;
  void SetPriority(ThreadPriority priority);
  void SetOnTimer(NotifyEvent handler);
  bool HasOnTimer() const;

  // One tick: fires OnTimer with this timer as sender when a handler is set.
  void Timer();

  // A worker thread exists and has not ended.
  bool Running() const;
  // The last worker ended on an error (a handler threw, or a bad interval). Enabling
  // the timer again starts a new worker.
  bool WorkerFailed() const;

  struct Shared;

 private:
  void Reevaluate();
  void StartWorker();
  void StopWorker();

  mutable std::mutex mutex_;  // guards the handler and the fields below
  bool enabled_ = false;
  std::int64_t interval_ = 1000;
  ThreadPriority priority_ = ThreadPriority::Idle;
  NotifyEvent onTimer_;
  std::thread::id tickThread_{};  // the thread inside Timer(), if any

  bool priorityTaken_ = false;
  ThreadPriority threadPriority_ = ThreadPriority::Idle;
  std::chrono::steady_clock::time_point nextTick_{};
  bool hasTicked_ = false;

  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  // Workers stopped from inside their own tick; they end right after it and are
  // joined later.
  std::vector<std::thread> finishing_;
  void JoinFinished();
  bool InsideTick() const;
};

}  // namespace kv
