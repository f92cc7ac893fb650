/*
 * Gets the data family on first need, from an entry linked into the program or else from the
 * shared module, and keeps it until Release. Family does the loading; Loaded turns its failure
 * into an exception, RunDataPart into a counted run error.
 */
#include "app/host/DataFamilyLoader.h"

#include <stdexcept>

#include "engine/services/RunContext.h"

namespace kv {

PartModule& DataModule() {
  static PartModule module(kDataModuleName, "Der Datenteil", PartSymbols::Shared);
  return module;
}

DataFamilyLoader::~DataFamilyLoader() = default;

void DataFamilyLoader::Release() {
  // The family was made with *run_, so it goes before the pointer is cleared.
  family_.reset();
  run_ = nullptr;
}

Result<DataFamily*> DataFamilyLoader::Family() {
  if (family_) return family_.get();
  if (!run_) throw std::logic_error("the data family needs the run it serves");
  // The window's tests link the family into themselves.
  DataFamilyEntry entry = karveno_data_family;
  if (!entry) {
    Result<void*> found = DataModule().Entry(kDataFamilyEntry);
    // family_ stays empty on failure, so the next call tries again.
    if (!found) return found.status();
    entry = reinterpret_cast<DataFamilyEntry>(*found);
  }
  family_.reset(entry(*run_));
  return family_.get();
}

DataFamily& DataFamilyLoader::Loaded() {
  Result<DataFamily*> family = Family();
  if (!family) throw std::logic_error(family.status().text);
  return **family;
}

void DataFamilyLoader::RunDataPart(RunContext& run, DataPhase phase) {
  Result<DataFamily*> family = Family();
  if (!family) {
    run.Errors().Count(ErrorKind::Data);
    (void)run.ReportError(family.status().text);  // the run goes on without its data part either way
    return;
  }
  (*family)->Step().RunDataPart(run, phase);
}

// Does not load the family: if none was made, nothing is done.
void DataFamilyLoader::DisconnectAll(RunContext& run, DisconnectMode mode) {
  if (family_) family_->Step().DisconnectAll(run, mode);
}

}  // namespace kv
