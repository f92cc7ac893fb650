#include "foundation/Sound.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace kv {
namespace {

// Standard error pointed at another descriptor for the scope of the object.
class StderrTo {
 public:
  explicit StderrTo(int fd) : saved_(::dup(STDERR_FILENO)) { ::dup2(fd, STDERR_FILENO); }
  ~StderrTo() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  StderrTo(const StderrTo&) = delete;
  StderrTo& operator=(const StderrTo&) = delete;

 private:
  int saved_;
};

// What is waiting to be read on fd, without blocking.
std::string Pending(int fd) {
  std::string out;
  char buf[64];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

TEST(SystemBeepTest, TheBellGoesOnlyToATerminal) {
  SetBeepHandler({});
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  {
    StderrTo redirect(pipeFds[1]);
    SystemBeep();
  }
  EXPECT_EQ(Pending(pipeFds[0]), "");  // a log file or a cron mail gets nothing
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);

  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    StderrTo redirect(slave);
    SystemBeep();
  }
  pollfd p{master, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  EXPECT_EQ(Pending(master), "\a");
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace kv
