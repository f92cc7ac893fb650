#pragma once
// The run-time input dialog component. The dialog itself is built by the window layer;
// this object keeps what outlives one dialog.
#include <memory>

namespace kv {

class tXdialog {
 public:
  tXdialog() = default;
};

extern std::unique_ptr<tXdialog> xDialog;

}  // namespace kv
