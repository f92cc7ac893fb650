#pragma once
// The filter expressions of the import buffer ("filt" of the internal commands):
// comparisons of fields, texts in single quotes and numbers with = <> < > <= >=,
// LIKE with % and _ (and * as a wildcard in a compared text), IS NULL, IS NOT NULL,
// BLANK, joined by AND, OR, NOT and parentheses; Upper, Lower and Trim of a field.
// Words are read without regard to case.
#include <string>

#include "platform/Result.h"
#include "tasks/data/ImportBuffer.h"

namespace kv {

// The compiled filter, or the reason the expression does not read.
Result<ImportBuffer::RowFilter> CompileRowFilter(const std::string& expression, const ImportBuffer& buffer);

}  // namespace kv
