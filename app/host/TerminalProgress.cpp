#include "app/host/TerminalProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/NumberFormat.h"

namespace kv {

namespace {

constexpr const char* kSeparator = " | ";
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// Characters, not bytes: a UTF-8 continuation byte starts none.
std::size_t Width(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The last `keep` characters of s behind an ellipsis (s itself when it fits).
std::string KeepEnd(const std::string& s, std::size_t keep) {
  if (Width(s) <= keep) return s;
  if (keep <= 1) return keep == 1 ? std::string(kEllipsis) : std::string();
  std::size_t chars = 0, at = s.size();
  while (at > 0 && chars < keep - 1) {
    --at;
    if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) ++chars;
  }
  return kEllipsis + s.substr(at);
}

// The first characters of s with an ellipsis, `keep` in all (s itself when it fits).
std::string KeepStart(const std::string& s, std::size_t keep) {
  if (Width(s) <= keep) return s;
  if (keep == 0) return {};
  std::size_t chars = 0, at = 0;
  while (at < s.size()) {
    if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80 && ++chars == keep) break;
    ++at;
  }
  return s.substr(0, at) + kEllipsis;
}

std::string Bytes(std::int64_t b) {
  constexpr std::int64_t kMiB = 1024 * 1024;
  if (b < kMiB) return FormatKB(b, 0) + " KB";
  if (b < 1024 * kMiB) return FormatMB(b, 1) + " MB";
  if (b < 1024 * 1024 * kMiB) return FormatGB(b, 2) + " GB";
  return FormatTB(b, 2) + " TB";
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string ProgressLine(const ProgressFigures& f, int columns) {
  const std::string counts =
      FormatThousands(f.files) + (f.files == 1 ? " Datei" : " Dateien") + kSeparator + Bytes(f.bytes);
  std::string share;
  if (f.fileSize >= kLargeFileBytes && !f.file.empty())
    share = " " + std::to_string(f.fileDone * 100 / f.fileSize) + " %";
  const std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 0;
  const std::size_t sep = Width(kSeparator);
  std::string line = counts;
  if (Width(line) >= width) return KeepStart(line, width);
  // What is left goes to the folder first, then to the file and its share.
  std::size_t left = width - Width(line);
  std::string file = share.empty() ? std::string() : f.file;
  std::size_t fileWidth = file.empty() ? 0 : sep + Width(file) + Width(share);
  if (!f.folder.empty() && left > sep) {
    const std::size_t folderRoom = left - sep > fileWidth ? left - sep - fileWidth : std::min<std::size_t>(left - sep, 24);
    line += kSeparator + KeepEnd(f.folder, folderRoom);
    left = width - Width(line);
  }
  if (!file.empty() && left > sep + Width(share)) {
    line += kSeparator + KeepEnd(file, left - sep - Width(share)) + share;
  }
  return line;
}

TerminalProgress::TerminalProgress(int fd) : fd_(fd) {
  const char* term = std::getenv("TERM");
  active_ = ::isatty(fd) == 1 && !(term && std::strcmp(term, "dumb") == 0);
}

TerminalProgress::~TerminalProgress() { End(); }

void TerminalProgress::Begin() {
  running_ = active_;
  throttle_ = DisplayThrottle(250);
}

void TerminalProgress::Show(const ProgressFigures& f) {
  if (!running_ || !throttle_.Due(NowMs(), false)) return;
  // One column less than the terminal has: a full line would wrap on some terminals.
  Write("\r" + ProgressLine(f, Columns() - 1) + "\x1B[K");
  shown_ = true;
}

void TerminalProgress::Clear() {
  if (!shown_) return;
  Write("\r\x1B[K");
  shown_ = false;
}

void TerminalProgress::End() {
  Clear();
  running_ = false;
}

int TerminalProgress::Columns() const {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

void TerminalProgress::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that went away: the run goes on without its line
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace kv
