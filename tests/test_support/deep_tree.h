// Very deep directory chains for tests (made through descriptors, since
// their paths do not fit PATH_MAX) and a lower descriptor limit for a
// scope, as a user's `ulimit -n` would set it.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

namespace kx {

// depth directories named name, each inside the one before, below top;
// with a file `leaf` in the deepest one unless leaf is empty.
inline bool makeDeepChain(const std::string& top, const std::string& name, int depth,
                          const std::string& leaf = "") {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < depth && fd >= 0; ++i) {
    if (::mkdirat(fd, name.c_str(), 0755) != 0) {
      ::close(fd);
      return false;
    }
    int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = child;
  }
  if (fd < 0) return false;
  bool ok = true;
  if (!leaf.empty()) {
    int file = ::openat(fd, leaf.c_str(), O_WRONLY | O_CREAT, 0644);
    ok = file >= 0;
    if (ok) ::close(file);
  }
  ::close(fd);
  return ok;
}

// Lowers the soft limit of open descriptors to what is open now plus
// `spare`, and puts the old limit back at scope end.
class ScopedDescriptorLimit {
 public:
  explicit ScopedDescriptorLimit(int spare) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int highest = 0;
    for (int fd = 0; fd < 4096; ++fd)
      if (::fcntl(fd, F_GETFD) != -1) highest = fd;
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(highest + 1 + spare);
    active_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~ScopedDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  ScopedDescriptorLimit(const ScopedDescriptorLimit&) = delete;
  ScopedDescriptorLimit& operator=(const ScopedDescriptorLimit&) = delete;
  bool active() const { return active_; }

 private:
  rlimit saved_{};
  bool active_ = false;
};

}  // namespace kx
