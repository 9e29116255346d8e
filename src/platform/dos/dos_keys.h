// The keyboard of the DOS build: the BIOS enhanced keyboard services
// (INT 16h functions 10h, 11h and 12h) turned into key codes.
#pragma once

#include <cstdint>

#include "platform/dos/pc.h"
#include "platform/keycodes.h"

namespace kx::dos {

// Bits of the extended shift state (INT 16h function 12h).
inline constexpr uint16_t SHIFT_CTRL = 0x04;
inline constexpr uint16_t SHIFT_ALT = 0x08;

// The key code of a BIOS key: character 0 or 0xE0 gives 256 + scan code;
// the grey keypad keys *, - and + keep scan code × 256 + character; any
// other character (CP850) is its Unicode scalar, plus 1024 while Ctrl is
// held. 0 for a key that gives nothing.
KeyCode keyCodeFromBios(uint8_t character, uint8_t scan, uint16_t shift);

struct BiosKey {
  uint8_t character = 0;
  uint8_t scan = 0;
};

// Function 11h: true when a key waits (it stays in the buffer).
bool keyWaiting(Pc& pc, BiosKey& key);
// Function 10h: takes the next key (waits for one).
BiosKey readBiosKey(Pc& pc);
// Function 12h.
uint16_t shiftState(Pc& pc);

}  // namespace kx::dos
