#pragma once
// The job's SQL text made ready to run: expanded with its values sealed, comments
// removed, then every value put in by where it stands in the text that is sent
// (foundation/SqlValuePlaces.h). A text with a refused value does not run; each refused
// value is a data error with a line that says what to write instead.
#include <string>
#include <string_view>

#include "foundation/SealedValues.h"

namespace kv {

class DataTasks;

// Whether the comments go before the expansion (a value never holds a comment then)
// or after it, as each operation has it.
enum class CommentsOut { BeforeExpansion, AfterExpansion };

struct SealedSql {
  std::string text;  // without comments; the values as their marks
  SealedValues seals;
  // The text as the expansion gives it, for the log and the error lines.
  std::string Open() const { return seals.Open(text); }
  std::string Open(std::string_view part) const { return seals.Open(part); }
};

SealedSql ExpandSqlSealed(DataTasks& tasks, std::string_view statement, CommentsOut when);

// StripSqlComments of a sealed text, the marks kept whole (or gone with their comment).
std::string StripSqlCommentsSealed(std::string_view sealed);

// Whether the x_zahl, x_euro and x_date forms of the text are expanded or stay as they
// are (a row block's statement has them expanded with the row's values; queries keep
// theirs).
enum class SqlForms { Expand, Keep };

// The part (the whole text, one line or one row's statement) with its values in, as the
// dialect reads it, and its forms expanded; false when a value was refused, which is
// then reported and counted by SqlError.
[[nodiscard]] bool PlaceForRun(DataTasks& tasks, const SealedSql& sql, std::string_view part, int dialect,
                               SqlForms forms, std::string& out);

// The x_zahl, x_euro and x_date forms of a text whose values are sealed, in this order:
// a form reads the values in its argument, a value is never searched for a form, and a
// form whose argument would end inside a value gives null. Then the values are put in,
// or kept as their marks for a later step.
enum class MarksAfter { Open, Keep };
std::string ExpandValueForms(std::string text, const SealedValues& values, MarksAfter after = MarksAfter::Open);

}  // namespace kv
