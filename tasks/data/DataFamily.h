#pragma once
// The data family as the program sees it: the data part of a job, the data page's
// operations and the engine's data step. The family and its client libraries (Firebird,
// unixODBC, libgsf, minizip, pugixml) are the module "karveno-data.so", which the
// program loads only when a job or the window uses them; this header is all the
// program includes of it (tasks/data/module/DataFamilyEntry.cpp makes it).
#include "engine/services/DataStep.h"

namespace kv {

class DataTasks;
class DataOperations;
class RunContext;

class DataFamily {
 public:
  virtual ~DataFamily() = default;
  virtual DataTasks& Tasks() = 0;
  virtual DataOperations& Operations() = 0;
  virtual DataStep& Step() = 0;
};

// The file of the module in the program's parts, and its entry (extern "C", looked up
// by name): a new family for the run it serves, owned by the caller. The family keeps
// the run and must end before it (its own end no longer touches the run).
inline constexpr const char* kDataModuleName = "karveno-data.so";
inline constexpr const char* kDataFamilyEntry = "karveno_data_family";
using DataFamilyEntry = DataFamily* (*)(RunContext& run);

}  // namespace kv

// The entry itself, where the family is linked into the program that calls it (the
// window's tests link it; the program has it only in the module, and finds it null).
extern "C" kv::DataFamily* karveno_data_family(kv::RunContext& run) __attribute__((weak));
