// Process facts read from the running Linux system.
#include "platform/process_info.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kx {

std::string executablePath() {
  char buf[PATH_MAX];
  // readlink writes no final NUL; one byte is kept free for it.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = 0;
  return buf;
}

bool kernelVersion(int& major, int& minor) {
  struct utsname u {};
  if (::uname(&u) != 0) return false;
  major = minor = 0;
  // A release of "6.8.0-45-generic" gives 6 and 8; the rest is not read.
  return std::sscanf(u.release, "%d.%d", &major, &minor) == 2;
}

const char* environmentValue(const char* name) {
  return std::getenv(name);
}

bool directoryWritable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Creating an entry in a directory takes search permission as well as write permission.
  return ::access(path.c_str(), W_OK | X_OK) == 0;
}

int processId() {
  return static_cast<int>(::getpid());
}

std::string homeDirectory() {
  // An empty HOME counts as unset; then the user database is asked, and without an entry there the
  // result is empty.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  struct passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

void lowerThreadPriority(int delta) {
  // On Linux the nice value is per thread: PRIO_PROCESS with the thread id.
  auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  // A positive delta lowers the priority: 0 plus 5 gives nice 5. The kernel limits values above 19
  // to 19.
  int now = ::getpriority(PRIO_PROCESS, tid);
  ::setpriority(PRIO_PROCESS, tid, now + delta);
}

uint64_t swapUsedBytes() {
  std::ifstream in("/proc/swaps");
  // An unreadable list counts as no swap in use.
  if (!in) return 0;
  std::stringstream ss;
  ss << in.rdbuf();
  return parseSwapsUsedBytes(ss.str());
}

}  // namespace kx
