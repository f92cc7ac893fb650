/*
 * Runs one statement on a worker thread while the calling thread goes on processing messages. The
 * worker hands over its outcome and the done mark under mutex_ and signals doneCv_. The order is
 * Start, Wait, then Finish for the result, or CancelAndJoin after a halt.
 */
#include "tasks/data/QueryThread.h"

#include <chrono>

#include "engine/services/RunContext.h"
#include "platform/EventPump.h"

namespace kv {

namespace {
QueryThread* registered = nullptr;  // GUI thread only
}

QueryThread::QueryThread(DbConnection& db, std::string sql, Consumer consume)
    : db_(db), sql_(std::move(sql)), consume_(std::move(consume)) {}

QueryThread::~QueryThread() {
  CancelAndJoin();
  if (registered == this) registered = nullptr;
}

QueryThread* QueryThread::Registered() { return registered; }

void QueryThread::Start() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before the thread exists, so that a Wait right after Start does not take the initial
    // true for the end.
    done_ = false;
    outcome_ = Status::Ok();
  }
  registered = this;
  worker_ = std::thread([this] { Run(); });
}

void QueryThread::Run() {
  Status outcome;
  auto opened = db_.Query(sql_);
  if (!opened) {
    outcome = opened.status();
  } else {
    outcome = consume_ ? consume_(**opened) : Status::Ok();
  }
  // Locked only after the query and the consumer have ended; the waiting thread can therefore
  // check done_ while rows are still being read.
  std::lock_guard<std::mutex> lock(mutex_);
  outcome_ = std::move(outcome);
  done_ = true;
  doneCv_.notify_all();
}

bool QueryThread::Running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !done_;
}

QueryThread::WaitEnd QueryThread::Wait(const RunContext& run) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (doneCv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; })) break;
    }
    // Runs without the lock, because a handler may call CancelAndJoin, which takes the same mutex.
    ProcessMessages();
    if (run.HaltRequested()) return WaitEnd::Halted;
  }
  // Picks up a halt click still pending when the query ended; even a finished query then counts as
  // halted.
  ProcessMessages();
  return run.HaltRequested() ? WaitEnd::Halted : WaitEnd::Done;
}

void QueryThread::CancelAndJoin() {
  if (!worker_.joinable()) return;
  // A cancel only hits a call that runs at that moment: it is repeated until the
  // worker has ended, so one that fell between two calls is not lost.
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (done_) break;
    }
    db_.Cancel();
    std::unique_lock<std::mutex> lock(mutex_);
    doneCv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
  }
  worker_.join();
  if (registered == this) registered = nullptr;
}

Status QueryThread::Finish() {
  // A worker that is already done is only joined; one still running is broken off, and its outcome
  // is what gets reported.
  CancelAndJoin();
  std::lock_guard<std::mutex> lock(mutex_);
  if (outcome_.ok()) return Status::Ok();
  return Status::Error(kQueryThreadError, "Query-Thread:EDatabaseError - " + outcome_.text);
}

}  // namespace kv
