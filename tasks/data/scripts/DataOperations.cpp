#include "tasks/data/scripts/DataOperations.h"

namespace kv {

DataOperations::DataOperations(DataTasks& tasks) : tasks_(tasks), import_(tasks), scripts_(tasks, import_.CDS()), export_(tasks, import_.CDS()), transfer_(tasks, import_.CDS()),
      generator_(tasks, import_.CDS()) {
  tasks_.RunOwnStep = [this](const std::string& option) { return RunStep(option); };
}

DataOperations::~DataOperations() { tasks_.RunOwnStep = nullptr; }

bool DataOperations::RunStep(const std::string& option) {
  if (option == "optSqlImport") {
    import_.sqlImpLoadPropertiesButtonClick(ImportButton::Data);
    return true;
  }
  if (option == "OptSQLImportDatei") {
    import_.sqlImpLoadPropertiesButtonClick(ImportButton::Blob);
    return true;
  }
  if (option == "OptSqlLesen") {
    import_.SqlImpScriptPropertiesButtonClick();
    return true;
  }
  if (option == "OptSqlScript") {
    scripts_.sqlScriptPropertiesButtonClick();
    return true;
  }
  if (option == "OptSqlScriptZeilen") {
    scripts_.sqlScriptZeilenPropertiesButtonClick();
    return true;
  }
  if (option == "OptSqlExport") {
    export_.sqlExpSavePropertiesButtonClick();
    return true;
  }
  if (option == "OptSqlTransfer") {
    transfer_.SqlScriptTransferPropertiesButtonClick();
    return true;
  }
  return false;
}

}  // namespace kv
