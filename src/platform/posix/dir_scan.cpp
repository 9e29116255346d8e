// getdents64 in batches of a megabyte, then statx of every entry; large
// directories are statted by several threads, each taking blocks of
// entries from a shared counter. Entries stay in the order the system
// delivered them.
#include "platform/posix/dir_scan.h"

#include "platform/dir_scan_pool.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace kx {

namespace {

struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

constexpr size_t DENTS_BUFFER = 1 << 20;
// The stat calls of a directory of a thousand entries (links among them,
// each followed to its target) already take milliseconds: a few hundred
// entries are worth a thread, and the blocks are cut small enough that
// every thread gets several.
constexpr size_t STAT_BLOCK = 512;
constexpr size_t MIN_STAT_BLOCK = 32;
constexpr size_t BLOCKS_PER_THREAD = 4;
constexpr size_t ENTRIES_PER_THREAD = 256;
constexpr unsigned MAX_THREADS = 8;

bool isDotOrDotDot(const char* n) {
  return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

int readNames(int dirFd, DirScan& out, bool keepDotDot) {
  if (::lseek(dirFd, 0, SEEK_SET) < 0) return -errno;
  std::unique_ptr<char[]> buf(new char[DENTS_BUFFER]);
  if (keepDotDot) {
    ScanEntry e;
    out.names.add(e, "..", 2);
    out.entries.push_back(e);
  }
  for (;;) {
    long n = ::syscall(SYS_getdents64, dirFd, buf.get(), DENTS_BUFFER);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    if (n == 0) return 0;
    for (long pos = 0; pos < n;) {
      auto* d = reinterpret_cast<LinuxDirent64*>(buf.get() + pos);
      pos += d->d_reclen;
      if (isDotOrDotDot(d->d_name)) continue;
      size_t len = std::strlen(d->d_name);
      ScanEntry e;
      e.direntType = d->d_type;
      out.names.add(e, d->d_name, len);
      out.entries.push_back(e);
    }
  }
}

// getxattrat(2): an extended attribute of a file named relative to a
// directory descriptor, without walking the whole path again. Older
// kernels answer ENOSYS; then the name is looked up through the
// descriptor's entry in /proc.
#ifndef SYS_getxattrat
#if defined(__x86_64__) || defined(__aarch64__) || defined(__i386__) || defined(__riscv)
#define SYS_getxattrat 464
#endif
#endif

struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

std::atomic<bool> gNoXattrAt{false};

ssize_t storedAttributeValue(int dirFd, const char* name, char* value, size_t size, std::string& pathBuf) {
#ifdef SYS_getxattrat
  if (!gNoXattrAt.load(std::memory_order_relaxed)) {
    XattrArgs args{reinterpret_cast<uint64_t>(value), static_cast<uint32_t>(size), 0};
    long n =
        ::syscall(SYS_getxattrat, dirFd, name, AT_SYMLINK_NOFOLLOW, "user.DOSATTRIB", &args, sizeof args);
    if (n >= 0 || errno != ENOSYS) return n;
    gNoXattrAt = true;
  }
#endif
  pathBuf = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
  return ::lgetxattr(pathBuf.c_str(), "user.DOSATTRIB", value, size);
}

}  // namespace

// Whether the directory's file system can hold user extended attributes
// at all: asked once of the directory itself.
bool userXattrsPossible(int dirFd) {
  char value[64];
  ssize_t n = ::fgetxattr(dirFd, "user.DOSATTRIB", value, sizeof value);
  if (n >= 0) return true;
  return errno != ENOTSUP && errno != EOPNOTSUPP;
}

namespace {

void statOne(int dirFd, const char* name, const ScanOptions& options, std::string& pathBuf, ScanEntry& e) {
  struct statx sx;
  unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;
  int rc = ::statx(dirFd, name, AT_STATX_SYNC_AS_STAT, mask, &sx);
  if (rc != 0 && (errno == ENOENT || errno == ELOOP))
    rc = ::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, mask, &sx);
  if (rc != 0) {
    e.statError = -errno;
    return;
  }
  e.size = sx.stx_size;
  e.mtimeSec = sx.stx_mtime.tv_sec;
  e.mode = sx.stx_mode;
  if (name[0] == '.' && name[1] == '.' && !name[2]) return;
  if (options.fatAttributes) {
    // vfat answers the FAT ioctl; exfat and ntfs do not and fall back to the
    // extended attribute.
    uint32_t attributes = 0;
    if (readFatAttributes(dirFd, name, attributes) == 0) {
      e.storedAttributes = static_cast<uint8_t>(attributes);
      return;
    }
  }
  if (!options.storedAttributes) return;
  char value[64];
  ssize_t n = storedAttributeValue(dirFd, name, value, sizeof value, pathBuf);
  if (n > 0) e.storedAttributes = static_cast<uint8_t>(parseStoredAttributes(value, static_cast<size_t>(n)));
}

void statRange(int dirFd, DirScan& out, const ScanOptions& options, size_t begin, size_t end) {
  std::string pathBuf;
  for (size_t i = begin; i < end; ++i) {
    ScanEntry& e = out.entries[i];
    statOne(dirFd, out.names.at(e), options, pathBuf, e);
  }
}

unsigned threadCount(size_t entries, int wanted) {
  if (wanted > 0) return static_cast<unsigned>(wanted);
  size_t byWork = entries / ENTRIES_PER_THREAD + 1;
  return static_cast<unsigned>(std::min<size_t>({poolWidth(), MAX_THREADS, byWork}));
}

}  // namespace

int readFatAttributes(int dirFd, const char* name, uint32_t& attributes) {
  // O_PATH descriptors do not take ioctls; a non-blocking read-only open
  // does not wait on devices and FIFOs.
  int fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -errno;
  __u32 value = 0;
  int rc = ::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &value);
  int err = errno;
  ::close(fd);
  if (rc != 0) return -err;
  attributes = value;
  return 0;
}

uint32_t parseStoredAttributes(const char* text, size_t length) {
  if (length < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
  uint32_t value = 0;
  for (size_t i = 2; i < length && text[i]; ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) break;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

int posixScanDirectory(int dirFd, DirScan& out, const ScanOptions& options) {
  out.entries.clear();
  out.names.clear();
  int rc = readNames(dirFd, out, options.keepDotDot);
  if (rc != 0) return rc;

  const size_t count = out.entries.size();
  const unsigned threads = threadCount(count, options.threads);
  const size_t block = std::clamp(count / (threads * BLOCKS_PER_THREAD), MIN_STAT_BLOCK, STAT_BLOCK);
  const size_t blocks = (count + block - 1) / block;
  std::atomic<size_t> nextBlock{0};
  std::atomic<bool> stopped{false};
  std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[blocks]);
  for (size_t b = 0; b < blocks; ++b) done[b] = false;

  // Part 0 runs on the calling thread, which between its blocks asks
  // whether to stop. The first block is done by it alone, so that an Esc
  // already waiting is asked about before the other threads have read
  // the whole directory.
  ScanOptions local = options;
  if (local.storedAttributes && !userXattrsPossible(dirFd)) local.storedAttributes = false;
  if (blocks > 1 && local.stop) {
    statRange(dirFd, out, local, 0, block);
    done[0] = true;
    nextBlock = 1;
    if (local.stop()) stopped = true;
  }
  auto work = [&](unsigned part) {
    for (;;) {
      if (stopped.load(std::memory_order_relaxed)) return;
      size_t b = nextBlock.fetch_add(1);
      if (b >= blocks) return;
      statRange(dirFd, out, local, b * block, std::min(count, (b + 1) * block));
      done[b].store(true, std::memory_order_release);
      if (part == 0 && local.stop && local.stop()) {
        stopped = true;
        return;
      }
    }
  };
  if (!stopped) runInPool(threads, work);

  if (stopped) {
    size_t complete = 0;
    while (complete < blocks && done[complete].load(std::memory_order_acquire)) ++complete;
    out.entries.resize(std::min(count, complete * block));
  }
  return 0;
}

}  // namespace kx
