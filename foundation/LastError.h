#pragma once
// The foundation's last-error pair: failing routines leave their reason here.
#include <string>

namespace kv {

// One pair per thread: the folder-monitor workers, the threaded timers and the share checks
// fail beside the GUI thread, and must not overwrite the reason it is about to read.
extern thread_local int LastErrorCode;
extern thread_local std::string LastErrorText;

void SetLastError(int code, const std::string& text);
void ClearLastError();

struct Status;
// Leaves the status in the pair and answers false (for the routines that answer by a
// Boolean).
bool FailWith(const Status& status);
// The same for an operating-system error code on a path.
bool FailWithErrno(int err, const std::string& path);

// Takes the calling thread's last operating-system error (errno), stores its code in
// LastErrorCode and the system's German text in LastErrorText, and returns
// "Systemfehler:" + code + " " + text.
std::string LastSysErrorText();

}  // namespace kv
