// The file-system interface. All file access above the platform layer goes
// through fileSystem(), so that tests can run the real code against a
// decorator that fails a chosen call with a chosen errno.
//
// Error convention: functions return 0 (or a count) on success and
// -errno on failure. Recursive work uses the *At forms with directory
// descriptors and never follows symbolic links into other directories.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

inline constexpr int AT_CWD = AT_FDCWD;

struct FileStat {
  uint64_t size = 0;
  int64_t mtimeSec = 0;
  int64_t mtimeNsec = 0;
  uint32_t mode = 0;  // st_mode: type and permission bits
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t links = 0;
  uint32_t uid = 0;
  bool isDirectory() const;
  bool isRegular() const;
  bool isSymlink() const;
  bool isSpecial() const;  // FIFO, socket, device
};

struct DirEntry {
  std::string name;
  unsigned char type = 0;  // DT_* from the directory, DT_UNKNOWN when not known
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
  uint32_t mode = 0;      // st_mode; 0 when statError is set
  int32_t statError = 0;  // -errno of the stat, 0 when it worked
  uint16_t nameLength = 0;
  uint8_t storedAttributes = 0;  // the value of user.DOSATTRIB ("0x%x"), 0 without
  uint8_t direntType = 0;        // DT_* as the directory reported it (DT_LNK for a link)
};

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

  // Returns a descriptor (>= 0) or -errno. O_CLOEXEC is always added.
  virtual int openAt(int dirFd, const std::string& path, int flags, mode_t mode = 0644) = 0;
  virtual int close(int fd) = 0;
  virtual int64_t read(int fd, void* buf, size_t len) = 0;
  virtual int64_t write(int fd, const void* buf, size_t len) = 0;
  virtual int64_t seek(int fd, int64_t offset, int whence) = 0;
  virtual int truncate(int fd, uint64_t size) = 0;
  virtual int sync(int fd) = 0;
  // Moves up to len bytes from inFd to outFd at their current offsets
  // inside the kernel: the count moved (0 at the end of the source) or
  // -errno. -ENOSYS, -EXDEV, -EINVAL or -EOPNOTSUPP where the two files
  // cannot do it; the caller then reads and writes itself.
  virtual int64_t copyFileRange(int inFd, int outFd, size_t len);

  // follow = false: lstat semantics.
  virtual int statAt(int dirFd, const std::string& path, FileStat& st, bool follow) = 0;
  virtual int fstat(int fd, FileStat& st) = 0;

  // Reads all entries of an open directory descriptor ("." and ".." left
  // out). The descriptor stays open and owned by the caller.
  virtual int readDir(int dirFd, std::vector<DirEntry>& entries) = 0;
  // Reads a whole directory with the information of every entry, in the
  // order the system delivers them. 0 or -errno (of opening the search;
  // an entry whose stat fails carries its error). The base version is made
  // of readDir, statAt and getXattr, so decorators see those calls.
  virtual int scanDir(int dirFd, DirScan& out, const ScanOptions& options);

  virtual int mkdirAt(int dirFd, const std::string& path, mode_t mode = 0777) = 0;
  // dir = true removes an empty directory, else a file or link.
  virtual int unlinkAt(int dirFd, const std::string& path, bool dir) = 0;
  // Never replaces an existing target (RENAME_NOREPLACE, with a
  // link-then-unlink fallback); a different file system gives -EXDEV.
  virtual int renameAt(int oldDirFd, const std::string& oldPath, int newDirFd,
                       const std::string& newPath) = 0;
  // Rename that replaces an existing target atomically (for writing a file
  // through a temporary file beside it).
  virtual int replaceAt(int oldDirFd, const std::string& oldPath, int newDirFd,
                        const std::string& newPath) = 0;
  virtual int chmodAt(int dirFd, const std::string& path, mode_t mode) = 0;
  // Sets access and modification time (seconds since the epoch); follows
  // no link.
  virtual int setTimesAt(int dirFd, const std::string& path, int64_t atimeSec, int64_t mtimeSec) = 0;
  virtual int readLinkAt(int dirFd, const std::string& path, std::string& target) = 0;
  virtual int symlinkAt(const std::string& target, int dirFd, const std::string& path) = 0;

  // Extended attributes of a path (links not followed).
  virtual int64_t getXattr(const std::string& path, const std::string& name, std::vector<uint8_t>& value) = 0;
  virtual int setXattr(const std::string& path, const std::string& name,
                       const std::vector<uint8_t>& value) = 0;
  virtual int listXattr(const std::string& path, std::vector<std::string>& names) = 0;
  virtual int removeXattr(const std::string& path, const std::string& name) = 0;

  virtual int statVfs(const std::string& path, VfsInfo& info) = 0;
  // The file-system type name of the mount that holds path ("ext4", "vfat", ...).
  virtual int fsTypeName(const std::string& path, std::string& type) = 0;
};

// The real file system (POSIX calls).
FileSystem& posixFileSystem();
// The file system in use; tests may install a decorator.
FileSystem& fileSystem();
void setFileSystem(FileSystem* fs);  // null restores the real one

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

// Passes every call to an inner file system, but makes the k-th call
// (1-based, counted per operation kind or over all kinds) fail with a
// chosen errno. For tests that check that nothing is lost on ENOSPC, EIO,
// EACCES or EXDEV.
class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& inner) : inner_(inner) {}

  // Fail the nth call of kind op (FsOp::Other matches every kind) with err;
  // repeat = true fails every call from the nth on.
  void failCall(FsOp op, int nth, int err, bool repeat = false);
  void clear();
  int callCount(FsOp op) const;
  int failures() const { return failures_; }

  int openAt(int dirFd, const std::string& path, int flags, mode_t mode) override;
  int close(int fd) override;
  int64_t read(int fd, void* buf, size_t len) override;
  int64_t write(int fd, const void* buf, size_t len) override;
  int64_t seek(int fd, int64_t offset, int whence) override;
  int truncate(int fd, uint64_t size) override;
  int sync(int fd) override;
  // Counts as one read and one write, so that a fault at block N hits the
  // same block on either way of copying.
  int64_t copyFileRange(int inFd, int outFd, size_t len) override;
  int statAt(int dirFd, const std::string& path, FileStat& st, bool follow) override;
  int fstat(int fd, FileStat& st) override;
  int readDir(int dirFd, std::vector<DirEntry>& entries) override;
  int mkdirAt(int dirFd, const std::string& path, mode_t mode) override;
  int unlinkAt(int dirFd, const std::string& path, bool dir) override;
  int renameAt(int oldDirFd, const std::string& oldPath, int newDirFd, const std::string& newPath) override;
  int replaceAt(int oldDirFd, const std::string& oldPath, int newDirFd, const std::string& newPath) override;
  int chmodAt(int dirFd, const std::string& path, mode_t mode) override;
  int setTimesAt(int dirFd, const std::string& path, int64_t atimeSec, int64_t mtimeSec) override;
  int readLinkAt(int dirFd, const std::string& path, std::string& target) override;
  int symlinkAt(const std::string& target, int dirFd, const std::string& path) override;
  int64_t getXattr(const std::string& path, const std::string& name, std::vector<uint8_t>& value) override;
  int setXattr(const std::string& path, const std::string& name, const std::vector<uint8_t>& value) override;
  int listXattr(const std::string& path, std::vector<std::string>& names) override;
  int removeXattr(const std::string& path, const std::string& name) override;
  int statVfs(const std::string& path, VfsInfo& info) override;
  int fsTypeName(const std::string& path, std::string& type) override;

 private:
  // Counts the call; returns -err when it is to fail, else 0.
  int check(FsOp op);

  FileSystem& inner_;
  struct Rule {
    FsOp op;
    int nth;
    int err;
    bool repeat;
  };
  std::vector<Rule> rules_;
  int counts_[static_cast<int>(FsOp::Other) + 1] = {};
  int totalCalls_ = 0;
  int failures_ = 0;
};

// Convenience wrappers over fileSystem() for whole files.
int readWholeFile(const std::string& path, std::string& contents);
// Writes through a temporary file beside path and a rename, so that a crash
// mid-write never leaves a broken file; replaces an existing file.
int writeFileAtomically(const std::string& path, const std::string& contents);

}  // namespace kx
