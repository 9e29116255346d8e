// What a decoded key press means as a KeyCode. The codes follow the PC
// keyboard the program was made for: extended keys are 256 + the scan code
// the key has there with that modifier (Ctrl+Left 371, Alt+F1 360, ...),
// characters are themselves, Ctrl+character is 1024 + the character the
// PC keyboard gives (Ctrl+A is 1, so 1025).
#pragma once

#include <cstdint>

#include "platform/keycodes.h"

namespace kx {

enum class NamedKey : uint8_t {
  None,
  Fkey1,
  Fkey2,
  Fkey3,
  Fkey4,
  Fkey5,
  Fkey6,
  Fkey7,
  Fkey8,
  Fkey9,
  Fkey10,
  Fkey11,
  Fkey12,
  Home,
  End,
  Up,
  Down,
  Left,
  Right,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Tab,
  Enter,
  Backspace,
  Escape,
  GreyPlus,
  GreyMinus,
  GreyStar,
};

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// A key press: either a named key or a character (Unicode scalar).
struct KeyPress {
  NamedKey named = NamedKey::None;
  char32_t ch = 0;
  KeyModifiers mods;
};

// The modifiers of an xterm-style parameter (1 + bit mask: 1 Shift, 2 Alt,
// 4 Ctrl; kitty's Super/Hyper/Meta/lock bits are ignored).
KeyModifiers modifiersFromParam(int param);

// The KeyCode of a press, or KEY_NONE when it has none (Ctrl+digit, ...).
KeyCode keyCodeOf(const KeyPress& press);

// A character typed without modifiers: 1-255 the scalar itself, above
// U+00FF 65536 + the scalar.
KeyCode characterCode(char32_t ch);

}  // namespace kx
