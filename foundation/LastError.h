#pragma once
// The foundation's last-error pair: failing routines leave their reason here.
#include <string>

namespace kv {

extern int LastErrorCode;
extern std::string LastErrorText;

void SetLastError(int code, const std::string& text);
void ClearLastError();

// Takes the calling thread's last operating-system error (errno), stores its code in
// LastErrorCode and the system's German text in LastErrorText, and returns
// "Systemfehler:" + code + " " + text.
std::string LastSysErrorText();

}  // namespace kv
