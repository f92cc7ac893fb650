#include "foundation/ThreadedTimer.h"

#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <exception>
#include <stdexcept>

#include "foundation/FoundationLists.h"
#include "foundation/GuiThread.h"
#include "foundation/Identity.h"

namespace kv {

// What a worker shares with its timer and with the hand-overs it posted. A posted
// hand-over may run after its worker has gone; it then finds `stop` set and does
// nothing.
struct TThreadedTimer::Shared {
  std::mutex m;
  std::condition_variable cv;
  TThreadedTimer* timer = nullptr;
  bool stop = false;
  bool go = false;  // the timer has recorded its worker; ticks may begin
  bool exited = false;
  bool failed = false;
  // The current hand-over.
  bool inTick = false;
  bool tickDone = false;
  std::string tickError;
  // Copies the worker reads.
  std::int64_t interval = 1000;
  ThreadPriority priority = ThreadPriority::Idle;
  std::chrono::steady_clock::time_point nextTick{};
  bool hasTicked = false;
};

namespace {

using Clock = std::chrono::steady_clock;

void ApplyPriority(ThreadPriority p) {
  if (p != ThreadPriority::Idle) return;
  sched_param param{};
  param.sched_priority = 0;
  (void)pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
}

// Runs one tick through the hand-over; returns false when the worker must end.
bool HandOver(const std::shared_ptr<TThreadedTimer::Shared>& sh, std::string& error) {
  auto run = [sh]() {
    std::unique_lock<std::mutex> lock(sh->m);
    if (sh->stop || sh->timer == nullptr) {
      sh->tickDone = true;
      sh->cv.notify_all();
      return;
    }
    sh->inTick = true;
    TThreadedTimer* timer = sh->timer;
    lock.unlock();
    std::string err;
    try {
      timer->Timer();
    } catch (const std::exception& e) {
      err = e.what();
    } catch (...) {
      err = "unbekannter Fehler";
    }
    lock.lock();
    sh->inTick = false;
    sh->tickDone = true;
    sh->tickError = err;
    sh->cv.notify_all();
  };
  {
    std::lock_guard<std::mutex> lock(sh->m);
    sh->tickDone = false;
    sh->tickError.clear();
  }
  PostToGuiThread(run);
  std::unique_lock<std::mutex> lock(sh->m);
  sh->cv.wait(lock, [&] { return sh->tickDone || (sh->stop && !sh->inTick); });
  if (!sh->tickDone) return false;  // stopped before the GUI thread took the tick
  error = sh->tickError;
  return error.empty();
}

void ReportError(const std::string& message) {
  // The error line goes to the GUI thread, which owns DebugInfo.
  const std::string line =
      ProgramBaseName + " . " + ModuleTag + " . " + "Exception - " + "0x0" + " : " + message;
  PostToGuiThread([line]() {
    if (ListExists(&DebugInfo)) DebugInfo.Add(line);
  });
}

void WorkerLoop(std::shared_ptr<TThreadedTimer::Shared> sh) {
  {
    std::unique_lock<std::mutex> lock(sh->m);
    ApplyPriority(sh->priority);
    sh->cv.wait(lock, [&] { return sh->go || sh->stop; });
  }
  for (;;) {
    std::int64_t interval;
    {
      std::unique_lock<std::mutex> lock(sh->m);
      if (sh->hasTicked) sh->cv.wait_until(lock, sh->nextTick, [&] { return sh->stop; });
      if (sh->stop) break;
      interval = sh->interval;
    }
    if (interval < 0 || interval > 4294967295LL) {
      ReportError("Intervall " + std::to_string(interval) + " ist ungültig");
      std::lock_guard<std::mutex> lock(sh->m);
      sh->failed = true;
      break;
    }
    std::string error;
    if (!HandOver(sh, error)) {
      if (!error.empty()) {
        ReportError(error);
        std::lock_guard<std::mutex> lock(sh->m);
        sh->failed = true;
      }
      break;
    }
    std::lock_guard<std::mutex> lock(sh->m);
    sh->hasTicked = true;
    sh->nextTick = Clock::now() + std::chrono::milliseconds(sh->interval);
  }
  std::lock_guard<std::mutex> lock(sh->m);
  sh->exited = true;
}

}  // namespace

TThreadedTimer::TThreadedTimer() = default;

TThreadedTimer::~TThreadedTimer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    enabled_ = false;
  }
  StopWorker();
  // Whatever is left ends by itself: it touches only its shared state now.
  for (auto& t : finishing_) {
    if (t.get_id() == std::this_thread::get_id() || InsideTick())
      t.detach();
    else
      t.join();
  }
  finishing_.clear();
}

bool TThreadedTimer::InsideTick() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tickThread_ == std::this_thread::get_id();
}

void TThreadedTimer::JoinFinished() {
  // Not from inside a tick: a worker stopped there may still wait for that tick.
  if (InsideTick()) return;
  for (auto& t : finishing_) {
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }
  finishing_.clear();
}

bool TThreadedTimer::Enabled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return enabled_;
}

void TThreadedTimer::SetEnabled(bool on) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (enabled_ == on) return;
    enabled_ = on;
  }
  Reevaluate();
}

std::int64_t TThreadedTimer::Interval() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return interval_;
}

void TThreadedTimer::SetInterval(std::int64_t ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (interval_ == ms) return;
    interval_ = ms;
  }
  Reevaluate();
}

ThreadPriority TThreadedTimer::Priority() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return priority_;
}

void TThreadedTimer::SetPriority(ThreadPriority priority) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (priority_ == priority) return;
    priority_ = priority;
  }
  Reevaluate();
}

void TThreadedTimer::SetOnTimer(NotifyEvent handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  onTimer_ = std::move(handler);
}

bool TThreadedTimer::HasOnTimer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<bool>(onTimer_);
}

void TThreadedTimer::Timer() {
  NotifyEvent handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handler = onTimer_;
    tickThread_ = std::this_thread::get_id();
  }
  struct Reset {
    TThreadedTimer* t;
    ~Reset() {
      std::lock_guard<std::mutex> lock(t->mutex_);
      t->tickThread_ = std::thread::id{};
    }
  } reset{this};
  if (handler) handler(this);
}

bool TThreadedTimer::Running() const {
  if (!shared_) return false;
  std::lock_guard<std::mutex> lock(shared_->m);
  return !shared_->exited;
}

bool TThreadedTimer::WorkerFailed() const {
  if (!shared_) return false;
  std::lock_guard<std::mutex> lock(shared_->m);
  return shared_->failed;
}

void TThreadedTimer::Reevaluate() {
  StopWorker();
  bool tick;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tick = enabled_ && interval_ != 0;
  }
  if (tick) StartWorker();
}

void TThreadedTimer::StartWorker() {
  JoinFinished();
  auto sh = std::make_shared<Shared>();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!priorityTaken_) {
      priorityTaken_ = true;
      threadPriority_ = priority_;
    }
    sh->timer = this;
    sh->interval = interval_;
    sh->priority = threadPriority_;
    sh->nextTick = nextTick_;
    sh->hasTicked = hasTicked_;
  }
  shared_ = sh;
  worker_ = std::thread(WorkerLoop, sh);
  // A handler on the worker's own thread may stop the timer in its first tick; by then
  // the timer must know its worker.
  std::lock_guard<std::mutex> lock(sh->m);
  sh->go = true;
  sh->cv.notify_all();
}

void TThreadedTimer::StopWorker() {
  if (!shared_) return;
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    shared_->stop = true;
    shared_->cv.notify_all();
  }
  const bool insideTick = InsideTick();
  if (worker_.joinable()) {
    if (insideTick || worker_.get_id() == std::this_thread::get_id()) {
      // Stopped from inside its own tick: the worker ends right after the tick.
      finishing_.push_back(std::move(worker_));
    } else {
      worker_.join();
    }
  }
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    shared_->timer = nullptr;
    std::lock_guard<std::mutex> lock2(mutex_);
    nextTick_ = shared_->nextTick;
    hasTicked_ = shared_->hasTicked;
  }
}

}  // namespace kv
