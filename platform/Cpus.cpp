#include "platform/Cpus.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace kv {

int UsableCpus() {
  // A mask large enough for any processor number the kernel may hand out.
  constexpr int kMaxCpus = 4096;
  cpu_set_t* set = CPU_ALLOC(kMaxCpus);
  int n = 0;
  if (set) {
    const std::size_t size = CPU_ALLOC_SIZE(kMaxCpus);
    CPU_ZERO_S(size, set);
    if (::sched_getaffinity(0, size, set) == 0) n = CPU_COUNT_S(size, set);
    CPU_FREE(set);
  }
  if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, n);
}

}  // namespace kv
