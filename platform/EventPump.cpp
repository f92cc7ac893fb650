#include "platform/EventPump.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kv {
namespace {
std::function<void()>& Pump() {
  static std::function<void()> pump;
  return pump;
}
// A pump that calls back into code which pumps again must not recurse without end.
thread_local int g_depth = 0;

struct PumpTask {
  int id;
  std::thread::id thread;
  std::function<void()> work;
};
// Workers may pump too (they find no task of theirs): the list is guarded, and a task
// runs outside the guard, as it may add or remove tasks.
std::mutex g_tasksMutex;
std::vector<PumpTask> g_tasks;
std::atomic<int> g_taskCount{0};
int g_nextTaskId = 0;
thread_local bool g_inTask = false;

std::function<void()> TaskOfThisThread(int id) {
  const std::lock_guard<std::mutex> guard(g_tasksMutex);
  for (const PumpTask& t : g_tasks)
    if (t.id == id && t.thread == std::this_thread::get_id()) return t.work;
  return {};
}

void RunTasks() {
  if (g_inTask) return;
  g_inTask = true;
  std::vector<int> ids;
  {
    const std::lock_guard<std::mutex> guard(g_tasksMutex);
    for (const PumpTask& t : g_tasks)
      if (t.thread == std::this_thread::get_id()) ids.push_back(t.id);
  }
  // By id: a task may have removed another one meanwhile.
  for (int id : ids)
    if (std::function<void()> work = TaskOfThisThread(id)) work();
  g_inTask = false;
}
}  // namespace

void ProcessMessages() {
  if (g_taskCount.load(std::memory_order_relaxed) > 0) RunTasks();
  auto& p = Pump();
  if (!p || g_depth > 8) return;
  ++g_depth;
  p();
  --g_depth;
}

void SetMessagePump(std::function<void()> pump) { Pump() = std::move(pump); }

int AddPumpTask(std::function<void()> task) {
  const std::lock_guard<std::mutex> guard(g_tasksMutex);
  const int id = ++g_nextTaskId;
  g_tasks.push_back(PumpTask{id, std::this_thread::get_id(), std::move(task)});
  g_taskCount.store(static_cast<int>(g_tasks.size()), std::memory_order_relaxed);
  return id;
}

void RemovePumpTask(int id) {
  const std::lock_guard<std::mutex> guard(g_tasksMutex);
  std::erase_if(g_tasks, [id](const PumpTask& t) { return t.id == id; });
  g_taskCount.store(static_cast<int>(g_tasks.size()), std::memory_order_relaxed);
}

}  // namespace kv
