// The file-system interface. All file access above the platform layer goes
// through fileSystem(), so that tests can run the real code against a
// decorator that fails a chosen call with a chosen errno.
//
// Error convention: functions return 0 (or a count) on success and
// -errno on failure. Recursive work uses the *At forms with directory
// descriptors and never follows symbolic links into other directories.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The directory descriptor that stands for the current directory in the
// *At calls.
inline constexpr int AT_CWD = -100;

// Flags of openAt: one of the three access modes, ORed with the others.
inline constexpr int OPEN_READ = 0;
inline constexpr int OPEN_WRITE = 1;
inline constexpr int OPEN_READ_WRITE = 2;
inline constexpr int OPEN_ACCESS_MASK = 3;
inline constexpr int OPEN_CREATE = 0x10;
inline constexpr int OPEN_EXCLUSIVE = 0x20;  // with OPEN_CREATE: fail when it exists
inline constexpr int OPEN_TRUNCATE = 0x40;
inline constexpr int OPEN_APPEND = 0x80;
inline constexpr int OPEN_DIRECTORY = 0x100;  // fail unless it is a directory
inline constexpr int OPEN_NO_FOLLOW = 0x200;  // fail on a symbolic link
// Never wait in the open itself (a FIFO without a writer), and never make
// a terminal the controlling one.
inline constexpr int OPEN_NO_WAIT = 0x400;
inline constexpr int OPEN_NON_BLOCKING = 0x400;  // a FIFO or device does not make the open wait

// Bits of a mode word: the type of a file and its permissions.
inline constexpr uint32_t MODE_TYPE_MASK = 0170000;
inline constexpr uint32_t MODE_DIRECTORY = 0040000;
inline constexpr uint32_t MODE_REGULAR = 0100000;
inline constexpr uint32_t MODE_SYMLINK = 0120000;
inline constexpr uint32_t MODE_FIFO = 0010000;
inline constexpr uint32_t MODE_CHAR_DEVICE = 0020000;
inline constexpr uint32_t MODE_BLOCK_DEVICE = 0060000;
inline constexpr uint32_t MODE_SOCKET = 0140000;
inline constexpr uint32_t MODE_OWNER_READ = 0400;
inline constexpr uint32_t MODE_OWNER_WRITE = 0200;
inline constexpr uint32_t MODE_OWNER_EXECUTE = 0100;
inline constexpr uint32_t MODE_OWNER_ALL = 0700;
inline constexpr uint32_t MODE_PERMISSIONS = 07777;

inline constexpr bool modeIsDirectory(uint32_t mode) {
  return (mode & MODE_TYPE_MASK) == MODE_DIRECTORY;
}
inline constexpr bool modeIsRegular(uint32_t mode) {
  return (mode & MODE_TYPE_MASK) == MODE_REGULAR;
}
inline constexpr bool modeIsSymlink(uint32_t mode) {
  return (mode & MODE_TYPE_MASK) == MODE_SYMLINK;
}
// FIFO, socket, device.
inline constexpr bool modeIsSpecial(uint32_t mode) {
  const uint32_t type = mode & MODE_TYPE_MASK;
  return type == MODE_FIFO || type == MODE_SOCKET || type == MODE_CHAR_DEVICE || type == MODE_BLOCK_DEVICE;
}

// The kind of a directory entry as the directory reports it, before any
// stat.
inline constexpr uint8_t ENTRY_UNKNOWN = 0;
inline constexpr uint8_t ENTRY_DIRECTORY = 4;
inline constexpr uint8_t ENTRY_REGULAR = 8;
inline constexpr uint8_t ENTRY_SYMLINK = 10;

struct FileStat {
  uint64_t size = 0;
  int64_t mtimeSec = 0;
  int64_t mtimeNsec = 0;
  uint32_t mode = 0;  // MODE_* type and permission bits
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t links = 0;
  uint32_t uid = 0;
  uint32_t gid = 0;
  // The mount the object lies on (0 when the system cannot tell): two bind
  // mounts of one file system share a device but not a mount.
  uint64_t mountId = 0;
  // The same object: device and inode.
  bool sameObject(const FileStat& other) const { return device == other.device && inode == other.inode; }
  // On the same mount: same device and, where both are known, same mount.
  bool sameMount(const FileStat& other) const {
    return device == other.device && (mountId == 0 || other.mountId == 0 || mountId == other.mountId);
  }
  bool isDirectory() const;
  bool isRegular() const;
  bool isSymlink() const;
  bool isSpecial() const;  // FIFO, socket, device
};

struct DirEntry {
  std::string name;
  unsigned char type = 0;  // ENTRY_* from the directory, ENTRY_UNKNOWN when not known
};

struct VfsInfo {
  uint64_t blockSize = 0;
  uint64_t totalBlocks = 0;
  uint64_t freeBlocks = 0;  // available to unprivileged users
  uint64_t fsId = 0;
};

// One entry of a whole-directory scan: where its name lies in the scan's
// name store and what a stat that follows links reports (lstat for a
// dangling link).
struct ScanEntry {
  uint64_t size = 0;
  int64_t mtimeSec = 0;
  uint32_t nameBlock = 0;
  uint32_t nameOffset = 0;
  uint32_t mode = 0;      // MODE_* bits; 0 when statError is set
  int32_t statError = 0;  // -errno of the stat, 0 when it worked
  uint16_t nameLength = 0;
  uint8_t storedAttributes = 0;  // the value of user.DOSATTRIB ("0x%x"), 0 without
  uint8_t direntType = 0;        // ENTRY_* as the directory reported it (ENTRY_SYMLINK for a link)
};

// The stored attribute bits of user.DOSATTRIB: "0x21" -> 0x21; anything
// else 0.
uint32_t parseStoredAttributes(const char* text, size_t length);

// The names of a scan, NUL-terminated, in blocks that can be given back
// one by one while the entries are used up in order.
class ScanNames {
 public:
  // Stores a name and tells the entry where it lies.
  void add(ScanEntry& e, const char* name, size_t length);
  char* at(const ScanEntry& e) const { return blocks_[e.nameBlock].get() + e.nameOffset; }
  // Frees the blocks before the one that holds e's name.
  void releaseBefore(const ScanEntry& e);
  // Hands the blocks over (the names stay where they are); the store is
  // empty afterwards.
  std::vector<std::unique_ptr<char[]>> takeBlocks();
  void clear();

 private:
  static constexpr size_t kBlockSize = 1 << 18;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = kBlockSize;  // in the last block
  size_t released_ = 0;
};

// A directory read at once: compact records and their names. A deque
// grows without copying and gives its memory back from the front, so a
// directory of a million entries costs little more than its names while
// the panel's list is built from it.
struct DirScan {
  std::deque<ScanEntry> entries;
  ScanNames names;
  std::string_view name(const ScanEntry& e) const { return std::string_view(names.at(e), e.nameLength); }
};

struct ScanOptions {
  std::string dirPath;           // the directory's path, for the attribute look-ups
  bool storedAttributes = true;  // read user.DOSATTRIB of every entry
  bool fatAttributes = false;    // FAT-like file system: the real attribute bits instead
  bool keepDotDot = true;        // ".." is listed, "." never
  int threads = 0;               // 0: chosen by the size of the directory
  // Asked now and then on the calling thread; true stops the scan, which
  // then keeps the entries before the first one not yet complete.
  std::function<bool()> stop;
};

enum class FsOp {
  Open,
  Close,
  Read,
  Write,
  Stat,
  ReadDir,
  Rename,
  Unlink,
  Mkdir,
  Rmdir,
  Chmod,
  SetTimes,
  GetXattr,
  SetXattr,
  ListXattr,
  RemoveXattr,
  StatVfs,
  Truncate,
  Sync,
  ReadLink,
  Symlink,
  Other,
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Returns a descriptor (>= 0) or -errno; flags are OPEN_*. The
  // descriptor is never inherited by started programs.
  [[nodiscard]] virtual int openAt(int dirFd, const std::string& path, int flags, uint32_t mode = 0644) = 0;
  [[nodiscard]] virtual int close(int fd) = 0;
  [[nodiscard]] virtual int64_t read(int fd, void* buf, size_t len) = 0;
  [[nodiscard]] virtual int64_t write(int fd, const void* buf, size_t len) = 0;
  [[nodiscard]] virtual int64_t seek(int fd, int64_t offset, int whence) = 0;
  [[nodiscard]] virtual int truncate(int fd, uint64_t size) = 0;
  [[nodiscard]] virtual int sync(int fd) = 0;
  // Moves up to len bytes from inFd to outFd at their current offsets
  // inside the kernel: the count moved (0 at the end of the source) or
  // -errno. -ENOSYS, -EXDEV, -EINVAL or -EOPNOTSUPP where the two files
  // cannot do it; the caller then reads and writes itself.
  [[nodiscard]] virtual int64_t copyFileRange(int inFd, int outFd, size_t len);

  // follow = false: lstat semantics.
  [[nodiscard]] virtual int statAt(int dirFd, const std::string& path, FileStat& st, bool follow) = 0;
  [[nodiscard]] virtual int fstat(int fd, FileStat& st) = 0;

  // Reads all entries of an open directory descriptor ("." and ".." left
  // out). The descriptor stays open and owned by the caller.
  [[nodiscard]] virtual int readDir(int dirFd, std::vector<DirEntry>& entries) = 0;
  // Reads a whole directory with the information of every entry, in the
  // order the system delivers them. 0 or -errno (of opening the search;
  // an entry whose stat fails carries its error). The base version is made
  // of readDir, statAt and getXattr, so decorators see those calls.
  [[nodiscard]] virtual int scanDir(int dirFd, DirScan& out, const ScanOptions& options);

  [[nodiscard]] virtual int mkdirAt(int dirFd, const std::string& path, uint32_t mode = 0777) = 0;
  // dir = true removes an empty directory, else a file or link.
  [[nodiscard]] virtual int unlinkAt(int dirFd, const std::string& path, bool dir) = 0;
  // Never replaces an existing target (RENAME_NOREPLACE, with a
  // link-then-unlink fallback); a different file system gives -EXDEV.
  [[nodiscard]] virtual int renameAt(int oldDirFd, const std::string& oldPath, int newDirFd,
                                     const std::string& newPath) = 0;
  // Rename that replaces an existing target atomically (for writing a file
  // through a temporary file beside it).
  [[nodiscard]] virtual int replaceAt(int oldDirFd, const std::string& oldPath, int newDirFd,
                                      const std::string& newPath) = 0;
  [[nodiscard]] virtual int chmodAt(int dirFd, const std::string& path, uint32_t mode) = 0;
  // Gives an open file an owner and a group (a file written anew in place
  // of another keeps the old one's). The base version cannot: -ENOSYS.
  [[nodiscard]] virtual int changeOwner(int fd, uint32_t uid, uint32_t gid);
  // Sets access and modification time (seconds since the epoch); follows
  // no link.
  [[nodiscard]] virtual int setTimesAt(int dirFd, const std::string& path, int64_t atimeSec,
                                       int64_t mtimeSec) = 0;
  // Sets only the modification time (the access time stays); follows no
  // link. The base version sets both through setTimesAt.
  [[nodiscard]] virtual int setModificationTimeAt(int dirFd, const std::string& path, int64_t mtimeSec);
  // Sets access and modification time of an open file. -ENOSYS where the
  // file system cannot (the base version); the caller then goes by name.
  [[nodiscard]] virtual int setTimes(int fd, int64_t atimeSec, int64_t mtimeSec);
  [[nodiscard]] virtual int readLinkAt(int dirFd, const std::string& path, std::string& target) = 0;
  [[nodiscard]] virtual int symlinkAt(const std::string& target, int dirFd, const std::string& path) = 0;

  // Extended attributes of a path (links not followed).
  [[nodiscard]] virtual int64_t getXattr(const std::string& path, const std::string& name,
                                         std::vector<uint8_t>& value) = 0;
  [[nodiscard]] virtual int setXattr(const std::string& path, const std::string& name,
                                     const std::vector<uint8_t>& value) = 0;
  [[nodiscard]] virtual int listXattr(const std::string& path, std::vector<std::string>& names) = 0;
  [[nodiscard]] virtual int removeXattr(const std::string& path, const std::string& name) = 0;
  // The same for an open file: no path is looked up again, and what is
  // read belongs to the file that was opened. -ENOSYS where the file
  // system cannot (the base versions); the caller then goes by path.
  [[nodiscard]] virtual int listXattrFd(int fd, std::vector<std::string>& names);
  [[nodiscard]] virtual int64_t getXattrFd(int fd, const std::string& name, std::vector<uint8_t>& value);

  [[nodiscard]] virtual int statVfs(const std::string& path, VfsInfo& info) = 0;
  // The file-system type name of the mount that holds path ("ext4", "vfat", ...).
  [[nodiscard]] virtual int fsTypeName(const std::string& path, std::string& type) = 0;
};

// The real file system (POSIX calls).
FileSystem& posixFileSystem();
// The file system in use; tests may install a decorator.
FileSystem& fileSystem();
void setFileSystem(FileSystem* fs);  // null restores the real one

// A path that names `name` inside the open directory dirFd, for calls that
// take paths (copying, extended attributes): it resolves through the
// descriptor, so it stays short however deep the directory lies and cannot
// be led elsewhere by a directory renamed or swapped for a link meanwhile.
std::string descriptorPath(int dirFd, const std::string& name);

// Closes a descriptor of fileSystem() at scope end.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Reads from fd through fileSystem() until length bytes came or the file
// ended; the count read.
size_t readFully(int fd, void* buf, size_t length);
// Writes all of buf through fileSystem(); false when a write came short.
[[nodiscard]] bool writeAll(int fd, const void* buf, size_t length);

// Convenience wrappers over fileSystem() for whole files.
[[nodiscard]] int readWholeFile(const std::string& path, std::string& contents);
// Writes through a temporary file beside path and a rename, so that a crash
// mid-write never leaves a broken file; replaces an existing file and keeps
// its permissions. A symbolic link is followed: the file it points at is
// replaced and the link stays. The temporary file is made exclusively
// (never through a link) with mode 0600 until it is complete.
[[nodiscard]] int writeFileAtomically(const std::string& path, const std::string& contents);
// The step of writeFileAtomically that failed: making the temporary file,
// writing it (a short write counts as EIO), or putting it in place.
enum class AtomicWriteStep { None, Create, Write, Replace };
[[nodiscard]] int writeFileAtomically(const std::string& path, const std::string& contents,
                                      AtomicWriteStep& failed);

}  // namespace kx
