// INT 16h keys as key codes.
#include "platform/dos/dos_keys.h"

#include "platform/unicode.h"

namespace kx::dos {

namespace {

bool isGreyKey(uint8_t character, uint8_t scan) {
  return (scan == 0x37 && character == '*') || (scan == 0x4A && character == '-') ||
         (scan == 0x4E && character == '+');
}

}  // namespace

KeyCode keyCodeFromBios(uint8_t character, uint8_t scan, uint16_t shift) {
  // 0xE0 without a scan code is a letter typed on the numeric keypad.
  if (character == 0 || (character == 0xE0 && scan != 0)) return scan ? 256 + scan : 0;
  if (isGreyKey(character, scan)) return (scan << 8) | character;
  // Control characters keep their value; the others are CP850 letters.
  char32_t ch = character < 0x20 || character == 0x7F ? char32_t(character) : cp850ToUnicode(character);
  KeyCode code = ch > 0xFF ? KeyCode(65536 + ch) : KeyCode(ch);
  if ((shift & SHIFT_CTRL) && code < 256) code += 1024;
  return code;
}

bool keyWaiting(Pc& pc, BiosKey& key) {
  Regs r;
  r.ax = 0x1100;
  pc.interrupt(0x16, r);
  if (r.zero) return false;
  key.character = r.al();
  key.scan = r.ah();
  return true;
}

BiosKey readBiosKey(Pc& pc) {
  Regs r;
  r.ax = 0x1000;
  pc.interrupt(0x16, r);
  return {r.al(), r.ah()};
}

uint16_t shiftState(Pc& pc) {
  Regs r;
  r.ax = 0x1200;
  pc.interrupt(0x16, r);
  return r.ax;
}

}  // namespace kx::dos
