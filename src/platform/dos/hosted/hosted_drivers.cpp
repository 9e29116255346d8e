// The hosted PC's expanded (EMS 4.0, INT 67h) and extended (XMS 3.0, far
// entry point) memory drivers, over host memory.
#include "platform/dos/hosted/hosted_layout.h"
#include "platform/dos/hosted/hosted_pc.h"

namespace kx::dos {

// Counted from the handle table at each call, so allocating and freeing have no separate total to
// keep in step.
int HostedPc::emsPagesUsed() const {
  int used = 0;
  for (const auto& [handle, pages] : emsHandles_) used += int(pages.size());
  return used;
}

// The status goes back in AH, 0 for success. Memory is counted in pages of 16 KB, and a remainder
// is lost: 1000 KB are 62 pages.
void HostedPc::emsDriver(Regs& regs) {
  const int total = options_.emsKilobytes / 16;
  const int free = total - emsPagesUsed();
  switch (regs.ah()) {
    case 0x40:
      regs.setAh(0);
      break;
    case 0x41:
      regs.bx = FRAME_SEGMENT;
      regs.setAh(0);
      break;
    case 0x42:
      regs.bx = uint16_t(free);
      regs.dx = uint16_t(total);
      regs.setAh(0);
      break;
    case 0x43:
      if (regs.bx > free) {
        regs.setAh(0x88);
        break;
      }
      // The new table entry is what reserves the pages; the next call already finds them used.
      emsHandles_[nextEmsHandle_].resize(regs.bx);
      regs.dx = nextEmsHandle_++;
      regs.setAh(0);
      break;
    case 0x44: {
      auto h = emsHandles_.find(regs.dx);
      if (h == emsHandles_.end()) {
        regs.setAh(0x83);
      } else if (regs.al() > 3 || regs.bx >= h->second.size()) {
        regs.setAh(0x8A);
      } else {
        // Only the assignment is noted and no data is copied, so mapping another page here leaves
        // the earlier page's contents in its handle.
        frame_[regs.al()] = {regs.dx, int(regs.bx)};
        regs.setAh(0);
      }
      break;
    }
    case 0x45:
      if (emsHandles_.erase(regs.dx) == 0) {
        regs.setAh(0x83);
        break;
      }
      // Slots that show the freed handle are emptied, or they would refer to pages that no longer
      // exist.
      for (Mapping& m : frame_)
        if (m.handle == regs.dx) m = Mapping{};
      regs.setAh(0);
      break;
    case 0x46:
      // Setting all of AX also clears AH, the success status; the version is in AL.
      regs.ax = uint16_t(options_.emsVersion & 0xFF);
      break;
    default:
      regs.setAh(0x84);
      break;
  }
}

// Unlike the EMS driver, success is AX = 1 and failure AX = 0, with error codes put in BX.
void HostedPc::xmsDriver(Regs& regs) {
  size_t used = 0;
  for (const auto& [handle, block] : xmsHandles_) used += block.size() / 1024;
  // The comparison comes first because the unsigned difference would wrap to a huge value.
  const size_t free = size_t(options_.xmsKilobytes) > used ? size_t(options_.xmsKilobytes) - used : 0;
  switch (regs.ah()) {
    case 0x00:
      regs.ax = 0x0300;
      regs.bx = 0x0300;
      break;
    case 0x08:
      // Largest block and total are the same: each block has host memory of its own, so free space
      // is never split up.
      regs.ax = uint16_t(free);
      regs.dx = uint16_t(free);
      break;
    case 0x09:
      if (regs.dx > free) {
        regs.ax = 0;
        regs.bx = 0xA0;
        break;
      }
      xmsHandles_[nextXmsHandle_].assign(size_t(regs.dx) * 1024, 0);
      regs.dx = nextXmsHandle_++;
      regs.ax = 1;
      break;
    case 0x0A:
      regs.ax = xmsHandles_.erase(regs.dx) ? 1 : 0;
      break;
    case 0x0B: {
      // length, source handle and offset, destination handle and offset;
      // handle 0 means conventional memory at segment:offset.
      const uint32_t move = FarPointer{regs.ds, regs.si}.linear();
      // The move description is 16 bytes long, and its 32-bit values are read as two words, low
      // word first.
      const uint32_t length = uint32_t(peek16(move)) | uint32_t(peek16(move + 2)) << 16;
      const uint16_t srcHandle = peek16(move + 4);
      const uint32_t srcOffset = uint32_t(peek16(move + 6)) | uint32_t(peek16(move + 8)) << 16;
      const uint16_t dstHandle = peek16(move + 10);
      const uint32_t dstOffset = uint32_t(peek16(move + 12)) | uint32_t(peek16(move + 14)) << 16;
      // Checks one end of the move and finds it. For conventional memory block stays null and
      // linear is the address; for a handle block points at the first byte and linear is not set.
      auto place = [this](uint16_t handle, uint32_t offset, uint32_t n, uint8_t*& block, uint32_t& linear) {
        block = nullptr;
        if (handle == 0) {
          linear = FarPointer{uint16_t(offset >> 16), uint16_t(offset)}.linear();
          return linear + n <= MEMORY_BYTES;
        }
        auto h = xmsHandles_.find(handle);
        // The sum is made in 64 bits, so a large offset cannot wrap round and pass the check.
        if (h == xmsHandles_.end() || uint64_t(offset) + n > h->second.size()) return false;
        block = h->second.data() + offset;
        return true;
      };
      uint8_t *src = nullptr, *dst = nullptr;
      uint32_t srcLinear = 0, dstLinear = 0;
      // XMS moves only even lengths. Both ends are checked before the first byte is copied, so a
      // refused move changes nothing.
      if ((length & 1) || !place(srcHandle, srcOffset, length, src, srcLinear) ||
          !place(dstHandle, dstOffset, length, dst, dstLinear)) {
        regs.ax = 0;
        regs.bx = 0xA7;
        break;
      }
      for (uint32_t i = 0; i < length; ++i) {
        const uint8_t b = src ? src[i] : peek(srcLinear + i);
        if (dst)
          dst[i] = b;
        else
          poke(dstLinear + i, b);
      }
      regs.ax = 1;
      break;
    }
    default:
      regs.ax = 0;
      regs.bx = 0x80;
      break;
  }
}

}  // namespace kx::dos
