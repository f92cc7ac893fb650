/*
 * Owns the import, script, export, transfer and generator objects, which share the import's row
 * buffer, and runs the data part's steps on them. The constructor hangs a callback into DataTasks,
 * RunStep looks up the option it receives, and the destructor takes the callback out again.
 */
#include "tasks/data/scripts/DataOperations.h"

#include <functional>
#include <utility>

namespace kv {

DataOperations::DataOperations(DataTasks& tasks) : tasks_(tasks), import_(tasks), scripts_(tasks, import_.CDS()), export_(tasks, import_.CDS()), transfer_(tasks, import_.CDS()),
      generator_(tasks, import_.CDS()) {
  tasks_.RunOwnStep = [this](const std::string& option) { return RunStep(option); };
}

// The callback holds this object's address, so it must not outlive it; tasks_ must still exist
// here.
DataOperations::~DataOperations() { tasks_.RunOwnStep = nullptr; }

bool DataOperations::RunStep(const std::string& option) {
  // The steps of the data part that are these operations, by their option.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"optSqlImport", [this] { import_.sqlImpLoadPropertiesButtonClick(ImportButton::Data); }},
      {"OptSQLImportDatei", [this] { import_.sqlImpLoadPropertiesButtonClick(ImportButton::Blob); }},
      {"OptSqlLesen", [this] { import_.SqlImpScriptPropertiesButtonClick(); }},
      {"OptSqlScript", [this] { scripts_.sqlScriptPropertiesButtonClick(); }},
      {"OptSqlScriptZeilen", [this] { scripts_.sqlScriptZeilenPropertiesButtonClick(); }},
      {"OptSqlExport", [this] { export_.sqlExpSavePropertiesButtonClick(); }},
      {"OptSqlTransfer", [this] { transfer_.SqlScriptTransferPropertiesButtonClick(); }},
  };
  // The comparison is exact, case included: "optSqlImport" is found, "OptSqlImport" gives false.
  for (const auto& [name, run] : steps)
    if (option == name) {
      run();
      return true;
    }
  return false;
}

}  // namespace kv
