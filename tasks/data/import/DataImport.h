#pragma once
// The import of files into the import buffer (the button edit "sqlImpLoad" of the data
// page and "Script lesen"): CSV and TXT files and XLSX workbooks (converted to CSV
// beside the workbook first) into CDS, a whole file as a BLOB into a Firebird table,
// emptying the buffer, inserting the buffer's parameter list or the BLOB sample into
// the statement, and loading a script file into the statement editor.
#include <string>
#include <string_view>
#include <vector>

#include "tasks/data/DataTasks.h"
#include "tasks/data/ImportBuffer.h"

namespace kv {

// The buttons of "sqlImpLoad" by index.
enum class ImportButton { Data = 0, Blob = 1, Clear = 2, Parameters = 3 };

class DataImport {
 public:
  explicit DataImport(DataTasks& tasks) : tasks_(tasks) {}

  ImportBuffer& CDS() { return cds_; }
  const std::string& ParameterList() const { return parameterList_; }

  // sqlImpLoadPropertiesButtonClick (button index 0 .. 3).
  void sqlImpLoadPropertiesButtonClick(ImportButton button);
  // SqlImpScriptPropertiesButtonClick: "Script lesen".
  void SqlImpScriptPropertiesButtonClick();

  // The separator of a data file by the four boxes ('|' when none is checked).
  char ImportSeparator() const;
  // The field name for column c (1-based) with its heading.
  static std::string HeadingFieldName(int column, const std::string& heading);
  static std::string PlainFieldName(int column);
  // Splits one record at the separator; double quotes enclose a value that holds the
  // separator or a quote (doubled). A quote left open ends at the record's end, and
  // unclosed is set.
  static std::vector<std::string> SplitRecord(std::string_view record, char separator, bool* unclosed = nullptr);
  // The sample of button 3 with the BLOB import on.
  static std::string BlobSample();

 private:
  // The state of one file's reading, record by record.
  struct RecordReading {
    std::string Path;
    bool Headings, BuildNames, Trim;
    std::size_t Line = 0;   // the records read so far
    std::size_t Width = 0;  // the fields of the first record
    // Records with more fields than the first one, whose further fields the buffer has
    // no column for: how many, the first of them and the most fields one had.
    std::size_t WiderRecords = 0, FirstWider = 0, MostFields = 0;
    bool Failed = false;    // the first record was refused: nothing is imported
  };
  void ImportData();
  // Takes one record into the buffer (the first one defines the fields); false stops
  // the reading (refused fields, a halt).
  bool AddRecord(RecordReading& reading, std::vector<std::string> values, bool unclosed);
  // The workbook's first sheet, converted into a CSV file beside it as its rows are
  // taken into the buffer.
  void ImportWorkbook(const std::string& path, char separator, RecordReading& reading);
  // The warning line about records wider than the first one.
  static std::string WiderRecordsWarning(const RecordReading& reading);
  // The end of a data import: the grid and the summary.
  void FinishImport(const RecordReading& reading);
  void ImportBlob();
  void ClearBuffer();
  void InsertParameters();
  void AttachGrid();
  void DetachGrid();
  std::string ImportPath();
  // The file's bytes; false (reported as a data error) when it is missing or unreadable.
  bool ReadNamedFile(const std::string& path, std::string& bytes);

  DataTasks& tasks_;
  ImportBuffer cds_;
  std::string parameterList_;
};

}  // namespace kv
