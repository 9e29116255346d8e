// A mount inside a test's temporary directory for the lifetime of a scope:
// a tmpfs, or another directory bound in its place. Only root may mount;
// available() says whether it worked, so that a test can skip cleanly.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace kx {

class ScopedMount {
 public:
  // A fresh tmpfs at target.
  static ScopedMount tmpfs(const std::string& target) { return ScopedMount(target, "none", "tmpfs", 0); }
  // source shown again at target (the same file system, another mount).
  static ScopedMount bind(const std::string& source, const std::string& target) {
    return ScopedMount(target, source, nullptr, MS_BIND);
  }
  ~ScopedMount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  ScopedMount(ScopedMount&& other) noexcept : target_(std::move(other.target_)), mounted_(other.mounted_) {
    other.mounted_ = false;
  }
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  ScopedMount& operator=(ScopedMount&&) = delete;

  bool available() const { return mounted_; }

 private:
  ScopedMount(std::string target, const std::string& source, const char* type, unsigned long flags)
      : target_(std::move(target)) {
    mounted_ = ::geteuid() == 0 && ::mount(source.c_str(), target_.c_str(), type, flags, nullptr) == 0;
  }
  std::string target_;
  bool mounted_ = false;
};

}  // namespace kx
