#pragma once
// The export of results ("Export" of the data page): what the grid shows goes into up
// to six files at once (XLS, XLSX, TXT or CSV, HTML, XML, SQL), the files can be
// handed to the attachment fields of the protocol mail, and sqlGenInsert writes the
// INSERT script of the SQL format.
#include <functional>
#include <string>

#include "tasks/data/DataTasks.h"
#include "tasks/data/ImportBuffer.h"

namespace kv {

class GridData;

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

  // sqlExpClipPropertiesButtonClick: all rows with the captions as the first line,
  // tab-separated, handed to the window's clipboard.
  void sqlExpClipPropertiesButtonClick();
  std::function<void(const std::string&)> SetClipboard;
  // sqlExpLoadPropertiesButtonClick: the last exported file opened with its program.
  // OpenFile opens it and says why not (false); without one nothing can be opened.
  void sqlExpLoadPropertiesButtonClick();
  std::function<bool(const std::string& path, std::string& why)> OpenFile;

  // The folder and base name of the files (without extension).
  std::string ExportBase();

 private:
  // sqlGenInsert on a grid already read (the export's own, not a second one).
  bool GenInsert(const GridData& grid, const std::string& table, const std::string& fileName);

  DataTasks& tasks_;
  ImportBuffer& cds_;
  std::string lastFile_;
};

}  // namespace kv
