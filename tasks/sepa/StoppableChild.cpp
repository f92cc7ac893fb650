/*
 * Forks, lets the child do the work and collects its answer in the parent. The child computes the
 * whole answer before it writes any of it, then exits with 0 or 1. The parent takes turns asking
 * stop and reading until the pipe ends, then reaps the child; the exit status, not the end of the
 * pipe, decides between Done and Failed.
 */
#include "tasks/sepa/StoppableChild.h"
#include "platform/Status.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/UniqueFd.h"

namespace kv {

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write to a pipe may take only part of the bytes, so the loop goes on from where the last
    // one ended.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

ChildAnswer RunStoppable(const std::function<std::string()>& work, const std::function<bool()>& stop) {
  ChildAnswer answer;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    answer.error = "Pipe: " + SystemErrorText(errno);
    return answer;
  }
  UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
  const pid_t pid = ::fork();
  if (pid < 0) {
    answer.error = "Prozess starten (fork): " + SystemErrorText(errno);
    return answer;
  }
  if (pid == 0) {
    // The child: the signals the parent handles end it as they would by default, so
    // that a kill from the parent is never turned into a wake-up of the parent's loop.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
    readEnd.Reset();
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    const bool written = WriteAll(writeEnd.Get(), work());
    ::_exit(written ? 0 : 1);
  }
  // As long as the parent held a write end of its own, read would never report the end of the
  // pipe.
  writeEnd.Reset();
  char buffer[65536];
  bool stopped = false;
  for (;;) {
    if (stop && stop()) {
      stopped = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd p{readEnd.Get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, 50);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = ::read(readEnd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child has closed its end: it is done
    answer.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (stopped) {
    answer.end = ChildAnswer::End::Stopped;
    // A child killed while writing may have delivered part of its answer.
    answer.bytes.clear();
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    answer.end = ChildAnswer::End::Done;
  } else {
    answer.error = "der Kindprozess endete mit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    answer.bytes.clear();
  }
  return answer;
}

}  // namespace kv
