#pragma once
// Sets (or unsets) an environment variable for the life of the object and restores it
// afterwards, however the test ends: a test that changes the environment by hand leaves
// its value to every test that runs after it in the same process.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace kv::test {

class EnvGuard {
 public:
  // Keeps the variable's value of now, to be restored; Set and Unset change it meanwhile.
  explicit EnvGuard(std::string name) : name_(std::move(name)) {
    if (const char* v = std::getenv(name_.c_str())) old_ = v;
  }
  EnvGuard(std::string name, const std::string& value) : EnvGuard(std::move(name)) { Set(value); }
  ~EnvGuard() { Restore(); }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

  void Set(const std::string& value) const { ::setenv(name_.c_str(), value.c_str(), 1); }
  void Unset() const { ::unsetenv(name_.c_str()); }
  // The value as it was when the object was made (again at the end).
  void Restore() const {
    if (old_) Set(*old_);
    else Unset();
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace kv::test
