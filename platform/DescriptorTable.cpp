#include "platform/DescriptorTable.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>

#include "platform/UniqueFd.h"

namespace kv {

void ReserveDescriptorTable(int most) {
  rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t cap = static_cast<rlim_t>(std::max(most, 1));
  const int highest = static_cast<int>(std::min(limit.rlim_cur, cap)) - 1;
  if (highest < 64) return;  // the table's first size covers it
  const UniqueFd any(::open("/", O_PATH | O_CLOEXEC));
  if (!any) return;
  // A descriptor at the top, closed again at once, makes the kernel size the table for
  // it; the table stays that large.
  const UniqueFd top(::fcntl(any.Get(), F_DUPFD_CLOEXEC, highest));
}

}  // namespace kv
