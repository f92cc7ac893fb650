#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/DescriptorTable.h"

namespace {

// The slots of the process's descriptor table ("FDSize" of /proc/self/status).
int TableSize() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("FDSize:", 0) == 0) return std::stoi(line.substr(7));
  return -1;
}

struct DescriptorCase {
  const char* name;
  rlim_t softLimit;  // 0: as it is
  int most;
  int atLeast;  // the slots the table has afterwards
};

// In a child of its own: the limit and the table are the process's.
TEST(DescriptorTable, CoversWhatTheProcessMayOpenUpToTheCountAsked) {
  const DescriptorCase cases[] = {
      {"the count asked, below the limit", 0, 512, 512},
      {"the soft limit, below the count asked", 200, 4096, 200},
  };
  for (const DescriptorCase& c : cases) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit limit {};
      if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
      if (c.softLimit != 0) {
        limit.rlim_cur = c.softLimit;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
      } else if (limit.rlim_cur < static_cast<rlim_t>(c.most)) {
        ::_exit(3);  // a limit this low cannot show the count asked
      }
      kv::ReserveDescriptorTable(c.most);
      ::_exit(TableSize() >= c.atLeast ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    if (WEXITSTATUS(status) == 3) continue;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
  }
}

}  // namespace
