#pragma once
// A module of the program's parts (the window, a task family with its libraries), loaded
// by its file name through ProgramPartPath when it is first needed, and kept for the
// process's life: its code holds objects of the program's, so it is never unloaded.
// The object is the one owner of the module's handle.
#include <mutex>
#include <string>

#include "platform/Result.h"

namespace kv {

// Whether later modules see the module's symbols: a module whose code another module
// uses (the data family, which the window's data page calls) shares them.
enum class PartSymbols { Own, Shared };

class PartModule {
 public:
  // file: the name in the parts' folder; what: the part in the error line ("Der
  // Datenteil").
  PartModule(std::string file, std::string what, PartSymbols symbols);
  PartModule(const PartModule&) = delete;
  PartModule& operator=(const PartModule&) = delete;

  // Loads the module on the first call, every symbol bound at once; later calls answer
  // the first one's outcome. The error line: "<what> <path> konnte nicht geladen
  // werden: <why>".
  [[nodiscard]] Status Load();
  // The address of an entry of the module (loaded first).
  [[nodiscard]] Result<void*> Entry(const char* name);
  bool Loaded() const;

 private:
  const std::string file_;
  const std::string what_;
  const PartSymbols symbols_;
  mutable std::mutex mutex_;
  bool tried_ = false;
  void* handle_ = nullptr;
  Status outcome_;
};

// The parts a module makes through its entry, made on the first call and kept for the
// process's life, as the module is. linked: the entry where the parts are linked into
// the program itself (the tests), else null and the module is loaded; what: the part in
// the error lines ("Der Netz- und Mailteil").
template <class Parts>
Result<Parts*> ModuleParts(Parts* (*linked)(), const char* file, const char* what, const char* entryName) {
  static const Result<Parts*> parts = [&]() -> Result<Parts*> {
    Parts* (*entry)() = linked;
    if (!entry) {
      static PartModule module(file, what, PartSymbols::Own);
      Result<void*> found = module.Entry(entryName);
      if (!found) return found.status();
      entry = reinterpret_cast<Parts* (*)()>(*found);
    }
    Parts* made = entry();
    if (!made) return Status::Error(-1, std::string(what) + " ist unvollst\xC3\xA4ndig.");
    return made;
  }();
  return parts;
}

}  // namespace kv
