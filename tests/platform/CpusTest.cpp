#include "platform/Cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace kv {
namespace {

// The processors of the calling thread's mask, in order.
std::vector<int> MaskCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

TEST(Cpus, CountsTheProcessorsOfTheAffinityMask) {
  const std::vector<int> all = MaskCpus();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(UsableCpus(), static_cast<int>(all.size()));
  // A thread held to fewer processors (as taskset holds a program) counts those, where the
  // number of processors online would not change.
  for (const std::size_t keep : {std::size_t{1}, std::size_t{2}}) {
    if (keep > all.size()) continue;
    SCOPED_TRACE(keep);
    int seen = 0;
    std::thread held([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (std::size_t i = 0; i < keep; ++i) CPU_SET(all[i], &set);
      if (::sched_setaffinity(0, sizeof set, &set) == 0) seen = UsableCpus();
    });
    held.join();
    EXPECT_EQ(seen, static_cast<int>(keep));
  }
}

}  // namespace
}  // namespace kv
