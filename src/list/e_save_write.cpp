#include "list/e_save_write.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "list/e_kett.h"
#include "platform/fs.h"

namespace kx {

namespace {

constexpr size_t kBufferSize = 1 << 20;
// The most one write(2) hands the kernel. A whole unchanged file could go
// out in one call, but writes of many megabytes at once were several times
// slower on Linux (ext4) than the same bytes in pieces of this size
// (100 MB: ~420 ms against ~50 ms).
constexpr size_t kWritePiece = 1 << 17;

// Collects small pieces into one buffer; large ones go straight out.
class Output {
 public:
  explicit Output(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}
  int put(const char* data, size_t length) {
    if (length == 0) return 0;  // an empty piece may come without an address
    if (length >= kBufferSize / 2) {
      if (int e = flush()) return e;
      return writeOut(data, length);
    }
    if (used_ + length > kBufferSize)
      if (int e = flush()) return e;
    std::memcpy(buffer_.get() + used_, data, length);
    used_ += length;
    return 0;
  }
  int flush() {
    int e = writeOut(buffer_.get(), used_);
    used_ = 0;
    return e;
  }
  uint64_t total() const { return total_; }

 private:
  int writeOut(const char* data, size_t length) {
    while (length > 0) {
      int64_t n = fileSystem().write(fd_, data, std::min(length, kWritePiece));
      if (n < 0) return static_cast<int>(n);
      if (n == 0) return -EIO;
      data += n;
      length -= static_cast<size_t>(n);
      total_ += static_cast<uint64_t>(n);
    }
    return 0;
  }

  int fd_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  uint64_t total_ = 0;
};

// True when next's text lies in the image right after line and the end
// line has now, so that the two go out as one piece. Called once a line, so
// kept to a few compares.
bool followsInImage(const EditLine* line, const EditLine* next) {
  if (!line->followedInImage()) return false;
  const char* start = next->data();
  // The end is the one the image holds there (a line end changed since is
  // not in the image).
  switch (line->end) {
    case LineEnd::Lf:
      return start[-1] == '\n' && (start - 2 < line->data() || start[-2] != '\r');
    case LineEnd::CrLf:
      return start - 2 >= line->data() && start[-1] == '\n' && start[-2] == '\r';
    case LineEnd::None:
      break;
  }
  return false;
}

bool wanted(const EditLine* line, bool markedOnly) {
  return !markedOnly || line->marked();
}

}  // namespace

int writeLines(int fd, const EditLine* first, bool markedOnly, uint64_t& total) {
  Output out(fd);
  total = 0;
  const EditLine* line = first;
  while (line && wanted(line, markedOnly)) {
    // The run of lines that can go out as one piece of the image.
    const EditLine* last = line;
    while (last->next() && wanted(last->next(), markedOnly) && followsInImage(last, last->next()))
      last = last->next();
    std::string_view lastEnd = lineEndBytes(last->end);
    const char* start = line->data();
    size_t length = static_cast<size_t>(last->data() + last->length() - start);
    if (int e = out.put(start, length)) return e;
    if (int e = out.put(lastEnd.data(), lastEnd.size())) return e;
    line = last->next();
  }
  int e = out.flush();
  total = out.total();
  return e;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int createBeside(const std::string& path, uint32_t mode, std::string& tempPath) {
  static unsigned counter = 0;
  std::string dir = directoryOf(path);
  std::string base = path.substr(path.rfind('/') + 1);
  int fd = -EEXIST;
  for (int attempt = 0; attempt < 1000 && fd == -EEXIST; ++attempt) {
    tempPath = (dir == "/" ? "" : dir) + "/." + base + ".kx2~" + std::to_string(++counter);
    fd = fileSystem().openAt(AT_CWD, tempPath, OPEN_WRITE | OPEN_CREATE | OPEN_EXCLUSIVE | OPEN_NO_FOLLOW,
                             mode);
  }
  return fd;
}

int copyContents(const std::string& from, int to) {
  UniqueFd in(fileSystem().openAt(AT_CWD, from, OPEN_READ | OPEN_NO_WAIT));
  if (!in.valid()) return in.get();
  Output out(to);
  std::unique_ptr<char[]> block(new char[kBufferSize]);
  for (;;) {
    int64_t got = fileSystem().read(in.get(), block.get(), kBufferSize);
    if (got < 0) return static_cast<int>(got);
    if (got == 0) break;
    if (int e = out.put(block.get(), static_cast<size_t>(got))) return e;
  }
  return out.flush();
}

}  // namespace kx
