#include "foundation/LastError.h"

namespace kv {

int LastErrorCode = 0;
std::string LastErrorText;

void SetLastError(int code, const std::string& text) {
  LastErrorCode = code;
  LastErrorText = text;
}

void ClearLastError() { SetLastError(0, {}); }

}  // namespace kv
