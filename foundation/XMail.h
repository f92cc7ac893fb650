#pragma once
// The foundation's mail component.
#include <memory>

namespace kv {

class txmail {
 public:
  txmail() = default;
};

extern std::unique_ptr<txmail> xMail;

}  // namespace kv
