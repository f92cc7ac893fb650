#pragma once
// The script generator ("Script Generator" of the data page): a row block for the
// target table of "SqlTableName" (INSERT, UPDATE, EXECUTE BLOCK or SELECT INTO), built
// from the table's columns on DB-1 and the import buffer's fields, inserted into the
// statement editor.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tasks/data/DataTasks.h"
#include "tasks/data/ImportBuffer.h"

namespace kv {

enum class GeneratedScript { Insert = 0, Update = 1, ExecuteBlock = 2, SelectInto = 3 };

// A target column as the generator sees it.
struct TargetColumn {
  std::string Name;
  bool Float = false;  // float, currency or BCD
};

// The statements of the generator (line breaks CR LF). The table and the column names
// are identifiers quoted for the dialect (Firebird "NAME", MySQL `name`, MS SQL [name]),
// so that a name with blanks, quotes or a keyword stays a name; the table as
// QuotedTable writes it (Firebird in upper case, as an unquoted name reads).
std::string GenInsert(const std::string& table, const std::vector<TargetColumn>& columns, const std::string& prefix,
                      bool decimalPoint, int dialect);
std::string GenUpdate(const std::string& table, const std::vector<TargetColumn>& columns, bool decimalPoint,
                      int dialect);
std::string GenSelectInto(const std::string& table, const std::vector<TargetColumn>& columns, int dialect);

class ScriptGenerator {
 public:
  ScriptGenerator(DataTasks& tasks, ImportBuffer& cds) : tasks_(tasks), cds_(cds) {}

  // sqlImpGenInsertPropertiesButtonClick: the button's Tag chooses the statement.
  void sqlImpGenInsertPropertiesButtonClick(GeneratedScript kind);

  // The assignment dialog: target names, source names; the pairs chosen (target,
  // source). Without one the block is written without assignments.
  std::function<std::vector<std::pair<std::string, std::string>>(const StringList&, const StringList&)> AssignPairs;

 private:
  std::string Frame(const std::string& statement);
  DataTasks& tasks_;
  ImportBuffer& cds_;
};

}  // namespace kv
