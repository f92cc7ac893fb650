#pragma once
// The foundation's last-error pair: failing routines leave their reason here.
#include <string>

namespace kv {

extern int LastErrorCode;
extern std::string LastErrorText;

void SetLastError(int code, const std::string& text);
void ClearLastError();

}  // namespace kv
