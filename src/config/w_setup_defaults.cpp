// The shipped configuration files, copied beside the setup file on first
// start. A user's own copy is never replaced.
#include <cstdio>
#include <cstdlib>

#include "config/w_setup.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/process_info.h"

namespace kx {

namespace {

const char* const kShippedExtensions[] = {"pre", "dat", "ASE", "COL", "hlp"};
const char kShippedStem[] = "kx2";

bool isDirectory(const std::string& path) {
  FileStat st;
  return fileSystem().statAt(AT_CWD, path, st, true) == 0 && st.isDirectory();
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

std::string shareDirectoryFor(const std::string& executable, const char* variable) {
  if (variable && *variable && isDirectory(variable)) return variable;
  if (!executable.empty()) {
    // Installed: <prefix>/bin/kx2 beside <prefix>/share/kavorex, wherever
    // the prefix was moved; unpacked: a share directory beside the program.
    std::string dir = parentPath(executable);
    for (const std::string& candidate : {parentPath(dir) + "/share/kavorex", dir + "/share"})
      if (isDirectory(candidate)) return candidate;
    // Only a program of the build tree reads the source tree.
    if (executable.rfind(std::string(KX_BUILD_DIR) + "/", 0) == 0) return KX_SHARE_DIR;
  }
  return KX_INSTALL_SHARE_DIR;
}

std::string shareDirectory() {
  return shareDirectoryFor(executablePath(), std::getenv("KAVOREX_SHARE"));
}

uint64_t contentChecksum(const std::string& contents) {
  uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (unsigned char c : contents) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

namespace {

std::string checksumText(const std::string& contents) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx\n", static_cast<unsigned long long>(contentChecksum(contents)));
  return text;
}

// The help copy follows the shipped file as long as the user has not
// changed it: the checksum written beside the copy when it was made tells.
// A copy without a checksum that equals the shipped file gets one now.
bool followShippedHelp(const std::string& copyPath, const std::string& shipped) {
  std::string copy;
  if (readWholeFile(copyPath, copy) != 0) return false;
  std::string sumPath = copyPath + ".sum";
  std::string stored;
  bool haveSum = readWholeFile(sumPath, stored) == 0;
  if (copy == shipped) {
    // A checksum that cannot be written only means the copy is not followed next time.
    if (!haveSum || stored != checksumText(shipped))
      (void)writeFileAtomically(sumPath, checksumText(shipped));
    return false;
  }
  if (!haveSum || stored != checksumText(copy)) return false;  // the user's own text
  if (writeFileAtomically(copyPath, shipped) != 0) return false;
  (void)writeFileAtomically(sumPath, checksumText(shipped));
  return true;
}

}  // namespace

int installDefaultConfiguration(const std::string& setupPath, const std::string& shareDir) {
  int copied = 0;
  for (const char* ext : kShippedExtensions) {
    std::string source = shareDir + "/" + kShippedStem + "." + ext;
    std::string contents;
    if (readWholeFile(source, contents) != 0) continue;
    std::string target = setupSibling(setupPath, ext);
    bool help = std::string(ext) == "hlp";
    if (writeNewFile(target, contents) == 0) {
      ++copied;
      if (help) (void)writeFileAtomically(target + ".sum", checksumText(contents));
    } else if (help && followShippedHelp(target, contents)) {
      ++copied;
    }
  }
  return copied;
}

}  // namespace kx
