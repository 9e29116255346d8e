// Reading the viewer's buffer: block reads from an offset, a line-end probe
// at the end of a full block, and the tail read for End.
#include "view/v_allg_buffer.h"

#include <cerrno>

#include <algorithm>
#include <new>

namespace kx {

size_t unfinishedUtf8Tail(const uint8_t* bytes, size_t end) {
  // Walk back over at most three continuation bytes to a lead byte.
  size_t back = 0;
  while (back < 3 && back < end && (bytes[end - 1 - back] & 0xC0) == 0x80) ++back;
  if (back == end) return 0;
  uint8_t lead = bytes[end - 1 - back];
  size_t need = 0;
  if ((lead & 0xE0) == 0xC0)
    need = 2;
  else if ((lead & 0xF0) == 0xE0)
    need = 3;
  else if ((lead & 0xF8) == 0xF0)
    need = 4;
  else
    return 0;  // ASCII or a stray byte: nothing is waiting for more
  return back + 1 < need ? back + 1 : 0;
}

int ViewBuffer::open(const std::string& path) {
  FileSystem& fs = fileSystem();
  FileStat st;
  int rc = fs.statAt(AT_CWD, path, st, true);
  if (rc < 0) return rc;
  if (st.isSpecial()) return -ENXIO;
  if (st.isDirectory()) return -EISDIR;
  int fd = fs.openAt(AT_CWD, path, OPEN_READ | OPEN_NO_WAIT);
  if (fd < 0) return fd;
  UniqueFd owned(fd);
  // The path may have been replaced between the stat and the open.
  rc = fs.fstat(fd, st);
  if (rc < 0) return rc;
  if (!st.isRegular()) return -ENXIO;
  try {
    bytes_.assign(VIEW_BUFFER_BYTES, 0);
  } catch (const std::bad_alloc&) {
    return -ENOMEM;
  }
  fd_ = std::move(owned);
  fileSize_ = st.size;
  bufferStart_ = 0;
  dataEnd_ = 0;
  fills_ = 0;
  return 0;
}

size_t ViewBuffer::readAt(uint64_t offset, size_t len) {
  FileSystem& fs = fileSystem();
  ++fills_;
  if (fs.seek(fd_.get(), static_cast<int64_t>(offset), SEEK_SET) < 0) return 0;
  // A short read that brings everything up to the size taken at open is
  // the end of the file: no second call just to hear so.
  uint64_t expected = fileSize_ > offset ? std::min<uint64_t>(len, fileSize_ - offset) : 0;
  size_t got = 0;
  while (got < len) {
    int64_t n = fs.read(fd_.get(), bytes_.data() + got, len - got);
    if (n == -EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    if (got >= expected && got < len) break;
  }
  return got;
}

void ViewBuffer::fill(uint64_t offset) {
  std::fill_n(bytes_.begin(), VIEW_FILL_BYTES, 0);
  bufferStart_ = offset;
  dataEnd_ = 0;
  if (!fd_.valid()) return;
  // The block and the probe bytes come in one read; the probe is then cut
  // after its first line end, which leaves the same buffer as reading the
  // probe byte by byte would.
  size_t got = readAt(offset, VIEW_FILL_BYTES);
  if (got <= VIEW_BLOCK_BYTES) {
    dataEnd_ = got;
    return;
  }
  for (size_t i = VIEW_BLOCK_BYTES; i < got; ++i) {
    if (bytes_[i] == '\r' || bytes_[i] == '\n') {
      dataEnd_ = i + 1;
      std::fill(bytes_.begin() + static_cast<long>(dataEnd_), bytes_.begin() + static_cast<long>(got), 0);
      return;
    }
  }
  dataEnd_ = got;
  if (got < VIEW_FILL_BYTES) return;  // the file ended inside the probe
  size_t tail = unfinishedUtf8Tail(bytes_.data(), got);
  dataEnd_ -= tail;
  std::fill_n(bytes_.begin() + static_cast<long>(dataEnd_), tail, 0);
}

void ViewBuffer::fillEnd() {
  std::fill_n(bytes_.begin(), VIEW_FILL_BYTES, 0);
  bufferStart_ = fileSize_ > VIEW_FILL_BYTES ? fileSize_ - VIEW_FILL_BYTES : 0;
  dataEnd_ = fd_.valid() ? readAt(bufferStart_, VIEW_FILL_BYTES) : 0;
}

}  // namespace kx
