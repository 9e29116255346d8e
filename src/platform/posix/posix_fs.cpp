// The real file system: each call is one system call, errno becomes the
// negative return value right there.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/fs.h"
#include "platform/posix/dir_scan.h"

namespace kx {

namespace {

// Call it directly after the failed system call: another library call in between could overwrite
// errno.
int fail() {
  return -errno;
}

// The interface's entry kinds and mode bits are the values Linux uses, so
// that they pass through unchanged.
static_assert(AT_CWD == AT_FDCWD);
static_assert(ENTRY_UNKNOWN == DT_UNKNOWN && ENTRY_DIRECTORY == DT_DIR && ENTRY_REGULAR == DT_REG &&
              ENTRY_SYMLINK == DT_LNK);
static_assert(MODE_TYPE_MASK == S_IFMT && MODE_DIRECTORY == S_IFDIR && MODE_REGULAR == S_IFREG &&
              MODE_SYMLINK == S_IFLNK && MODE_FIFO == S_IFIFO && MODE_CHAR_DEVICE == S_IFCHR &&
              MODE_BLOCK_DEVICE == S_IFBLK && MODE_SOCKET == S_IFSOCK);
static_assert(MODE_OWNER_READ == S_IRUSR && MODE_OWNER_WRITE == S_IWUSR && MODE_OWNER_EXECUTE == S_IXUSR);

// The open flags differ between architectures: translated one by one.
int systemOpenFlags(int flags) {
  // Indexed by the access bits of the interface, so the order of the entries matters; the value 3
  // opens for reading and writing too.
  static const int access[] = {O_RDONLY, O_WRONLY, O_RDWR, O_RDWR};
  // Close-on-exec is set on each open, so that a spawned command does not inherit the descriptor.
  int out = access[flags & OPEN_ACCESS_MASK] | O_CLOEXEC;
  if (flags & OPEN_CREATE) out |= O_CREAT;
  if (flags & OPEN_EXCLUSIVE) out |= O_EXCL;
  if (flags & OPEN_TRUNCATE) out |= O_TRUNC;
  if (flags & OPEN_APPEND) out |= O_APPEND;
  if (flags & OPEN_DIRECTORY) out |= O_DIRECTORY;
  if (flags & OPEN_NO_FOLLOW) out |= O_NOFOLLOW;
  // With O_NONBLOCK, opening a FIFO for reading does not wait for a writer; O_NOCTTY keeps a
  // terminal device from becoming our controlling terminal.
  if (flags & OPEN_NO_WAIT) out |= O_NONBLOCK | O_NOCTTY;
  if (flags & OPEN_NON_BLOCKING) out |= O_NONBLOCK;
  return out;
}

#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x00001000U
#endif

// The mount of an open descriptor as /proc/self/fdinfo tells it (for
// kernels whose statx does not report it); 0 when unknown.
uint64_t mountIdFromFdinfo(int fd) {
  // The fixed part of the name takes 18 characters, so 64 bytes hold any int with its sign and the
  // final NUL.
  char name[64];
  std::snprintf(name, sizeof name, "/proc/self/fdinfo/%d", fd);
  std::ifstream in(name);
  std::string line;
  // If the file could not be opened, getline fails at once and the result is 0.
  while (std::getline(in, line)) {
    unsigned long long id = 0;
    // The blank in the format matches any white space, including the tab that the kernel writes
    // after the colon.
    if (std::sscanf(line.c_str(), "mnt_id: %llu", &id) == 1) return id;
  }
  return 0;
}

void fillStatx(const struct statx& s, FileStat& st) {
  st.size = s.stx_size;
  st.mtimeSec = s.stx_mtime.tv_sec;
  st.mtimeNsec = s.stx_mtime.tv_nsec;
  st.mode = s.stx_mode;
  // statx delivers the device in two halves; makedev joins them into the same form as st_dev.
  st.device = makedev(s.stx_dev_major, s.stx_dev_minor);
  st.inode = s.stx_ino;
  st.links = s.stx_nlink;
  st.uid = s.stx_uid;
  st.gid = s.stx_gid;
  // A kernel that does not know the requested bit leaves it out of stx_mask. The 0 stored then
  // makes statWithMount try fdinfo.
  st.mountId = (s.stx_mask & STATX_MNT_ID) ? s.stx_mnt_id : 0;
}

// One statx with the mount identity. Where the kernel leaves it out, an
// open descriptor's fdinfo names it; a path then stays without (the
// walkers compare mounts on the descriptors they open).
int statWithMount(int dirFd, const char* path, int flags, FileStat& st) {
  struct statx s {};
  if (::statx(dirFd, path, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID, &s) != 0)
    return -errno;
  fillStatx(s, st);
  // With AT_EMPTY_PATH, dirFd is the examined object itself. With a path it is merely the starting
  // directory, whose mount may differ from that of the object.
  if (st.mountId == 0 && (flags & AT_EMPTY_PATH)) st.mountId = mountIdFromFdinfo(dirFd);
  return 0;
}

// Maps a few magic numbers to type names where /proc/self/mountinfo is not
// readable.
const char* nameOfMagic(long magic) {
  // Where long has 32 bits, a number such as 0x9123683E arrives negative; the unsigned cast lets
  // it match its case.
  switch (static_cast<unsigned long>(magic)) {
    case 0xEF53:
      return "ext4";
    case 0x01021994:
      return "tmpfs";
    case 0x4d44:
      return "vfat";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case 0x6969:
      return "nfs";
    case 0x794c7630:
      return "overlay";
    case 0x2011BAB0:
      return "exfat";
    case 0x5346544e:
      return "ntfs";
    default:
      return nullptr;
  }
}

// The NUL-terminated names of an attribute listing of length bytes.
void splitNames(const std::string& buf, size_t length, std::vector<std::string>& names) {
  // "user.a" and "user.b" arrive as 14 bytes with NULs at 6 and 13: the first NUL cuts out bytes
  // 0-5 and moves start to 7, the second cuts out bytes 7-12. The length is passed separately
  // because the buffer may be larger than what the kernel filled in.
  names.clear();
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (buf[i] != 0) continue;
    names.push_back(buf.substr(start, i - start));
    start = i + 1;
  }
}

// Holds no state of its own, so one instance serves the whole program. Relative paths start at
// dirFd, or at the current directory for AT_CWD. A negative result is an errno value; zero or more
// is success.
class PosixFileSystem : public FileSystem {
 public:
  int openAt(int dirFd, const std::string& path, int flags, uint32_t mode) override {
    int fd = ::openat(dirFd, path.c_str(), systemOpenFlags(flags), static_cast<mode_t>(mode));
    return fd >= 0 ? fd : fail();
  }
  // Not repeated on EINTR: Linux has released the descriptor by then, and a second close could hit
  // the same number newly given to another thread.
  int close(int fd) override { return ::close(fd) == 0 ? 0 : fail(); }
  int64_t read(int fd, void* buf, size_t len) override {
    for (;;) {
      ssize_t n = ::read(fd, buf, len);
      if (n >= 0) return n;
      if (errno != EINTR) return fail();
    }
  }
  // The null offsets make both descriptors advance their own file positions. One call may copy
  // less than len, so the caller has to repeat it until 0, the end of the input.
  int64_t copyFileRange(int inFd, int outFd, size_t len) override {
    for (;;) {
      ssize_t n = ::copy_file_range(inFd, nullptr, outFd, nullptr, len, 0);
      if (n >= 0) return n;
      if (errno != EINTR) return fail();
    }
  }
  int64_t write(int fd, const void* buf, size_t len) override {
    // Writes everything or fails: a short write of a full disk becomes
    // ENOSPC instead of a silently truncated copy.
    const char* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < len) {
      // If 6 of 10 bytes are taken, the next round offers the last 4 from p + 6. An error in that
      // round returns just the errno, although the first 6 bytes are in the file.
      ssize_t n = ::write(fd, p + done, len - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail();
      }
      if (n == 0) return -ENOSPC;
      done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
  }
  int64_t seek(int fd, int64_t offset, int whence) override {
    off_t r = ::lseek(fd, offset, whence);
    return r >= 0 ? r : fail();
  }
  int truncate(int fd, uint64_t size) override {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : fail();
  }
  int sync(int fd) override { return ::fsync(fd) == 0 ? 0 : fail(); }

  int statAt(int dirFd, const std::string& path, FileStat& st, bool follow) override {
    return statWithMount(dirFd, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, st);
  }
  // The empty path together with AT_EMPTY_PATH makes statx describe the descriptor itself, and
  // opens the way to the fdinfo fallback.
  int fstat(int fd, FileStat& st) override { return statWithMount(fd, "", AT_EMPTY_PATH, st); }

  // The duplicate shares its read position with dirFd. Hence the rewind: without it, a directory
  // read before through the same descriptor would appear empty.
  int readDir(int dirFd, std::vector<DirEntry>& entries) override {
    // fdopendir takes over its descriptor, so read through a duplicate.
    int dup = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return fail();
    DIR* dir = ::fdopendir(dup);
    if (!dir) {
      // Saved first, because close may change errno.
      int err = errno;
      ::close(dup);
      return -err;
    }
    ::rewinddir(dir);
    entries.clear();
    // readdir returns null both at the end and on an error; errno alone tells them apart, so it
    // must be 0 before the call.
    errno = 0;
    while (struct dirent* d = ::readdir(dir)) {
      // Skips "." and ".." but keeps names such as ".config" or "..a".
      if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0))) continue;
      // Some file systems do not fill in d_type; such entries arrive as ENTRY_UNKNOWN and need a
      // stat to learn their kind.
      entries.push_back(DirEntry{d->d_name, d->d_type});
      errno = 0;
    }
    // Taken before closedir can change it. After an error, entries holds what was read up to then.
    int err = errno;
    ::closedir(dir);
    return err ? -err : 0;
  }

  int scanDir(int dirFd, DirScan& out, const ScanOptions& options) override {
    return posixScanDirectory(dirFd, out, options);
  }

  int mkdirAt(int dirFd, const std::string& path, uint32_t mode) override {
    return ::mkdirat(dirFd, path.c_str(), mode) == 0 ? 0 : fail();
  }
  // The dir flag must match the object: with it just an empty directory is removed, without it a
  // directory is refused. A symbolic link is removed itself, not its target.
  int unlinkAt(int dirFd, const std::string& path, bool dir) override {
    return ::unlinkat(dirFd, path.c_str(), dir ? AT_REMOVEDIR : 0) == 0 ? 0 : fail();
  }
  int renameAt(int oldDirFd, const std::string& oldPath, int newDirFd, const std::string& newPath) override {
    if (::renameat2(oldDirFd, oldPath.c_str(), newDirFd, newPath.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two can mean that the flag is not supported; other errors, among them EEXIST for a
    // taken name, are final.
    if (errno != EINVAL && errno != ENOSYS) return fail();
    // The file system has no RENAME_NOREPLACE: a hard link fails on an
    // existing target, then the old name goes. Directories cannot be
    // linked; for them check first (a small race, but never a silent
    // replacement of a file).
    struct stat s {};
    // The link itself is examined, so a symbolic link to a directory takes the hard link route
    // below.
    if (::fstatat(oldDirFd, oldPath.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) return fail();
    if (S_ISDIR(s.st_mode)) {
      struct stat t {};
      if (::fstatat(newDirFd, newPath.c_str(), &t, AT_SYMLINK_NOFOLLOW) == 0) return -EEXIST;
      return ::renameat(oldDirFd, oldPath.c_str(), newDirFd, newPath.c_str()) == 0 ? 0 : fail();
    }
    if (::linkat(oldDirFd, oldPath.c_str(), newDirFd, newPath.c_str(), 0) != 0) return fail();
    // The new name exists before the old one goes, so the file has a name throughout. If this step
    // fails, both names remain and the error is returned.
    return ::unlinkat(oldDirFd, oldPath.c_str(), 0) == 0 ? 0 : fail();
  }
  // Unlike renameAt, this replaces an existing target, in one atomic step.
  int replaceAt(int oldDirFd, const std::string& oldPath, int newDirFd, const std::string& newPath) override {
    return ::renameat(oldDirFd, oldPath.c_str(), newDirFd, newPath.c_str()) == 0 ? 0 : fail();
  }
  int chmodAt(int dirFd, const std::string& path, uint32_t mode) override {
    // Flag 0 follows symbolic links, so the mode of the target is changed.
    return ::fchmodat(dirFd, path.c_str(), mode, 0) == 0 ? 0 : fail();
  }
  int changeOwner(int fd, uint32_t uid, uint32_t gid) override {
    // An id of all one bits (-1) leaves that id as it is. A change of owner can clear the
    // set-user-ID and set-group-ID bits, so a caller that restores both sets the mode afterwards.
    return ::fchown(fd, uid, gid) == 0 ? 0 : fail();
  }
  int setTimesAt(int dirFd, const std::string& path, int64_t atimeSec, int64_t mtimeSec) override {
    struct timespec times[2] = {{atimeSec, 0}, {mtimeSec, 0}};
    // The times are set on a symbolic link itself, not on its target.
    return ::utimensat(dirFd, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
  }
  int setTimes(int fd, int64_t atimeSec, int64_t mtimeSec) override {
    struct timespec times[2] = {{atimeSec, 0}, {mtimeSec, 0}};
    return ::futimens(fd, times) == 0 ? 0 : fail();
  }
  int setModificationTimeAt(int dirFd, const std::string& path, int64_t mtimeSec) override {
    // UTIME_OMIT leaves the access time untouched; the seconds beside it are ignored.
    struct timespec times[2] = {{0, UTIME_OMIT}, {mtimeSec, 0}};
    return ::utimensat(dirFd, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
  }
  int readLinkAt(int dirFd, const std::string& path, std::string& target) override {
    std::string buf(4096, '\0');
    for (;;) {
      ssize_t n = ::readlinkat(dirFd, path.c_str(), buf.data(), buf.size());
      if (n < 0) return fail();
      // readlinkat cuts a long target without an error, so a full buffer may hold just a part. A
      // target of exactly 4096 bytes fills the first buffer and is read again with 8192.
      if (static_cast<size_t>(n) < buf.size()) {
        buf.resize(static_cast<size_t>(n));
        target = buf;
        return 0;
      }
      buf.resize(buf.size() * 2);
    }
  }
  int symlinkAt(const std::string& target, int dirFd, const std::string& path) override {
    return ::symlinkat(target.c_str(), dirFd, path.c_str()) == 0 ? 0 : fail();
  }

  int64_t getXattr(const std::string& path, const std::string& name, std::vector<uint8_t>& value) override {
    // The first call with size 0 asks for the length alone. If the value grows before the second
    // call, that one fails with ERANGE; if it shrinks, the last resize cuts the vector to the real
    // length.
    ssize_t n = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (n < 0) return fail();
    value.resize(static_cast<size_t>(n));
    n = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (n < 0) return fail();
    value.resize(static_cast<size_t>(n));
    return n;
  }
  int setXattr(const std::string& path, const std::string& name, const std::vector<uint8_t>& value) override {
    // Flag 0 creates the attribute or replaces its value. As in the other path variants here, a
    // symbolic link is not followed.
    return ::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : fail();
  }
  int listXattr(const std::string& path, std::vector<std::string>& names) override {
    ssize_t n = ::llistxattr(path.c_str(), nullptr, 0);
    if (n < 0) return fail();
    names.clear();
    if (n == 0) return 0;  // most files have none: one call is enough
    std::string buf(static_cast<size_t>(n), '\0');
    n = ::llistxattr(path.c_str(), buf.data(), buf.size());
    if (n < 0) return fail();
    // The second call may return fewer bytes than the first announced, so its own result is the
    // length to split.
    splitNames(buf, static_cast<size_t>(n), names);
    return 0;
  }
  // Same two steps as listXattr, but on an open descriptor, so a rename in between cannot switch
  // to another file.
  int listXattrFd(int fd, std::vector<std::string>& names) override {
    ssize_t n = ::flistxattr(fd, nullptr, 0);
    if (n < 0) return fail();
    names.clear();
    if (n == 0) return 0;  // most files have none: one call is enough
    std::string buf(static_cast<size_t>(n), '\0');
    n = ::flistxattr(fd, buf.data(), buf.size());
    if (n < 0) return fail();
    splitNames(buf, static_cast<size_t>(n), names);
    return 0;
  }
  int64_t getXattrFd(int fd, const std::string& name, std::vector<uint8_t>& value) override {
    ssize_t n = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (n < 0) return fail();
    value.resize(static_cast<size_t>(n));
    n = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (n < 0) return fail();
    value.resize(static_cast<size_t>(n));
    return n;
  }
  int removeXattr(const std::string& path, const std::string& name) override {
    return ::lremovexattr(path.c_str(), name.c_str()) == 0 ? 0 : fail();
  }

  int statVfs(const std::string& path, VfsInfo& info) override {
    struct statvfs s {};
    if (::statvfs(path.c_str(), &s) != 0) return fail();
    // The block counts are in units of f_frsize. With f_frsize 4096 and f_bsize 1048576, 1000
    // blocks are 4096000 bytes; f_bsize would give 256 times as much.
    info.blockSize = s.f_frsize ? s.f_frsize : s.f_bsize;
    info.totalBlocks = s.f_blocks;
    // Blocks available to ordinary users, without those the file system reserves for root.
    info.freeBlocks = s.f_bavail;
    info.fsId = s.f_fsid;
    return 0;
  }

  int fsTypeName(const std::string& path, std::string& type) override {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return fail();
    // /proc/self/mountinfo names the type of the mount with this device.
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    std::string found;
    unsigned wantMajor = major(s.st_dev), wantMinor = minor(s.st_dev);
    while (std::getline(in, line)) {
      unsigned id, parent, maj, mnr;
      // "29 1 8:2 / / rw shared:1 - ext4 /dev/sda2 rw" gives device 8:2; the word after " - " is
      // the type, ext4. The number of fields before the dash varies, so it is searched for and not
      // counted.
      if (std::sscanf(line.c_str(), "%u %u %u:%u", &id, &parent, &maj, &mnr) != 4) continue;
      if (maj != wantMajor || mnr != wantMinor) continue;
      size_t dash = line.find(" - ");
      if (dash == std::string::npos) continue;
      size_t start = dash + 3;
      size_t end = line.find(' ', start);
      // A later line with the same device overwrites the earlier find.
      found = line.substr(start, end - start);
    }
    if (!found.empty()) {
      type = found;
      return 0;
    }
    // Reached when no line has this device, for example on a btrfs subvolume, whose stat device
    // differs from the one in mountinfo.
    struct statfs f {};
    if (::statfs(path.c_str(), &f) != 0) return fail();
    const char* name = nameOfMagic(static_cast<long>(f.f_type));
    // An unlisted magic number is still a success, with the type "unknown".
    type = name ? name : "unknown";
    return 0;
  }
};

}  // namespace

// Descriptor 7 and "a.txt" give "/proc/self/fd/7/a.txt", which lets calls that take just a path
// work relative to an open directory. The path holds in this process, while the descriptor stays
// open.
std::string descriptorPath(int dirFd, const std::string& name) {
  std::string path = "/proc/self/fd/" + std::to_string(dirFd);
  if (!name.empty()) path.append(1, '/').append(name);
  return path;
}

FileSystem& posixFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace kx
