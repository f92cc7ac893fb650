// The progress line of a window-less run: its text, and the built program on a
// pseudo-terminal (where it draws and removes the line) and on a file (where it draws
// nothing).
#include "app/host/TerminalProgress.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

std::size_t Chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

struct LineCase {
  const char* name;
  ProgressFigures figures;
  int columns;
  std::string expected;
};

TEST(ProgressLineTest, ShowsTheCountsTheFolderAndALargeFilesShareWithinTheWidth) {
  const std::int64_t big = 100 * 1024 * 1024;
  const LineCase cases[] = {
      {"counts and folder", {1234, 5 * 1024 * 1024, "/srv/daten/", "", 0, 0}, 80,
       "1.234 Dateien | 5,0 MB | /srv/daten/"},
      {"one file", {1, 512, "/a/", "", 0, 0}, 80, "1 Datei | 1 KB | /a/"},
      {"a large file shows its share", {7, big, "/srv/filme/", "film.mkv", big, big / 4}, 80,
       "7 Dateien | 100,0 MB | /srv/filme/ | film.mkv 25 %"},
      {"a small file shows none", {7, 2048, "/srv/", "klein.txt", 2048, 1024}, 80, "7 Dateien | 2 KB | /srv/"},
      {"a long folder loses its beginning", {3, 0, "/srv/daten/abteilung/einkauf/2026/", "", 0, 0}, 30,
       "3 Dateien | 0 KB | \xE2\x80\xA6kauf/2026/"},
      {"a narrow terminal keeps the counts' beginning", {3, 0, "/srv/daten/", "", 0, 0}, 9, "3 Dateie\xE2\x80\xA6"},
  };
  for (const LineCase& c : cases) {
    const std::string line = ProgressLine(c.figures, c.columns);
    EXPECT_EQ(line, c.expected) << c.name;
    EXPECT_LE(Chars(line), static_cast<std::size_t>(c.columns)) << c.name;
  }
}

class TerminalRun : public test::ProgramRunTest {
 protected:
  // Runs the program on a pseudo-terminal `columns` wide as its standard output and
  // error; everything it wrote there, and its exit status in `status`.
  std::string RunOnTerminal(const std::vector<std::string>& args, int columns, int& status) {
    std::vector<std::string> all = CommandLine(args);
    std::vector<char*> argv = Pointers(all);
    std::vector<std::string> e = env;
    e.push_back("TERM=xterm");
    std::vector<char*> envp = Pointers(e);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = 24;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    status = -1;
    if (pid < 0) return {};
    std::string out;
    char buf[4096];
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EIO: the program and its terminal are gone
      out.append(buf, static_cast<std::size_t>(n));
    }
    int st = 0;
    if (::waitpid(pid, &st, WNOHANG) != pid) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &st, 0);
    }
    ::close(master);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
    return out;
  }
  void MakeTree() {
    for (int d = 0; d < 20; ++d) {
      const std::string folder = home + "/src/ordner" + std::to_string(d);
      std::filesystem::create_directories(folder);
      for (int f = 0; f < 10; ++f) ASSERT_TRUE(WriteFileAtomic(folder + "/f" + std::to_string(f) + ".txt", "x"));
    }
  }
};

TEST_F(TerminalRun, TheProgressIsDrawnWithinTheWidthAndGoneBeforeTheSummary) {
  MakeTree();
  int status = -1;
  // A pause after each file's copy: the run takes a few seconds, long enough for redraws.
  const std::string out = RunOnTerminal({home + "/src", home + "/dst", "/kx", "/JCP=10", "/run"}, 60, status);
  ASSERT_EQ(status, 0) << out;
  const std::size_t summary = out.find("KARVENO: 200 kopiert");
  ASSERT_NE(summary, std::string::npos) << out;
  // The line was drawn, then removed right before the summary, and never drawn again.
  EXPECT_NE(out.find(" Dateien | "), std::string::npos) << out;
  EXPECT_EQ(out.compare(summary - 4, 4, "\r\x1B[K"), 0) << out;
  EXPECT_EQ(out.find("\x1B[K", summary), std::string::npos) << out;
  // Each drawing fits in one line of the terminal.
  int drawn = 0;
  for (std::size_t at = out.find('\r'); at != std::string::npos && at < summary; at = out.find('\r', at + 1)) {
    const std::size_t end = out.find("\x1B[K", at);
    if (end == std::string::npos || end > summary) break;
    const std::string line = out.substr(at + 1, end - at - 1);
    if (line.empty()) continue;  // the removal
    ++drawn;
    EXPECT_LT(Chars(line), 60u) << line;
  }
  EXPECT_GE(drawn, 1);
}

TEST_F(TerminalRun, NothingIsDrawnWhereStandardErrorIsNoTerminal) {
  MakeTree();
  ASSERT_EQ(Run({home + "/src", home + "/dst", "/kx", "/run"}, "TERM=xterm"), 0) << Stderr();
  EXPECT_EQ(Stderr().find('\x1B'), std::string::npos) << Stderr();
  EXPECT_EQ(Stderr().find('\r'), std::string::npos) << Stderr();
  EXPECT_NE(Stdout().find("KARVENO: 200 kopiert"), std::string::npos) << Stdout();
}

}  // namespace
}  // namespace kv
