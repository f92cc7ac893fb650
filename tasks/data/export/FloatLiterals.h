#pragma once
// Floating-point values in the export files: a single-precision column (FLOAT, REAL) in
// the digits of a single, a double in those of a double, and the literal of the INSERT
// script in a form the target's own loader reads back as the same value.
#include <string>

#include "tasks/data/sql/DbConnection.h"

namespace kv {

enum class FloatWidth { Double, Single };

// Single for a float column of four bytes, else Double.
FloatWidth FloatWidthOf(const DbColumn& column);

// The value as the text formats write it (FloatToStrExact, SingleToStrExact).
std::string ExportFloatText(double value, FloatWidth width, char decimalSeparator);

// A finite value as a literal of the dialect's script, with an exponent, so that every
// engine reads it as an approximate number and not as an exact decimal first. Firebird
// gets a form its parser reads without rounding (see FloatLiterals.cpp), which for
// some values is an exact product such as 16777215*power(2,104).
std::string FloatSqlLiteral(double value, FloatWidth width, int dialect);

}  // namespace kv
