// Vector and text helpers over the PC services.
#include "platform/dos/pc.h"

namespace kx::dos {

// Goes through INT 21h for the vector table and through Pc's peek and poke for zero-terminated
// text, so any Pc implementation will serve.
FarPointer getVector(Pc& pc, int number) {
  Regs r;
  r.ax = uint16_t(0x3500 | (number & 0xFF));
  pc.interrupt(0x21, r);
  return {r.es, r.bx};
}

void setVector(Pc& pc, int number, FarPointer address) {
  Regs r;
  r.ax = uint16_t(0x2500 | (number & 0xFF));
  r.ds = address.segment;
  r.dx = address.offset;
  pc.interrupt(0x21, r);
}

void pokeText(Pc& pc, uint32_t linear, const std::string& text) {
  // The target needs room for size() + 1 bytes.
  for (size_t i = 0; i < text.size(); ++i) pc.poke(linear + uint32_t(i), uint8_t(text[i]));
  pc.poke(linear + uint32_t(text.size()), 0);
}

std::string peekText(Pc& pc, uint32_t linear, size_t max) {
  std::string out;
  // Without a terminator the text ends after max bytes.
  for (size_t i = 0; i < max; ++i) {
    uint8_t b = pc.peek(linear + uint32_t(i));
    if (b == 0) break;
    out.push_back(char(b));
  }
  return out;
}

}  // namespace kx::dos
