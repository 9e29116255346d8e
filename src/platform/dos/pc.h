// The small set of PC services the DOS build stands on: conventional
// memory, I/O ports, software interrupts, far calls and the interrupt
// vector table. The DOS console, speaker, timer and program start are
// written against this face only, so that a real-mode compiler would need
// nothing but an implementation of it (dos/hosted is the one on Linux).
#pragma once

#include <cstdint>
#include <string>

namespace kx::dos {

// A real-mode address.
struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
  uint32_t linear() const { return (uint32_t(segment) << 4) + offset; }
  bool operator==(const FarPointer&) const = default;
};

// The registers of an interrupt or far call.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
  bool carry = false;
  bool zero = false;
  uint8_t ah() const { return uint8_t(ax >> 8); }
  uint8_t al() const { return uint8_t(ax); }
  void setAh(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  void setAl(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  uint8_t bh() const { return uint8_t(bx >> 8); }
  uint8_t ch() const { return uint8_t(cx >> 8); }
  uint8_t cl() const { return uint8_t(cx); }
  uint8_t dh() const { return uint8_t(dx >> 8); }
  uint8_t dl() const { return uint8_t(dx); }
};

// A routine of the program that an interrupt vector may point at.
using InterruptRoutine = void (*)(void* context, Regs& regs);

class Pc {
 public:
  virtual ~Pc() = default;

  // Conventional memory and the upper area (linear addresses below 1 MiB).
  virtual uint8_t peek(uint32_t linear) = 0;
  virtual void poke(uint32_t linear, uint8_t value) = 0;
  uint16_t peek16(uint32_t linear) { return uint16_t(peek(linear) | (peek(linear + 1) << 8)); }
  void poke16(uint32_t linear, uint16_t value) {
    poke(linear, uint8_t(value));
    poke(linear + 1, uint8_t(value >> 8));
  }

  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;

  // INT n through the vector table.
  virtual void interrupt(int number, Regs& regs) = 0;
  // A far call (a driver's entry point, a previous interrupt handler).
  virtual void callFar(FarPointer address, Regs& regs) = 0;
  // The far address of a program routine, for setting a vector to it.
  virtual FarPointer routineAddress(InterruptRoutine routine, void* context) = 0;

  // Waits for the next hardware interrupt (the HLT of an idle loop): at
  // most timeoutMs milliseconds.
  virtual void halt(int timeoutMs) = 0;
};

// Vector table services through DOS (INT 21h functions 35h and 25h).
FarPointer getVector(Pc& pc, int number);
void setVector(Pc& pc, int number, FarPointer address);

// ASCIIZ text in conventional memory.
void pokeText(Pc& pc, uint32_t linear, const std::string& text);
std::string peekText(Pc& pc, uint32_t linear, size_t max);

}  // namespace kx::dos
