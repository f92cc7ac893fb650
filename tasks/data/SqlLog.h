#pragma once
// The SQL log of the data operations: lines in the SQL memo dxMemoSql with a time
// stamp and the current operation's prefix, the status panel "SqlInfo" and the
// progress caption, data errors counted against the error limits, and the frame of an
// operation the user starts by hand outside a run. Every memo line also goes to the
// SQL journal file of the day in the per-user data folder (rgj/SQL_YYYY-MM-DD.SQL,
// mode 0600). No line carries a password: the callers log names, never logins.
#include <functional>
#include <string>

#include "platform/UniqueFd.h"

namespace kv {

class RunContext;

class SqlLog {
 public:
  // journalFolder: where rgj/ lies; empty: <data home>/karveno.
  explicit SqlLog(RunContext& run, std::string journalFolder = {});

  std::string Prefix;       // the running operation's label, e.g. "FB-SQL-Abfrage : "
  std::string LatestStamp;  // DateTimeStampText of the latest line + " - "
  std::string LatestText;
  std::string SqlInfo;      // caption of the status panel
  // The window shows the panel caption when it changes.
  std::function<void(const std::string&)> OnSqlInfo;

  // A memo line as it stands (no stamp, no prefix), also into the journal.
  void MemoLine(const std::string& text) { Memo(text); }
  void SqlLogRaw(const std::string& text);
  void SqlLogLine(const std::string& text);
  void SqlPanelInfo(const std::string& text);
  void SqlSummaryInfo(const std::string& text);
  void SqlLogName(const std::string& text);
  void SqlErrorLine(const std::string& message);
  // Counts a data error (ErrorSql, ErrorCount, ErrorCountAll), writes the error line and
  // applies the error limits (they set kvnBreak).
  void SqlError(const std::string& message);
  // The user's halt: "von Benutzer angehalten" on the panel and in the memo. A halt is
  // no failure: nothing is counted and no error limit is touched.
  void SqlHaltLine();
  // A failed connection toggle: counted and reported, then "abgebrochen"; no limits.
  void SqlLogAbort(const std::string& message);
  // Where an open operation came from: a run, or the user's button outside a run. An
  // operation inside another one belongs where the outer one came from.
  enum class TaskOrigin { InRun, ByHand };
  // By hand: the error counters cleared, the controls locked, the hourglass shown.
  [[nodiscard]] TaskOrigin SqlTaskStart();
  // By hand: the controls unlocked, the halt mark and kvnBreak cleared. The start's
  // answer decides, not the run mark at the end: a run's closing sequence (a close
  // request from another copy) clears that mark while the run's operation is still
  // open, and its halt belongs to the run's end.
  void SqlTaskEnd(TaskOrigin origin);

  // A data operation is open (between its start and its end line).
  bool TaskOpen() const { return openTasks_ > 0; }
  // Called when the last open operation has ended.
  std::function<void()> OnTasksEnded;

  // The journal file of this process (named once, with the day of the first line).
  const std::string& JournalFile() const { return journalFile_; }

  // Sets the prefix for a scope and puts the old one back at its end.
  class PrefixScope {
   public:
    PrefixScope(SqlLog& log, std::string prefix) : log_(log), saved_(log.Prefix) { log.Prefix = std::move(prefix); }
    ~PrefixScope() { log_.Prefix = saved_; }
    PrefixScope(const PrefixScope&) = delete;
    PrefixScope& operator=(const PrefixScope&) = delete;

   private:
    SqlLog& log_;
    std::string saved_;
  };

  // SqlTaskStart now, SqlTaskEnd on every way out of the scope.
  class TaskScope {
   public:
    explicit TaskScope(SqlLog& log) : log_(log) {
      ++log_.openTasks_;
      origin_ = log_.SqlTaskStart();
    }
    ~TaskScope() {
      log_.SqlTaskEnd(origin_);
      if (--log_.openTasks_ == 0 && log_.OnTasksEnded) log_.OnTasksEnded();
    }
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

   private:
    SqlLog& log_;
    TaskOrigin origin_ = TaskOrigin::InRun;
  };

 private:
  void Memo(const std::string& line);
  void SetPanel(const std::string& text);
  std::string Stamp();

  RunContext& run_;
  std::string journalFolder_;
  std::string journalFile_;
  UniqueFd journal_;
  bool journalFailed_ = false;
  int openTasks_ = 0;
  TaskOrigin outerOrigin_ = TaskOrigin::InRun;  // of the outermost open operation
};

}  // namespace kv
