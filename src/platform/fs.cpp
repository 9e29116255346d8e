// The file system in use and the whole-file helpers.
#include "platform/fs.h"

#include <cerrno>
#include <cstdlib>

#include "platform/process_info.h"

namespace kx {

bool FileStat::isDirectory() const {
  return modeIsDirectory(mode);
}
bool FileStat::isRegular() const {
  return modeIsRegular(mode);
}
bool FileStat::isSymlink() const {
  return modeIsSymlink(mode);
}
bool FileStat::isSpecial() const {
  return modeIsSpecial(mode);
}

int FileSystem::setModificationTimeAt(int dirFd, const std::string& path, int64_t mtimeSec) {
  return setTimesAt(dirFd, path, mtimeSec, mtimeSec);
}

namespace {
FileSystem* g_fs = nullptr;
}

FileSystem& fileSystem() {
  return g_fs ? *g_fs : posixFileSystem();
}
void setFileSystem(FileSystem* fs) {
  g_fs = fs;
}

int64_t FileSystem::copyFileRange(int, int, size_t) {
  return -ENOSYS;
}

int FileSystem::setTimes(int, int64_t, int64_t) {
  return -ENOSYS;
}

int FileSystem::changeOwner(int, uint32_t, uint32_t) {
  return -ENOSYS;
}

int FileSystem::listXattrFd(int, std::vector<std::string>&) {
  return -ENOSYS;
}

int64_t FileSystem::getXattrFd(int, const std::string&, std::vector<uint8_t>&) {
  return -ENOSYS;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) (void)fileSystem().close(fd_);  // at scope end nobody could act on a failure
  fd_ = fd;
}

// --- whole files ---

size_t readFully(int fd, void* buf, size_t length) {
  auto* out = static_cast<uint8_t*>(buf);
  size_t done = 0;
  while (done < length) {
    int64_t n = fileSystem().read(fd, out + done, length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool writeAll(int fd, const void* buf, size_t length) {
  const auto* in = static_cast<const uint8_t*>(buf);
  while (length > 0) {
    int64_t n = fileSystem().write(fd, in, length);
    if (n <= 0) return false;
    in += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

int readWholeFile(const std::string& path, std::string& contents) {
  FileSystem& fs = fileSystem();
  int fd = fs.openAt(AT_CWD, path, OPEN_READ);
  if (fd < 0) return fd;
  UniqueFd guard(fd);
  contents.clear();
  char buf[65536];
  for (;;) {
    int64_t n = fs.read(fd, buf, sizeof buf);
    if (n < 0) return static_cast<int>(n);
    if (n == 0) break;
    contents.append(buf, static_cast<size_t>(n));
  }
  return 0;
}

namespace {

constexpr int kMaxLinkHops = 40;

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a path stands for: symbolic links followed to their end (a
// relative link counts from its own directory). Empty when the links go
// round in a circle.
std::string resolveLinks(const std::string& path) {
  FileSystem& fs = fileSystem();
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    FileStat st;
    if (fs.statAt(AT_CWD, current, st, false) != 0 || !st.isSymlink()) return current;
    std::string target;
    if (fs.readLinkAt(AT_CWD, current, target) != 0) return current;
    current = !target.empty() && target[0] == '/' ? target : directoryOf(current) + "/" + target;
  }
  return std::string();
}

// The permissions a new file gets: 0644 within the process's umask (read
// from /proc, since asking umask(2) would change it).
uint32_t newFileMode() {
  std::string status;
  uint32_t mask = 022;
  if (readWholeFile("/proc/self/status", status) == 0) {
    size_t at = status.find("Umask:");
    if (at != std::string::npos)
      mask = static_cast<uint32_t>(std::strtoul(status.c_str() + at + 6, nullptr, 8));
  }
  return 0644 & ~mask;
}

// Creates a fresh temporary file beside target that nobody else can have
// opened or put there as a link; its name goes to tmp.
int createTemporary(const std::string& target, std::string& tmp) {
  FileSystem& fs = fileSystem();
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = target + ".tmp" + std::to_string(processId());
    if (attempt > 0) tmp += "." + std::to_string(attempt);
    int fd = fs.openAt(AT_CWD, tmp, OPEN_WRITE | OPEN_CREATE | OPEN_EXCLUSIVE | OPEN_NO_FOLLOW, 0600);
    if (fd != -EEXIST) return fd;
  }
  return -EEXIST;
}

}  // namespace

int writeFileAtomically(const std::string& path, const std::string& contents) {
  AtomicWriteStep failed = AtomicWriteStep::None;
  return writeFileAtomically(path, contents, failed);
}

int writeFileAtomically(const std::string& path, const std::string& contents, AtomicWriteStep& failed) {
  FileSystem& fs = fileSystem();
  failed = AtomicWriteStep::Create;
  // Through a link the file it points at is written, and the link stays.
  std::string target = resolveLinks(path);
  if (target.empty()) return -ELOOP;
  FileStat old;
  uint32_t mode = fs.statAt(AT_CWD, target, old, false) == 0 && old.isRegular()
                      ? (old.mode & MODE_PERMISSIONS)
                      : newFileMode();
  std::string tmp;
  int fd = createTemporary(target, tmp);
  if (fd < 0) return fd;
  failed = AtomicWriteStep::Write;
  int rc = 0;
  {
    UniqueFd guard(fd);
    int64_t n = fs.write(fd, contents.data(), contents.size());
    if (n < 0) rc = static_cast<int>(n);
    // A short count without an error is a full disk all the same.
    if (n >= 0 && static_cast<size_t>(n) < contents.size()) rc = -EIO;
    if (rc == 0) rc = fs.sync(fd);
    int closeRc = fs.close(guard.release());
    if (rc == 0) rc = closeRc;
  }
  // The temporary file stays private until it has the file's own mode.
  if (rc == 0) rc = fs.chmodAt(AT_CWD, tmp, mode);
  if (rc == 0) {
    failed = AtomicWriteStep::Replace;
    rc = fs.replaceAt(AT_CWD, tmp, AT_CWD, target);
  }
  if (rc != 0) {
    (void)fs.unlinkAt(AT_CWD, tmp, false);  // the write's error is the one to report
    return rc;
  }
  failed = AtomicWriteStep::None;
  return 0;
}

}  // namespace kx
