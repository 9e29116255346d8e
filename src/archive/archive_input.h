// Random-access reading of an archive for the directory readers: a file
// read through the file-system interface in blocks, or a byte buffer (for
// crafted archives and the fuzzers), and the member record the readers
// hand on. Reads past the end are short, never an error, so a reader sees
// a cut-off archive as an end of data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class ArchiveInput {
 public:
  virtual ~ArchiveInput() = default;
  virtual uint64_t size() const = 0;
  // Copies up to len bytes from offset; the number copied (0 at or past
  // the end), or -errno on a read error.
  virtual int64_t readAt(uint64_t offset, void* buf, size_t len) = 0;
};

class MemoryArchiveInput final : public ArchiveInput {
 public:
  explicit MemoryArchiveInput(std::string_view bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  int64_t readAt(uint64_t offset, void* buf, size_t len) override;

 private:
  std::string_view bytes_;
};

// An archive file opened for reading; keeps the block it read last so that
// a walk through neighbouring headers reads each block once.
class FileArchiveInput final : public ArchiveInput {
 public:
  ~FileArchiveInput() override;
  FileArchiveInput(const FileArchiveInput&) = delete;
  FileArchiveInput& operator=(const FileArchiveInput&) = delete;
  // nullptr and the -errno in *error when the file cannot be opened or is
  // not a regular file (a FIFO or device would block or never end).
  static std::unique_ptr<FileArchiveInput> open(const std::string& path, int* error);
  uint64_t size() const override { return size_; }
  int64_t readAt(uint64_t offset, void* buf, size_t len) override;

 private:
  FileArchiveInput(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fill(uint64_t blockStart);

  static constexpr size_t kBlock = 64 * 1024;
  int fd_;
  uint64_t size_;
  std::vector<uint8_t> block_;
  uint64_t blockStart_ = 0;
  size_t blockLength_ = 0;
  bool blockValid_ = false;
};

// Little-endian fields of archive headers.
inline uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t le64(const uint8_t* p) {
  return static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}

// One member as the readers hand it to the panel.
struct ArchiveMember {
  uint32_t attributes = 0;  // 0x10 for a stored folder
  uint32_t time = 0;        // packed DOS time
  uint32_t date = 0;        // packed DOS date
  uint64_t size = 0;        // uncompressed size
  std::string name;         // stored name (the folder's closing separator removed)
};

// Where a reader hands each member, in the archive's order.
using ArchiveMemberSink = std::function<void(const ArchiveMember&)>;

}  // namespace kx
