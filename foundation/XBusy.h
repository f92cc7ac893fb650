#pragma once
// The busy spinner component; nothing in the program reads it.
#include <array>
#include <memory>
#include <string>

namespace kv {

class tXbusy {
 public:
  std::array<std::string, 4> Frames{" | ", " / ", "---", " \\ "};
  int Frame = 0;
};

extern std::unique_ptr<tXbusy> xBusy;

}  // namespace kv
