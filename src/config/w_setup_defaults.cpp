// The shipped configuration files, copied beside the setup file on first
// start. A user's own copy is never replaced.
#include <cstdlib>

#include "config/w_setup.h"
#include "platform/fs.h"
#include "platform/process_info.h"

namespace kx {

namespace {

const char* const kShippedExtensions[] = {"pre", "dat", "ASE", "COL", "hlp"};
const char kShippedStem[] = "kx2";

bool isDirectory(const std::string& path) {
  FileStat st;
  return fileSystem().statAt(AT_CWD, path, st, true) == 0 && st.isDirectory();
}

std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the file only when it does not exist yet.
int writeNewFile(const std::string& path, const std::string& contents) {
  FileSystem& fs = fileSystem();
  int fd = fs.openAt(AT_CWD, path, OPEN_WRITE | OPEN_CREATE | OPEN_EXCLUSIVE, 0644);
  if (fd < 0) return fd;
  UniqueFd guard(fd);
  int64_t n = fs.write(fd, contents.data(), contents.size());
  if (n < 0) {
    guard.reset();
    (void)fs.unlinkAt(AT_CWD, path, false);  // the half-written copy goes; the write error counts
    return static_cast<int>(n);
  }
  return 0;
}

}  // namespace

std::string shareDirectory() {
  if (const char* env = std::getenv("KAVOREX_SHARE"); env && *env && isDirectory(env)) return env;
  std::string exe = executablePath();
  if (!exe.empty()) {
    std::string dir = parentOf(exe);
    for (const std::string& candidate : {parentOf(dir) + "/share/kavorex", dir + "/share"})
      if (isDirectory(candidate)) return candidate;
  }
  return KX_SHARE_DIR;
}

int installDefaultConfiguration(const std::string& setupPath, const std::string& shareDir) {
  int copied = 0;
  for (const char* ext : kShippedExtensions) {
    std::string source = shareDir + "/" + kShippedStem + "." + ext;
    std::string contents;
    if (readWholeFile(source, contents) != 0) continue;
    if (writeNewFile(setupSibling(setupPath, ext), contents) == 0) ++copied;
  }
  return copied;
}

}  // namespace kx
