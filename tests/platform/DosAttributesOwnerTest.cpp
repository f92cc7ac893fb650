// Setting attributes as an ordinary user, whose file without write permission takes
// no extended attribute: read-only together with the other bits still works.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "TempDir.h"
#include "platform/DosAttributes.h"

namespace kv {
namespace {

constexpr int kNoAccess = 77;

struct OwnerCase {
  const char* name;
  int first;   // set first (-1: nothing)
  int second;  // then this; it is what reads back
};

constexpr OwnerCase kCases[] = {
    {"read-only", -1, faReadOnly},
    {"read-only archive", -1, faReadOnly | faArchive},
    {"read-only hidden", -1, faReadOnly | faHidden},
    {"read-only system", -1, faReadOnly | faSysFile | faArchive},
    {"system, then read-only", faSysFile, faReadOnly | faArchive},
    {"read-only, then hidden", faReadOnly, faReadOnly | faHidden},
    {"read-only, then writable", faReadOnly | faSysFile, faArchive},
};

// The number of cases that fail; printed for the test's log.
int RunCases(const std::string& dir) {
  int failures = 0;
  for (const OwnerCase& c : kCases) {
    const std::string p = dir + "/" + c.name;
    { std::ofstream(p) << "x"; }
    bool ok = c.first < 0 || SetDosAttributes(p, c.first).ok();
    const Status s = SetDosAttributes(p, c.second);
    ok = ok && s.ok() && GetDosAttributes(p) == c.second;
    if (!ok) {
      std::fprintf(stderr, "%s: %s, reads %d\n", c.name, s.text.c_str(), GetDosAttributes(p));
      ++failures;
    }
  }
  return failures;
}

TEST(DosAttributes, ReadOnlyWithStoredBitsAsOrdinaryUser) {
  test::TempDir dir;
  {
    const std::string probe = dir.Path("probe");
    std::ofstream(probe) << "x";
    if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0)
      GTEST_SKIP() << "no extended attributes here";
  }
  if (::geteuid() != 0) {
    EXPECT_EQ(RunCases(dir.Root()), 0);
    return;
  }
  // Root may write any file; the cases run in a child as an unprivileged user.
  ASSERT_EQ(::chmod(dir.Root().c_str(), 0777), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kNoAccess);
    if (::access(dir.Root().c_str(), W_OK | X_OK) != 0) ::_exit(kNoAccess);
    ::_exit(RunCases(dir.Root()));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoAccess) GTEST_SKIP() << "the temp folder is closed to other users";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kv
