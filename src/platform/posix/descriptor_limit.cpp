// Raising the soft limit of open descriptors (setrlimit).
#include <sys/resource.h>

#include <cerrno>

#include "platform/system.h"

namespace kx {

long raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -errno;
  if (limit.rlim_cur == limit.rlim_max) return static_cast<long>(limit.rlim_cur);
  rlimit raised = limit;
  raised.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &raised) != 0) return -errno;
  return static_cast<long>(raised.rlim_cur);
}

}  // namespace kx
