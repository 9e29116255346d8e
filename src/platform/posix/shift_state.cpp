/*
 * Reads the held modifier keys from the Linux console by ioctl and decodes them into Ctrl and Alt.
 * The factory tries one read first, so a descriptor that cannot answer yields no source.
 */
#include "platform/posix/shift_state.h"

#include <linux/keyboard.h>
#include <sys/ioctl.h>

namespace kx {

namespace {

constexpr char kTioclinuxShiftState = 6;

bool readShiftBits(int fd, unsigned& bits) {
  // One byte carries the subcode in and the shift bits out.
  char arg = kTioclinuxShiftState;
  if (ioctl(fd, TIOCLINUX, &arg) != 0) return false;
  bits = static_cast<unsigned char>(arg);
  return true;
}

class LinuxConsoleShiftState : public ShiftStateSource {
 public:
  explicit LinuxConsoleShiftState(int fd) : fd_(fd) {}
  bool read(bool& ctrl, bool& alt) override {
    unsigned bits = 0;
    if (!readShiftBits(fd_, bits)) return false;
    decodeLinuxShiftBits(bits, ctrl, alt);
    return true;
  }

 private:
  int fd_;
};

}  // namespace

void decodeLinuxShiftBits(unsigned bits, bool& ctrl, bool& alt) {
  // KG_ values are bit positions: with KG_CTRL 2 and KG_ALT 3, bits 12 means both are held.
  ctrl = (bits & ((1u << KG_CTRL) | (1u << KG_CTRLL) | (1u << KG_CTRLR))) != 0;
  alt = (bits & (1u << KG_ALT)) != 0;
}

std::unique_ptr<ShiftStateSource> linuxConsoleShiftState(int fd) {
  unsigned bits = 0;
  if (!readShiftBits(fd, bits)) return nullptr;
  return std::make_unique<LinuxConsoleShiftState>(fd);
}

}  // namespace kx
