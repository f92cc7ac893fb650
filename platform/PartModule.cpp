/*
 * Loads a shared library once, on first use, and looks up entry points in it. Load records its
 * outcome, a failure included, so a failed load is not tried again. One mutex guards that state,
 * and Entry goes through Load before each lookup.
 */
#include "platform/PartModule.h"

#include <dlfcn.h>

#include "platform/ProgramParts.h"

namespace kv {

PartModule::PartModule(std::string file, std::string what, PartSymbols symbols)
    : file_(std::move(file)), what_(std::move(what)), symbols_(symbols) {}

Status PartModule::Load() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (tried_) return outcome_;
  tried_ = true;
  const std::string path = ProgramPartPath(file_);
  // Every symbol now, not in the middle of a run.
  const int scope = symbols_ == PartSymbols::Shared ? RTLD_GLOBAL : RTLD_LOCAL;
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | scope);
  if (!handle_) {
    const char* why = ::dlerror();
    outcome_ = Status::Error(-1, what_ + " " + path + " konnte nicht geladen werden: " + (why ? why : ""));
  }
  return outcome_;
}

Result<void*> PartModule::Entry(const char* name) {
  // Load takes the mutex itself and must have returned before the lock below, as std::mutex is not
  // recursive.
  if (Status st = Load(); !st.ok()) return st;
  std::lock_guard<std::mutex> lock(mutex_);
  void* entry = ::dlsym(handle_, name);
  if (!entry) return Status::Error(-1, what_ + " " + ProgramPartPath(file_) + " ist unvollständig: " + name);
  return entry;
}

bool PartModule::Loaded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handle_ != nullptr;
}

}  // namespace kv
