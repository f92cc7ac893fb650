#pragma once
// The background query: a statement opens and its rows are read on a worker thread
// while the GUI thread waits in steps of 100 ms, processing pending messages, so the
// window stays responsive and the halt action can be clicked. While the worker runs it
// alone uses the connection and the consumer's buffer. A halt ends the wait at once;
// the caller then cancels the statement and joins the worker before anything closes
// the connection (the connections' disconnect does the same through Registered()).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tasks/data/sql/DbConnection.h"

namespace kv {

class RunContext;

inline constexpr int kQueryThreadError = 4313;

class QueryThread {
 public:
  // consume reads the open result on the worker (the rows into a buffer, a count).
  using Consumer = std::function<Status(DbResult&)>;

  QueryThread(DbConnection& db, std::string sql, Consumer consume);
  ~QueryThread();  // cancels and joins a worker that still runs
  QueryThread(const QueryThread&) = delete;
  QueryThread& operator=(const QueryThread&) = delete;

  // Starts the worker.
  void Start();
  enum class WaitEnd { Done, Halted };
  // Waits in 100 ms steps with message processing; Halted as soon as the halt mark is set.
  WaitEnd Wait(const RunContext& run);
  // Breaks off the running statement and waits for the worker to let go of the
  // connection. Safe to call more than once, and from a nested message loop.
  void CancelAndJoin();
  bool Running() const;
  // After the end: the failure (4313, "Query-Thread:EDatabaseError - " and the engine's
  // message), or Ok.
  [[nodiscard]] Status Finish();

  // The worker that currently holds a connection (at most one at a time).
  static QueryThread* Registered();

 private:
  void Run();

  DbConnection& db_;
  std::string sql_;
  Consumer consume_;
  std::thread worker_;
  mutable std::mutex mutex_;
  std::condition_variable doneCv_;
  bool done_ = true;
  Status outcome_;
};

}  // namespace kv
