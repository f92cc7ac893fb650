#pragma once
// Changes back into the working folder of its making when it ends: a test that moves into
// its temporary folder and removes it would leave the tests after it in a folder that is
// gone (and relative paths resolving in the wrong place).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace kv::test {

class WorkingFolderGuard {
 public:
  WorkingFolderGuard() : old_(std::filesystem::current_path()) {}
  ~WorkingFolderGuard() {
    if (::chdir(old_.c_str()) != 0) ADD_FAILURE() << "cannot change back into the working folder " << old_;
  }
  WorkingFolderGuard(const WorkingFolderGuard&) = delete;
  WorkingFolderGuard& operator=(const WorkingFolderGuard&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace kv::test
