// The one stream of user input: keyboard keys, mouse clicks translated
// through region tables, and Ctrl/Alt state changes, as KeyCodes.
#pragma once

#include <cstdint>

#include "platform/keycodes.h"

namespace kx {

// An entry of a mouse region table. Rows above 100 count from the bottom
// (101 is the last row), columns above 80 from the screen centre; a left
// column of 255 ends the table, a top row of 255 is the catch-all.
struct MouseRegion {
  uint8_t left;
  uint8_t top;
  uint8_t right;
  uint8_t bottom;
  int32_t leftCode;
  int32_t rightCode;  // 0 = none
  uint8_t flags;      // 0 normal, 1 auto-repeat while held, 255 switched off
};

inline constexpr uint8_t REGION_END = 255;
inline constexpr uint8_t REGION_NORMAL = 0;
inline constexpr uint8_t REGION_REPEAT = 1;
inline constexpr uint8_t REGION_OFF = 255;

// Waits until there is something to deliver.
KeyCode readKey();
// A key that is already waiting, or 0.
KeyCode pollKey();
// Reads and discards every waiting key.
void flushKeys();
// The first key within n * 32 ms, or 0.
KeyCode waitKey(int n);

bool ctrlHeld();
bool altHeld();

// Position of the last produced click, 0-based screen cells.
extern int mouseRow;
extern int mouseCol;

void setMouseRegions(MouseRegion* table);
void clearMouseRegions(MouseRegion* table);

// A tone of ticks * 55 ms; the error beep is beep(3000, 1).
void beep(int frequencyHz, int ticks);
// Pauses n * 32 ms.
void sleepTicks(int n);

void hidePointer();
void showPointer();

}  // namespace kx
