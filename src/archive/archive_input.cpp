/*
 * Serves byte ranges of an archive from memory or from a file through one cached 64 KiB block.
 * FileArchiveInput::open checks the file and passes its descriptor to the object, whose destructor
 * closes it. Its readAt copies from the cached block and calls fill whenever the wanted offset
 * lies outside it.
 */
#include "archive/archive_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs.h"

namespace kx {

int64_t MemoryArchiveInput::readAt(uint64_t offset, void* buf, size_t len) {
  // Tested first because the subtraction below would wrap for an offset past the end. With 10
  // bytes, offset 8 and len 5 give n = 2.
  if (offset >= bytes_.size()) return 0;
  size_t n = std::min<uint64_t>(len, bytes_.size() - offset);
  std::memcpy(buf, bytes_.data() + offset, n);
  return static_cast<int64_t>(n);
}

FileArchiveInput::~FileArchiveInput() {
  (void)fileSystem().close(fd_);  // nothing is left to do about a failed close here
}

std::unique_ptr<FileArchiveInput> FileArchiveInput::open(const std::string& path, int* error) {
  // Without the non-blocking flag, opening a FIFO would wait for a writer before the regular-file
  // check is reached.
  int fd = fileSystem().openAt(AT_CWD, path, OPEN_READ | OPEN_NON_BLOCKING);
  if (fd < 0) {
    if (error) *error = fd;
    return nullptr;
  }
  FileStat st;
  int rc = fileSystem().fstat(fd, st);
  if (rc == 0 && !st.isRegular()) rc = -EINVAL;
  if (rc != 0) {
    (void)fileSystem().close(fd);  // the error of the check is the one to report
    if (error) *error = rc;
    return nullptr;
  }
  return std::unique_ptr<FileArchiveInput>(new FileArchiveInput(fd, st.size));
}

int FileArchiveInput::fill(uint64_t blockStart) {
  block_.resize(kBlock);
  if (fileSystem().seek(fd_, static_cast<int64_t>(blockStart), SEEK_SET) < 0) return -EIO;
  size_t got = 0;
  // A read may return less than asked, so it repeats until the block is full or the file ends.
  while (got < kBlock) {
    int64_t n = fileSystem().read(fd_, block_.data() + got, kBlock - got);
    if (n < 0) {
      // The buffer may be partly overwritten by now, so the old block must not be served again.
      blockValid_ = false;
      return static_cast<int>(n);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  blockStart_ = blockStart;
  blockLength_ = got;
  blockValid_ = true;
  return 0;
}

int64_t FileArchiveInput::readAt(uint64_t offset, void* buf, size_t len) {
  auto* out = static_cast<uint8_t*>(buf);
  size_t done = 0;
  while (done < len) {
    uint64_t at = offset + done;
    if (!blockValid_ || at < blockStart_ || at >= blockStart_ + blockLength_) {
      // Blocks start at multiples of kBlock: offset 70000 loads the block at 65536, and copying
      // begins 4464 bytes into it.
      int rc = fill(at - at % kBlock);
      if (rc < 0) return rc;
      if (at >= blockStart_ + blockLength_) break;  // the end of the file
    }
    size_t inBlock = static_cast<size_t>(at - blockStart_);
    size_t n = std::min(len - done, blockLength_ - inBlock);
    std::memcpy(out + done, block_.data() + inBlock, n);
    done += n;
  }
  return static_cast<int64_t>(done);
}

}  // namespace kx
