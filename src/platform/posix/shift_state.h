// Where the Ctrl and Alt keys can be asked directly: the Linux virtual
// console answers ioctl TIOCLINUX (subcode 6). Behind an interface so that
// tests can supply the state.
#pragma once

#include <memory>

namespace kx {

class ShiftStateSource {
 public:
  virtual ~ShiftStateSource() = default;
  // Ctrl and Alt held now; false when the state cannot be read.
  virtual bool read(bool& ctrl, bool& alt) = 0;
};

// The Linux keyboard's shift bits: Ctrl is either Ctrl key, Alt the left
// Alt only (AltGr types characters on German keyboards).
void decodeLinuxShiftBits(unsigned bits, bool& ctrl, bool& alt);

// A source for the Linux virtual console on fd, or null when fd is not one.
std::unique_ptr<ShiftStateSource> linuxConsoleShiftState(int fd);

}  // namespace kx
