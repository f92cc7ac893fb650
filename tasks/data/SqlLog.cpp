/*
 * Writes stamped, prefixed messages of the SQL tasks to the SQL memo and a journal file, and
 * depending on the method also to the info panel, the progress caption and the error report. The
 * output methods meet in Memo, the single place that writes the journal. SqlTaskStart and
 * SqlTaskEnd frame a task: they log its start and duration and, for one started by hand, lock and
 * release the controls.
 */
#include "tasks/data/SqlLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/MemoText.h"
#include "engine/services/RunContext.h"
#include "foundation/DateUtils.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Stopwatch.h"
#include "foundation/Trace.h"
#include "platform/DateTime.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"

namespace kv {

namespace {

constexpr int kTaskStopwatch = 7;

// Creates the path level by level, since mkdir makes only the last one: "/a/b" gives "/a", then
// "/a/b". A level that already exists is no failure.
bool MakeFolders(const std::string& path) {
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

SqlLog::SqlLog(RunContext& run, std::string journalFolder) : run_(run), journalFolder_(std::move(journalFolder)) {
  if (journalFolder_.empty()) journalFolder_ = JoinPath(UserDataHome(), "karveno");
}

std::string SqlLog::Stamp() {
  LatestStamp = DateTimeStampText(Now()) + " - ";
  return LatestStamp;
}

void SqlLog::Memo(const std::string& line) {
  MemoAdd(run_.Log().dxMemoSql, line);
  // The memo has the line by now, so a journal that cannot be opened costs only the file. The mark
  // keeps later lines from trying again.
  if (journalFailed_) return;
  if (!journal_) {
    const std::string folder = JoinPath(journalFolder_, "rgj");
    // The date is taken when the journal is opened, at the first line; later lines go to the same
    // open file.
    journalFile_ = JoinPath(folder, "SQL_" + FormatDateTime("yyyy-mm-dd", Now()) + ".SQL");
    if (!MakeFolders(folder)) {
      journalFailed_ = true;
      DebugTrace("SQL-Journal: Ordner nicht angelegt: " + folder);
      return;
    }
    journal_.Reset(::open(journalFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (!journal_) {
      journalFailed_ = true;
      DebugTrace("SQL-Journal: nicht geöffnet: " + journalFile_);
      return;
    }
    ::fchmod(journal_.Get(), 0600);
  }
  const std::string bytes = line + "\n";
  if (::write(journal_.Get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    DebugTrace("SQL-Journal: Zeile nicht geschrieben");
}

void SqlLog::SetPanel(const std::string& text) {
  SqlInfo = text;
  if (OnSqlInfo) OnSqlInfo(text);
}

// Leaves the panel, cursor and progress caption alone and processes no messages, unlike
// SqlLogLine.
void SqlLog::SqlLogRaw(const std::string& text) {
  LatestText = text;
  Memo(Stamp() + Prefix + text);
}

void SqlLog::SqlLogLine(const std::string& text) {
  CursorDefault();
  Memo(Stamp() + Prefix + text);
  run_.Session().SetProgressCaption(Prefix + text);
  // Click and timer handlers can run inside this call, so callers must expect state to change
  // while they log; WithQuery holds busy_ against a second query starting here.
  ProcessMessages();
}

void SqlLog::SqlPanelInfo(const std::string& text) {
  SetPanel(Prefix + text);
  SqlLogLine(text);
}

void SqlLog::SqlSummaryInfo(const std::string& text) {
  SqlPanelInfo(text);
  // Any state other than unchecked also copies the line to the general memo.
  if (run_.O("SummeLog").State() != CheckState::Unchecked)
    MemoAdd(run_.Log().dxMemoAll, "|   " + Prefix + text);
}

void SqlLog::SqlLogName(const std::string& text) {
  Stamp();
  SetPanel(Prefix + text);
  Memo(LatestStamp + Prefix + text);
}

void SqlLog::SqlErrorLine(const std::string& message) {
  CursorDefault();
  Stamp();
  LatestText = "Fehler: " + message;
  SetPanel(LatestText);
  // Each line of a message of several lines carries the stamp and the prefix.
  std::string line = LatestStamp + Prefix;
  for (std::size_t i = 0; i < LatestText.size(); ++i) {
    const char c = LatestText[i];
    // A CR before an LF is skipped and the LF ends the line, so "a\r\nb" gives two memo lines, not
    // three. A lone CR ends a line as well.
    if (c == '\r' && i + 1 < LatestText.size() && LatestText[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      Memo(line);
      line = LatestStamp + Prefix;
      continue;
    }
    line.push_back(c);
  }
  Memo(line);
  (void)run_.ReportError(Prefix + LatestText);  // the answer only matters to file errors
  run_.Session().SetProgressCaption(Prefix + LatestText);
  ProcessMessages();
}

// Counts the error first, then logs it, and applies the limits last, so the message is out before
// they can break the job. SqlErrorLine alone does not count.
void SqlLog::SqlError(const std::string& message) {
  run_.Errors().Count(ErrorKind::Data);
  SqlErrorLine(message);
  run_.BreakJobOnlyOnDataErrorLimits();
}

void SqlLog::SqlHaltLine() { SqlPanelInfo("von Benutzer angehalten"); }

void SqlLog::SqlLogAbort(const std::string& message) {
  Stamp();
  run_.Errors().Count(ErrorKind::Data);
  LatestText = message;
  SetPanel(message);
  Memo(LatestStamp + Prefix + message);
  (void)run_.ReportError(Prefix + message);  // counted above; no limits here
  Memo(LatestStamp + Prefix + "abgebrochen");
}

SqlLog::TaskOrigin SqlLog::SqlTaskStart() {
  // Determined anew only while openTasks_ is at most 1; a deeper task takes over the outer origin,
  // even if RunActive has changed since.
  if (openTasks_ <= 1) outerOrigin_ = run_.Session().RunActive ? TaskOrigin::InRun : TaskOrigin::ByHand;
  const TaskOrigin origin = outerOrigin_;
  // Inside a run the counters and controls belong to that run and stay as they are.
  if (origin == TaskOrigin::ByHand) {
    run_.ResetErrorCounters();
    run_.Commands().LockControls();
    CursorHourglass();
  }
  SqlPanelInfo("gestartet");
  StartUhr(kTaskStopwatch);
  return origin;
}

// Expects the origin that SqlTaskStart returned, so that the unlock matches the lock.
void SqlLog::SqlTaskEnd(TaskOrigin origin) {
  if (origin == TaskOrigin::ByHand) {
    run_.Commands().UnlockControls();
    // A halt by hand ends with its task; a kvnBreak left set would make WithQuery ignore the next
    // click. Inside a run both marks stay for the run to see.
    run_.ClearHaltMark();
    run_.Flags().kvnBreak = false;
    CursorDefault();
  }
  // Bypasses the panel, which keeps its last text, such as the row count.
  SqlLogLine("beendet (" + StopUhrDHMS(kTaskStopwatch) + ")");
}

}  // namespace kv
