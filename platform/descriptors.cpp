// The process's limit of open files, which a server that holds a socket for each connection may
// need above the soft limit it inherited.
#include <sys/resource.h>

#include <algorithm>
#include <limits>

#include "platform/platform.h"

namespace platform {

unsigned raise_open_files(unsigned wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    limit.rlim_cur =
        limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  constexpr rlim_t kMost = std::numeric_limits<unsigned>::max();
  return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<unsigned>::max()
                                         : static_cast<unsigned>(std::min(limit.rlim_cur, kMost));
}

}  // namespace platform
