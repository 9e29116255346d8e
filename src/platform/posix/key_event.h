// The meaning of one key report of a terminal, before it becomes events:
// a press (with a repeat count), a modifier key going down or up, or
// nothing the program uses (releases, Shift alone, media keys, ...).
#pragma once

#include <cstdint>

#include "platform/posix/key_translation.h"

namespace kx {

enum class ModifierKey : uint8_t { None, LeftCtrl, RightCtrl, LeftAlt, RightAlt };

struct KeyReport {
  enum class Kind : uint8_t { Ignored, Press, Modifier };
  Kind kind = Kind::Ignored;
  KeyPress press;
  int count = 1;
  // The report carries the full modifier state (kitty, win32-input-mode):
  // a Ctrl or Alt missing from it was released where we could not see it.
  bool modifiersAuthoritative = false;
  bool ctrlDown = false;
  bool altDown = false;
  ModifierKey modifier = ModifierKey::None;
  bool down = false;

  static KeyReport ignored() { return {}; }
  static KeyReport of(KeyPress p) {
    KeyReport r;
    r.kind = Kind::Press;
    r.press = p;
    return r;
  }
  static KeyReport modifierChange(ModifierKey key, bool isDown) {
    KeyReport r;
    r.kind = Kind::Modifier;
    r.modifier = key;
    r.down = isDown;
    return r;
  }
};

}  // namespace kx
