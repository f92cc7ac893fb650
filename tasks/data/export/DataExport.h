#pragma once
// The export of results ("Export" of the data page): what the grid shows goes into up
// to six files at once (XLS, XLSX, TXT or CSV, HTML, XML, SQL), the files can be
// handed to the attachment fields of the protocol mail, and sqlGenInsert writes the
// INSERT script of the SQL format.
#include <string>

#include "tasks/data/DataTasks.h"
#include "tasks/data/import/ImportBuffer.h"

namespace kv {

class DataExport {
 public:
  DataExport(DataTasks& tasks, ImportBuffer& cds) : tasks_(tasks), cds_(cds) {}

  // sqlExpSavePropertiesButtonClick.
  void sqlExpSavePropertiesButtonClick();
  // sqlGenInsert: the SQL file; true when it was written.
  bool sqlGenInsert(const std::string& table, const std::string& fileName);
  // The text of the button edit "sqlExpSave": the last file exported alone.
  const std::string& sqlExpSave() const { return lastFile_; }
  void SetExpSave(std::string path) { lastFile_ = std::move(path); }

  // The folder and base name of the files (without extension).
  std::string ExportBase();

 private:
  DataTasks& tasks_;
  ImportBuffer& cds_;
  std::string lastFile_;
};

}  // namespace kv
