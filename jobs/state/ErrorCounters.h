#pragma once
// The error counters of a run (the error reporters show ErrorCountAll; the callers count)
// and the one test of the error limits against them.
#include <optional>
#include <string>

namespace kv {

// What one error counts besides the run total ErrorCountAll.
enum class ErrorKind {
  File,        // a failed file or step of the job: ErrorCount
  Data,        // a data error: ErrorSql and ErrorCount
  Html,        // an error of the HTML part: ErrorHtml and ErrorCount
  Extern,      // a failed external call or protocol mail: ErrorExtern, not a job error
  ExternFile,  // a per-file built-in that failed: ErrorExtern and ErrorCount
  RunOnly,     // only the run total (the run ends on it)
  ExternMark,  // a protocol search that marks the external calls: ErrorExtern alone, no total
};

// Which limits a count has reached ("reached" is at least the limit).
struct LimitsReached {
  bool job = false;  // MaxErrorsStop with MaxErrors
  bool run = false;  // MaxErrorsStopAll with MaxErrorsStopAllCount
  bool any() const { return job || run; }
};

// The error limits of the job and of the whole run, read from the options
// (ErrorLimitsOf, jobs/state/ErrorLimits.h).
struct ErrorLimits {
  bool jobStop = false;
  long long jobMax = 0;
  bool runStop = false;
  long long runMax = 0;

  [[nodiscard]] LimitsReached Reached(long long jobCount, long long runCount) const {
    return {jobStop && jobCount >= jobMax, runStop && runCount >= runMax};
  }
};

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
  // The running job's limits, read once at its start; empty outside a job, where a
  // check reads the options as they stand (the window's own data steps, a test).
  std::optional<ErrorLimits> JobLimits;

  void Count(ErrorKind kind) {
    switch (kind) {
      case ErrorKind::Data: ++ErrorSql; break;
      case ErrorKind::Html: ++ErrorHtml; break;
      case ErrorKind::Extern:
      case ErrorKind::ExternFile:
      case ErrorKind::ExternMark: ++ErrorExtern; break;
      case ErrorKind::File:
      case ErrorKind::RunOnly: break;
    }
    if (kind != ErrorKind::Extern && kind != ErrorKind::RunOnly && kind != ErrorKind::ExternMark) ++ErrorCount;
    if (kind != ErrorKind::ExternMark) ++ErrorCountAll;
  }
  // A failed file: a file error and its size.
  void CountFailedFile(long long size) {
    Count(ErrorKind::File);
    ErrorSize += size;
  }

  // The job's limit against ErrorCount, the run's against ErrorCountAll.
  [[nodiscard]] LimitsReached Reached(const ErrorLimits& limits) const {
    return limits.Reached(ErrorCount, ErrorCountAll);
  }
};

}  // namespace kv
