// The viewer's window onto a file: at most 65,535 bytes of it in memory,
// read from a chosen offset and slid through the file as the user scrolls.
// Offsets and sizes are 64-bit, so files beyond 4 GiB view like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs.h"

namespace kx {

inline constexpr size_t VIEW_BUFFER_BYTES = 65536;
inline constexpr size_t VIEW_FILL_BYTES = 65535;
// A fill reads this much in one go, then at most VIEW_LINE_END_PROBE bytes
// more to end the buffer at a line end.
inline constexpr size_t VIEW_BLOCK_BYTES = VIEW_BUFFER_BYTES - 100 - 1;
inline constexpr size_t VIEW_LINE_END_PROBE = 100;

class ViewBuffer {
 public:
  ViewBuffer() = default;
  ViewBuffer(const ViewBuffer&) = delete;
  ViewBuffer& operator=(const ViewBuffer&) = delete;

  // Opens path read-only and takes its size. 0, or -errno; FIFOs, sockets
  // and devices are refused with -ENXIO without being opened (opening a
  // FIFO would wait for a writer). Allocates the buffer: -ENOMEM when that
  // fails.
  [[nodiscard]] int open(const std::string& path);
  void close() { fd_.reset(); }
  bool isOpen() const { return fd_.valid(); }

  // Fills the buffer from offset: one block read, then up to 100 bytes more
  // that end the buffer after the first CR or LF among them. A buffer that
  // ends inside a line also never ends inside a UTF-8 sequence: the bytes
  // of an unfinished character are left for the next fill.
  void fill(uint64_t offset);
  // Fills the buffer with the file's last 65,535 bytes (as far as the size
  // taken at open goes), without the line-end probe.
  void fillEnd();

  const uint8_t* data() const { return bytes_.data(); }
  uint8_t at(size_t pos) const { return bytes_[pos]; }
  size_t dataEnd() const { return dataEnd_; }
  uint64_t bufferStart() const { return bufferStart_; }
  uint64_t fileSize() const { return fileSize_; }
  // Number of fills since open (each is one seek and one block read).
  uint64_t fills() const { return fills_; }

 private:
  // Reads up to len bytes at offset into the buffer's start; the count
  // that arrived (a read error ends the data where it happened).
  size_t readAt(uint64_t offset, size_t len);

  UniqueFd fd_;
  std::vector<uint8_t> bytes_;
  uint64_t bufferStart_ = 0;
  size_t dataEnd_ = 0;
  uint64_t fileSize_ = 0;
  uint64_t fills_ = 0;
};

// Length of the unfinished UTF-8 sequence at the end of bytes[0, end): 0
// when the last character is complete or the tail is not UTF-8 at all.
size_t unfinishedUtf8Tail(const uint8_t* bytes, size_t end);

}  // namespace kx
