#pragma once
// The job's SQL text made ready to run: expanded with its values held beside the text
// (foundation/sql/SqlSource.h), comments removed, then built into the statements that are
// sent (foundation/sql/SqlStatement.h). A text with a refused value does not run; each
// refused value is a data error with a line that says what to write instead.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/sql/SqlSource.h"
#include "foundation/sql/SqlStatement.h"

namespace kv {

class DataTasks;

// Whether the comments go before the expansion (a value never holds a comment then)
// or after it, as each operation has it.
enum class CommentsOut { BeforeExpansion, AfterExpansion };

SqlSource ExpandSql(DataTasks& tasks, std::string_view statement, CommentsOut when);

// The part from..to of the source built as how says; false when a value or a parameter
// was refused, which is then reported and counted by SqlError.
[[nodiscard]] bool BuildForRun(DataTasks& tasks, const SqlSource& sql, std::size_t from, std::size_t to,
                               const SqlBuild& how, BuiltSql& out);

// Reports what the build refused (each a data error through SqlError); false when it
// refused anything, and the built text is then emptied.
[[nodiscard]] bool ReportRefused(DataTasks& tasks, const SqlSource& sql, BuiltSql& built);

// Where the lines of the part from..to begin and end, split as TextLines splits
// (CR LF, LF and CR each end a line).
std::vector<std::pair<std::size_t, std::size_t>> TextLineRanges(std::string_view text, std::size_t from,
                                                                std::size_t to);

}  // namespace kv
