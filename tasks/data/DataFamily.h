#pragma once
// The data family as the program sees it: the data part of a job, the data page's
// operations and the engine's data step. The family and its client libraries (Firebird,
// unixODBC, libgsf, minizip, pugixml) are the module "karveno-data.so", which the
// program loads only when a job or the window uses them; this header is all the
// program includes of it (tasks/data/module/DataFamilyEntry.cpp makes it).
#include "engine/services/DataStep.h"
#include "jobs/state/RunState.h"

namespace kv {

class DataTasks;
class DataOperations;

class DataFamily {
 public:
  virtual ~DataFamily() = default;
  virtual DataTasks& Tasks() = 0;
  virtual DataOperations& Operations() = 0;
  virtual DataStep& Step() = 0;
};

// The file of the module in the program's parts, and its entry (extern "C", looked up
// by name): a new family for the program's state, owned by the caller.
inline constexpr const char* kDataModuleName = "karveno-data.so";
inline constexpr const char* kDataFamilyEntry = "karveno_data_family";
using DataFamilyEntry = DataFamily* (*)(RunState& app);

}  // namespace kv

// The entry itself, where the family is linked into the program that calls it (the
// window's tests link it; the program has it only in the module, and finds it null).
extern "C" kv::DataFamily* karveno_data_family(kv::RunState& app) __attribute__((weak));
