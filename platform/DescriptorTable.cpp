#include "platform/DescriptorTable.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace kv {

void ReserveDescriptorTable(int most) {
  rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t cap = static_cast<rlim_t>(std::max(most, 1));
  const int highest = static_cast<int>(std::min(limit.rlim_cur, cap)) - 1;
  if (highest < 64) return;  // the table's first size covers it
  const int any = ::open("/", O_PATH | O_CLOEXEC);
  if (any < 0) return;
  // A descriptor at the top makes the kernel size the table for it; the table stays
  // that large when it is closed.
  const int top = ::fcntl(any, F_DUPFD_CLOEXEC, highest);
  if (top >= 0) ::close(top);
  ::close(any);
}

}  // namespace kv
