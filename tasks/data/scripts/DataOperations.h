#pragma once
// The data operations of the data page on top of the data part: the import, the
// export, the scripts with row blocks and internal commands, the transfer to DB-2 and
// the script generator. It hands the steps of the data part that are its own to the
// data part (DataTasks::RunOwnStep) for as long as it lives.
#include "tasks/data/DataTasks.h"
#include "tasks/data/export/DataExport.h"
#include "tasks/data/import/DataImport.h"
#include "tasks/data/scripts/DataScripts.h"
#include "tasks/data/scripts/ScriptGenerator.h"
#include "tasks/data/scripts/Transfer.h"

namespace kv {

class DataOperations {
 public:
  explicit DataOperations(DataTasks& tasks);
  ~DataOperations();
  DataOperations(const DataOperations&) = delete;
  DataOperations& operator=(const DataOperations&) = delete;

  DataImport& Import() { return import_; }
  DataScripts& Scripts() { return scripts_; }
  DataExport& Export() { return export_; }
  DataTransfer& Transfer() { return transfer_; }
  ScriptGenerator& Generator() { return generator_; }

  // Runs the data part's step of the option; false when the step is not one of these.
  bool RunStep(const std::string& option);

 private:
  DataTasks& tasks_;
  DataImport import_;
  DataScripts scripts_;
  DataExport export_;
  DataTransfer transfer_;
  ScriptGenerator generator_;
};

}  // namespace kv
