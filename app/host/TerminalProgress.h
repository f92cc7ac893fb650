#pragma once
// The progress of a window-less run on a terminal: one line on standard error, as the
// window's copy progress shows it (files and bytes done, the current folder, a large
// file's share), redrawn a few times a second at most and removed before anything else
// is written there. Where standard error is no terminal (a log, a pipe, a cron mail)
// nothing is drawn at all.
//
// Ownership: the program entry owns the one object; the command-line host draws with
// it during runs, the lines for scripts remove it before they are written.
#include <cstdint>
#include <string>

#include "engine/CopyDisplay.h"

namespace kv {

// What the line shows.
struct ProgressFigures {
  long long files = 0;        // files worked through so far
  std::int64_t bytes = 0;     // their size
  std::string folder;         // the folder the run works in
  std::string file;           // the file being copied
  std::int64_t fileSize = 0;  // its size, and how much of it is copied (0 when no copy runs)
  std::int64_t fileDone = 0;
};

// A file from this size on shows its share.
inline constexpr std::int64_t kLargeFileBytes = 8 * 1024 * 1024;

// The line, at most `columns` characters wide (a long folder loses its beginning first,
// then the file name): "1.234 Dateien | 56,7 MB | /srv/daten/fotos/ | film.mkv 43 %".
std::string ProgressLine(const ProgressFigures& f, int columns);

class TerminalProgress {
 public:
  // Draws on fd only when it is a terminal (and TERM is not "dumb").
  explicit TerminalProgress(int fd);
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  bool Active() const { return active_; }
  // A run begins: the line may be drawn from now on.
  void Begin();
  // Draws the line unless the last one was drawn less than a quarter second ago.
  void Show(const ProgressFigures& f);
  // Removes the line (the run ended, or another line is about to be written); nothing
  // is drawn again until the next Begin.
  void End();
  // Removes the line for another line; the run goes on drawing afterwards.
  void Clear();

 private:
  void Write(const std::string& bytes);
  int Columns() const;

  int fd_;
  bool active_ = false;
  bool running_ = false;
  bool shown_ = false;
  DisplayThrottle throttle_{250};
};

}  // namespace kv
