#pragma once
// A note of the self-update that closes by itself after five seconds, in front of all
// windows; on the offscreen platform it goes to the debug trace only.
#include <string>

namespace kv {

void ShowTimedNote(const std::string& text);

}  // namespace kv
