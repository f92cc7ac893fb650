#pragma once
// Long operations run on the GUI thread and let pending events run now and then.
// The window registers its event pump here; without a window the call does nothing.
#include <functional>

namespace kv {

void ProcessMessages();
void SetMessagePump(std::function<void()> pump);

// Work that is due now and then while a long operation runs, with or without a window
// (the job file's waiting saves): each ProcessMessages of the thread that added it calls
// it first, never from within itself. The id removes it again.
int AddPumpTask(std::function<void()> task);
void RemovePumpTask(int id);

}  // namespace kv
