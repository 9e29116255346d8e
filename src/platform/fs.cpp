// The file system in use and the whole-file helpers.
#include "platform/fs.h"

#include <cerrno>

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

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) (void)fileSystem().close(fd_);  // at scope end nobody could act on a failure
  fd_ = fd;
}

// --- whole files ---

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

int writeFileAtomically(const std::string& path, const std::string& contents) {
  FileSystem& fs = fileSystem();
  std::string tmp = path + ".tmp" + std::to_string(processId());
  int fd = fs.openAt(AT_CWD, tmp, OPEN_WRITE | OPEN_CREATE | OPEN_TRUNCATE, 0644);
  if (fd < 0) return fd;
  int rc = 0;
  {
    UniqueFd guard(fd);
    int64_t n = fs.write(fd, contents.data(), contents.size());
    if (n < 0) rc = static_cast<int>(n);
    if (rc == 0) rc = fs.sync(fd);
    int closeRc = fs.close(guard.release());
    if (rc == 0) rc = closeRc;
  }
  if (rc == 0) rc = fs.replaceAt(AT_CWD, tmp, AT_CWD, path);
  if (rc != 0) (void)fs.unlinkAt(AT_CWD, tmp, false);  // the write's error is the one to report
  return rc;
}

}  // namespace kx
