#pragma once
// The error counters of a run (the error reporters show ErrorCountAll; the callers count).
#include <string>

namespace kv {

struct ErrorCounters {
  long long ErrorCount = 0;     // errors of the current job
  long long ErrorCountAll = 0;  // errors of the whole run
  long long ErrorExtern = 0;
  long long ErrorHtml = 0;
  long long ErrorSql = 0;
  // Size of the failed files in KB of 1000 bytes, as a currency value (four decimals:
  // one byte is 10), like the engine's size counters.
  long long ErrorSize = 0;
  // The message of the run's first reported error: the window's status line shows it.
  std::string FirstError;
};

}  // namespace kv
