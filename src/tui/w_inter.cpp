// Input stream: a first, keyboard-only version on top of the console; the
// mouse regions, macros, global keys and the blanker build on it.
#include "tui/w_inter.h"

#include "platform/console.h"
#include "platform/system.h"

namespace kx {

int mouseRow = 0;
int mouseCol = 0;

namespace {
bool g_ctrlHeld = false;
bool g_altHeld = false;
MouseRegion* g_regions = nullptr;

// One console event as a key code, or 0 when it gives none.
KeyCode translate(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Key:
      return e.key;
    case InputEvent::Type::Modifiers: {
      bool ctrl = e.ctrl && !e.alt;
      bool alt = e.alt && !e.ctrl;
      bool changed = ctrl != g_ctrlHeld || alt != g_altHeld;
      g_ctrlHeld = ctrl;
      g_altHeld = alt;
      return changed ? KEY_SHIFT_CHANGE : 0;
    }
    default:
      return 0;
  }
}
}  // namespace

KeyCode readKey() {
  for (;;) {
    InputEvent e;
    if (console().waitEvent(e, 100)) {
      KeyCode code = translate(e);
      if (code != 0) return code;
    }
  }
}

KeyCode pollKey() {
  InputEvent e;
  while (console().pollEvent(e)) {
    KeyCode code = translate(e);
    if (code != 0) return code;
  }
  return 0;
}

void flushKeys() {
  while (pollKey() != 0) {
  }
}

KeyCode waitKey(int n) {
  uint64_t end = nowMs() + static_cast<uint64_t>(n) * 32;
  do {
    KeyCode code = pollKey();
    if (code != 0) return code;
    sleepMs(1);
  } while (nowMs() < end);
  return 0;
}

bool ctrlHeld() { return g_ctrlHeld; }
bool altHeld() { return g_altHeld; }

void setMouseRegions(MouseRegion* table) { g_regions = table; }

void clearMouseRegions(MouseRegion* table) {
  if (!table) return;
  for (MouseRegion* r = table; r->left != REGION_END; ++r) *r = MouseRegion{};
}

void beep(int frequencyHz, int ticks) { console().beep(frequencyHz, ticks * 55); }
void sleepTicks(int n) { sleepMs(n * 32); }

void hidePointer() {}
void showPointer() {}

}  // namespace kx
