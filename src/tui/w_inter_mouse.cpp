// Mouse clicks as key codes: the active region table (converted for the
// screen size), catch-all entries, double clicks and auto-repeat while a
// button is held. The terminal reports the events; the timing is ours.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/console.h"
#include "tui/w_inter.h"
#include "tui/w_inter_internal.h"

namespace kx {

namespace {

// --- mouse ---
struct ActiveRegion {
  // 0-based screen cells, with right and bottom still inside the region.
  int left, top, right, bottom;
  KeyCode leftCode, rightCode;
  uint8_t flags;
};

constexpr uint64_t kDoubleClickMs = 275;
constexpr uint64_t kRepeatMs = 100;

struct MouseState {
  bool enabled = true;
  bool pointerHidden = false;
  // The caller's table, not owned. Clicks are looked up in the converted copy, so an edit of the
  // table takes effect only through another setMouseRegions.
  MouseRegion* source = nullptr;
  std::vector<ActiveRegion> regions;  // converted entries, in table order
  bool hasCatchAll = false;
  ActiveRegion catchAll{};
  // Per button (0 left, 1 right): held down, and where it went down.
  bool down[2] = {false, false};
  int downRow[2] = {0, 0};
  int downCol[2] = {0, 0};
  // The previous event, for double clicks.
  bool havePrevious = false;
  uint64_t previousMs = 0;
  int previousCol = -1;
  int previousRow = -1;
  // Auto-repeat while a button is held on a repeating region.
  bool repeating = false;
  int repeatButton = 0;
  KeyCode repeatCode = 0;
  uint64_t nextRepeatMs = 0;
};
MouseState g_mouse;

int convertRow(int value, int rows) {
  // With 25 rows 101 gives row 24 and 102 gives row 23; 255 passes through as a marker.
  return value > 100 && value != 255 ? rows - (value - 100) : value;
}
int convertCol(int value, int cols) {
  // 120 stands for the centre: column 40 of 80, column 66 of 132.
  return value > 80 && value != 255 ? value + cols / 2 - 120 : value;
}

// The first match in table order wins, so where regions overlap the earlier entry gets the click.
// A switched-off entry is passed over and lets later ones or the catch-all answer.
const ActiveRegion* regionAt(int col, int row) {
  for (const ActiveRegion& r : g_mouse.regions) {
    if (r.flags == REGION_OFF) continue;
    if (col >= r.left && col <= r.right && row >= r.top && row <= r.bottom) return &r;
  }
  return g_mouse.hasCatchAll ? &g_mouse.catchAll : nullptr;
}

KeyCode asDoubleClick(KeyCode code) {
  if (code == MOUSE_LEFT) return MOUSE_DOUBLE_LEFT;
  // A double click on any of these 31 menu codes acts as Enter; codes not handled here stay as
  // they are, so a quick second click simply repeats them.
  if (code >= KEY_MENU_CLICK && code <= KEY_MENU_CLICK + 30) return KEY_ENTER;
  return code;
}

// A wheel step scrolls a list: only over a list area (whose left button
// gives the list click), so that dialogs and menus never see it.
KeyCode translateWheel(const MouseEvent& m) {
  const ActiveRegion* region = regionAt(m.col, m.row);
  if (!region || region->leftCode != MOUSE_LEFT) return 0;
  mouseRow = m.row;
  mouseCol = m.col;
  return m.wheel < 0 ? KEY_WHEEL_UP : KEY_WHEEL_DOWN;
}

// One mouse event: the click it produces, or 0.
KeyCode translateMouse(const MouseEvent& m, uint64_t now) {
  // Leaves before the button and double-click state is touched, so a wheel step between two clicks
  // does not separate them.
  if (m.wheel != 0) return translateWheel(m);
  KeyCode produced = 0;
  for (int b = 0; b < 2; ++b) {
    unsigned bit = b == 0 ? MOUSE_BUTTON_LEFT : MOUSE_BUTTON_RIGHT;
    if (!(m.buttons & bit)) {
      g_mouse.down[b] = false;
      if (g_mouse.repeating && g_mouse.repeatButton == b) g_mouse.repeating = false;
      continue;
    }
    // Compared with the button's position at its last event, not where it first went down.
    // Movement along the row gives no new click, but dragging to another row counts as a fresh
    // press there.
    bool stillHeld =
        g_mouse.down[b] && g_mouse.downRow[b] == m.row && std::abs(m.col - g_mouse.downCol[b]) < 200;
    g_mouse.down[b] = true;
    g_mouse.downRow[b] = m.row;
    g_mouse.downCol[b] = m.col;
    if (stillHeld) continue;
    const ActiveRegion* region = regionAt(m.col, m.row);
    if (!region) continue;
    KeyCode code = b == 0 ? region->leftCode : region->rightCode;
    if (code == 0) continue;
    if (region->flags == REGION_REPEAT) {
      // The press itself is delivered at once; the first repeat follows kRepeatMs later.
      g_mouse.repeating = true;
      g_mouse.repeatButton = b;
      g_mouse.repeatCode = code;
      g_mouse.nextRepeatMs = now + kRepeatMs;
    } else if (g_mouse.repeating && g_mouse.repeatButton == b) {
      // The held button was dragged onto a region that does not repeat.
      g_mouse.repeating = false;
    }
    // The time runs from the previous event, which may be the release: press at 0, release at 100
    // and press at 300 ms is a double click, since 200 is below 275.
    bool isDouble = b == 0 && g_mouse.havePrevious && now - g_mouse.previousMs < kDoubleClickMs &&
                    g_mouse.previousCol == m.col && g_mouse.previousRow == m.row;
    produced = isDouble ? asDoubleClick(code) : code;
    mouseRow = m.row;
    mouseCol = m.col;
  }
  // Done for releases and clicks without a region too, so any button event elsewhere breaks a
  // double click.
  g_mouse.havePrevious = true;
  g_mouse.previousMs = now;
  g_mouse.previousCol = m.col;
  g_mouse.previousRow = m.row;
  return produced;
}

}  // namespace

namespace inter {

KeyCode translateMouseEvent(const MouseEvent& event, uint64_t now) {
  return g_mouse.enabled ? translateMouse(event, now) : 0;
}

bool mouseEnabled() {
  return g_mouse.enabled;
}

bool mouseRepeatDue(uint64_t now, KeyCode& code) {
  if (!g_mouse.repeating || now < g_mouse.nextRepeatMs) return false;
  // After a slow caller the repeat goes on from now, without a burst.
  g_mouse.nextRepeatMs += kRepeatMs;
  // With a repeat due at 1000, a call at 1050 sets the next to 1100; a call at 1350 would leave
  // 1100 in the past, so it becomes 1450.
  if (g_mouse.nextRepeatMs <= now) g_mouse.nextRepeatMs = now + kRepeatMs;
  code = g_mouse.repeatCode;
  return true;
}

int mouseRepeatWaitMs(uint64_t now) {
  if (!g_mouse.repeating) return -1;
  return now >= g_mouse.nextRepeatMs ? 0 : static_cast<int>(g_mouse.nextRepeatMs - now);
}

void forgetMouseHistory() {
  g_mouse.havePrevious = false;
}

void resetMouse() {
  g_mouse = MouseState{};
}

}  // namespace inter

void setMouseRegions(MouseRegion* table) {
  g_mouse.source = table;
  g_mouse.regions.clear();
  g_mouse.hasCatchAll = false;
  // Returns before console() is used, so switching the regions off needs no screen.
  if (!table) return;
  int cols = console().cols();
  int rows = console().rows();
  for (int i = 0; i < MAX_MOUSE_REGIONS; ++i) {
    const MouseRegion& r = table[i];
    // Tested before the top row, so a catch-all entry needs a left column other than 255.
    if (r.left == REGION_END) break;
    ActiveRegion a{convertCol(r.left, cols),
                   convertRow(r.top, rows),
                   convertCol(r.right, cols),
                   convertRow(r.bottom, rows),
                   r.leftCode,
                   r.rightCode,
                   r.flags};
    // The catch-all ends the search for entries; whatever follows it in the table is ignored.
    if (r.top == 255) {
      g_mouse.hasCatchAll = true;
      g_mouse.catchAll = a;
      break;
    }
    g_mouse.regions.push_back(a);
  }
}

MouseRegion* activeMouseRegions() {
  return g_mouse.source;
}

MouseRegion screenRegion(int left, int top, int right, int bottom, KeyCode leftCode, KeyCode rightCode,
                         uint8_t flags) {
  int cols = hasConsole() ? console().cols() : 80;
  int rows = hasConsole() ? console().rows() : 25;
  auto encodeCol = [cols](int c) {
    if (c <= 80) return static_cast<uint8_t>(std::max(c, 0));
    // The inverse of convertCol: on 132 columns, column 100 is stored as 154 and comes back as 154
    // + 66 - 120 = 100. The clamp keeps the value in the centred range and off the marker 255.
    return static_cast<uint8_t>(std::clamp(c - cols / 2 + 120, 81, 254));
  };
  auto encodeRow = [rows](int r) {
    if (r <= 100) return static_cast<uint8_t>(std::max(r, 0));
    // The inverse of convertRow: on 120 rows, row 115 is stored as 105 and comes back as 120 - 5.
    return static_cast<uint8_t>(std::clamp(100 + rows - r, 101, 254));
  };
  return MouseRegion{encodeCol(left), encodeRow(top), encodeCol(right), encodeRow(bottom), leftCode,
                     rightCode,       flags};
}

void clearMouseRegions(MouseRegion* table) {
  if (!table) return;
  // Stops at the terminator and leaves it in place, so the table can still be searched and filled
  // again.
  for (int i = 0; i < MAX_MOUSE_REGIONS && table[i].left != REGION_END; ++i) table[i] = MouseRegion{};
  if (table == g_mouse.source) {
    // The entries stay but have no codes, so they produce no click.
    for (ActiveRegion& a : g_mouse.regions) a = ActiveRegion{};
    g_mouse.hasCatchAll = false;
  }
}

void startMouse() {
  g_mouse.enabled = true;
}
void stopMouse() {
  g_mouse.enabled = false;
  g_mouse.repeating = false;
  // Releases are not seen while translation is off; a button left marked as down could make the
  // next press look still held and swallow it.
  g_mouse.down[0] = g_mouse.down[1] = false;
}
void hidePointer() {
  g_mouse.pointerHidden = true;
}
void showPointer() {
  g_mouse.pointerHidden = false;
}
bool pointerHidden() {
  return g_mouse.pointerHidden;
}

}  // namespace kx
