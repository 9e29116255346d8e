#include "platform/fs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kx {

bool FileStat::isDirectory() const {
  return S_ISDIR(mode);
}
bool FileStat::isRegular() const {
  return S_ISREG(mode);
}
bool FileStat::isSymlink() const {
  return S_ISLNK(mode);
}
bool FileStat::isSpecial() const {
  return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode);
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

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) fileSystem().close(fd_);
  fd_ = fd;
}

// --- fault injection ---

void FaultInjectingFileSystem::failCall(FsOp op, int nth, int err, bool repeat) {
  rules_.push_back(Rule{op, nth, err, repeat});
}

void FaultInjectingFileSystem::clear() {
  rules_.clear();
  for (int& c : counts_) c = 0;
  totalCalls_ = 0;
  failures_ = 0;
}

int FaultInjectingFileSystem::callCount(FsOp op) const {
  return op == FsOp::Other ? totalCalls_ : counts_[static_cast<int>(op)];
}

int FaultInjectingFileSystem::check(FsOp op) {
  int n = ++counts_[static_cast<int>(op)];
  int total = ++totalCalls_;
  for (const Rule& r : rules_) {
    int count = r.op == FsOp::Other ? total : (r.op == op ? n : 0);
    if (count == 0) continue;
    if (count == r.nth || (r.repeat && count > r.nth)) {
      ++failures_;
      return -r.err;
    }
  }
  return 0;
}

int FaultInjectingFileSystem::openAt(int dirFd, const std::string& path, int flags, mode_t mode) {
  if (int e = check(FsOp::Open)) return e;
  return inner_.openAt(dirFd, path, flags, mode);
}
int FaultInjectingFileSystem::close(int fd) {
  // The descriptor is closed even when the call "fails", as close(2) does.
  int e = check(FsOp::Close);
  int rc = inner_.close(fd);
  return e ? e : rc;
}
int64_t FaultInjectingFileSystem::read(int fd, void* buf, size_t len) {
  if (int e = check(FsOp::Read)) return e;
  return inner_.read(fd, buf, len);
}
int64_t FaultInjectingFileSystem::write(int fd, const void* buf, size_t len) {
  if (int e = check(FsOp::Write)) return e;
  return inner_.write(fd, buf, len);
}
int64_t FaultInjectingFileSystem::seek(int fd, int64_t offset, int whence) {
  if (int e = check(FsOp::Other)) return e;
  return inner_.seek(fd, offset, whence);
}
int FaultInjectingFileSystem::truncate(int fd, uint64_t size) {
  if (int e = check(FsOp::Truncate)) return e;
  return inner_.truncate(fd, size);
}
int FaultInjectingFileSystem::sync(int fd) {
  if (int e = check(FsOp::Sync)) return e;
  return inner_.sync(fd);
}
int FaultInjectingFileSystem::statAt(int dirFd, const std::string& path, FileStat& st, bool follow) {
  if (int e = check(FsOp::Stat)) return e;
  return inner_.statAt(dirFd, path, st, follow);
}
int FaultInjectingFileSystem::fstat(int fd, FileStat& st) {
  if (int e = check(FsOp::Stat)) return e;
  return inner_.fstat(fd, st);
}
int FaultInjectingFileSystem::readDir(int dirFd, std::vector<DirEntry>& entries) {
  if (int e = check(FsOp::ReadDir)) return e;
  return inner_.readDir(dirFd, entries);
}
int FaultInjectingFileSystem::mkdirAt(int dirFd, const std::string& path, mode_t mode) {
  if (int e = check(FsOp::Mkdir)) return e;
  return inner_.mkdirAt(dirFd, path, mode);
}
int FaultInjectingFileSystem::unlinkAt(int dirFd, const std::string& path, bool dir) {
  if (int e = check(dir ? FsOp::Rmdir : FsOp::Unlink)) return e;
  return inner_.unlinkAt(dirFd, path, dir);
}
int FaultInjectingFileSystem::renameAt(int oldDirFd, const std::string& oldPath, int newDirFd,
                                       const std::string& newPath) {
  if (int e = check(FsOp::Rename)) return e;
  return inner_.renameAt(oldDirFd, oldPath, newDirFd, newPath);
}
int FaultInjectingFileSystem::replaceAt(int oldDirFd, const std::string& oldPath, int newDirFd,
                                        const std::string& newPath) {
  if (int e = check(FsOp::Rename)) return e;
  return inner_.replaceAt(oldDirFd, oldPath, newDirFd, newPath);
}
int FaultInjectingFileSystem::chmodAt(int dirFd, const std::string& path, mode_t mode) {
  if (int e = check(FsOp::Chmod)) return e;
  return inner_.chmodAt(dirFd, path, mode);
}
int FaultInjectingFileSystem::setTimesAt(int dirFd, const std::string& path, int64_t atimeSec,
                                         int64_t mtimeSec) {
  if (int e = check(FsOp::SetTimes)) return e;
  return inner_.setTimesAt(dirFd, path, atimeSec, mtimeSec);
}
int FaultInjectingFileSystem::readLinkAt(int dirFd, const std::string& path, std::string& target) {
  if (int e = check(FsOp::ReadLink)) return e;
  return inner_.readLinkAt(dirFd, path, target);
}
int FaultInjectingFileSystem::symlinkAt(const std::string& target, int dirFd, const std::string& path) {
  if (int e = check(FsOp::Symlink)) return e;
  return inner_.symlinkAt(target, dirFd, path);
}
int64_t FaultInjectingFileSystem::getXattr(const std::string& path, const std::string& name,
                                           std::vector<uint8_t>& value) {
  if (int e = check(FsOp::GetXattr)) return e;
  return inner_.getXattr(path, name, value);
}
int FaultInjectingFileSystem::setXattr(const std::string& path, const std::string& name,
                                       const std::vector<uint8_t>& value) {
  if (int e = check(FsOp::SetXattr)) return e;
  return inner_.setXattr(path, name, value);
}
int FaultInjectingFileSystem::listXattr(const std::string& path, std::vector<std::string>& names) {
  if (int e = check(FsOp::ListXattr)) return e;
  return inner_.listXattr(path, names);
}
int FaultInjectingFileSystem::removeXattr(const std::string& path, const std::string& name) {
  if (int e = check(FsOp::RemoveXattr)) return e;
  return inner_.removeXattr(path, name);
}
int FaultInjectingFileSystem::statVfs(const std::string& path, VfsInfo& info) {
  if (int e = check(FsOp::StatVfs)) return e;
  return inner_.statVfs(path, info);
}
int FaultInjectingFileSystem::fsTypeName(const std::string& path, std::string& type) {
  if (int e = check(FsOp::Other)) return e;
  return inner_.fsTypeName(path, type);
}

// --- whole files ---

int readWholeFile(const std::string& path, std::string& contents) {
  FileSystem& fs = fileSystem();
  int fd = fs.openAt(AT_CWD, path, O_RDONLY);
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
mode_t newFileMode() {
  std::string status;
  mode_t mask = 022;
  if (readWholeFile("/proc/self/status", status) == 0) {
    size_t at = status.find("Umask:");
    if (at != std::string::npos)
      mask = static_cast<mode_t>(std::strtoul(status.c_str() + at + 6, nullptr, 8));
  }
  return static_cast<mode_t>(0644 & ~mask);
}

// Creates a fresh temporary file beside target that nobody else can have
// opened or put there as a link; its name goes to tmp.
int createTemporary(const std::string& target, std::string& tmp) {
  FileSystem& fs = fileSystem();
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = target + ".tmp" + std::to_string(::getpid());
    if (attempt > 0) tmp += "." + std::to_string(attempt);
    int fd = fs.openAt(AT_CWD, tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd != -EEXIST) return fd;
  }
  return -EEXIST;
}

}  // namespace

int writeFileAtomically(const std::string& path, const std::string& contents) {
  FileSystem& fs = fileSystem();
  // Through a link the file it points at is written, and the link stays.
  std::string target = resolveLinks(path);
  if (target.empty()) return -ELOOP;
  FileStat old;
  mode_t mode = fs.statAt(AT_CWD, target, old, false) == 0 && old.isRegular()
                    ? static_cast<mode_t>(old.mode & 07777)
                    : newFileMode();
  std::string tmp;
  int fd = createTemporary(target, tmp);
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
  // The temporary file stays private until it has the file's own mode.
  if (rc == 0) rc = fs.chmodAt(AT_CWD, tmp, mode);
  if (rc == 0) rc = fs.replaceAt(AT_CWD, tmp, AT_CWD, target);
  if (rc != 0) fs.unlinkAt(AT_CWD, tmp, false);
  return rc;
}

}  // namespace kx
