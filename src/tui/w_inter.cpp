// Input stream: console events become key codes (keys, Ctrl/Alt changes,
// mouse clicks through the active region table), then the global keys are
// handled, the blanker is fed and the macro recorder records.
#include "tui/w_inter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_help.h"
#include "tui/w_main.h"
#include "tui/w_screen.h"

namespace kx {

int mouseRow = 0;
int mouseCol = 0;
int keyEmulation = 0;
std::atomic<int> ticks{0};
std::atomic<int> lastActivity{0};
std::atomic<int> blankerDelay{300};

namespace {

// --- shift state ---
bool g_ctrlHeld = false;
bool g_altHeld = false;

// Takes a new Ctrl/Alt state; true when the flags changed.
bool takeShiftState(bool ctrl, bool alt) {
  bool newCtrl = ctrl && !alt;
  bool newAlt = alt && !ctrl;
  bool changed = newCtrl != g_ctrlHeld || newAlt != g_altHeld;
  g_ctrlHeld = newCtrl;
  g_altHeld = newAlt;
  return changed;
}

// --- mouse ---
struct ActiveRegion {
  int left, top, right, bottom;
  KeyCode leftCode, rightCode;
  uint8_t flags;
};

constexpr uint64_t kDoubleClickMs = 275;
constexpr uint64_t kRepeatMs = 100;

struct MouseState {
  bool enabled = true;
  bool pointerHidden = false;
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
  return value > 100 && value != 255 ? rows - (value - 100) : value;
}
int convertCol(int value, int cols) {
  return value > 80 && value != 255 ? value + cols / 2 - 120 : value;
}

const ActiveRegion* regionAt(int col, int row) {
  for (const ActiveRegion& r : g_mouse.regions) {
    if (r.flags == REGION_OFF) continue;
    if (col >= r.left && col <= r.right && row >= r.top && row <= r.bottom) return &r;
  }
  return g_mouse.hasCatchAll ? &g_mouse.catchAll : nullptr;
}

KeyCode asDoubleClick(KeyCode code) {
  if (code == MOUSE_LEFT) return MOUSE_DOUBLE_LEFT;
  if (code >= KEY_MENU_CLICK && code <= KEY_MENU_CLICK + 30) return KEY_ENTER;
  return code;
}

// One mouse event: the click it produces, or 0.
KeyCode translateMouse(const MouseEvent& m, uint64_t now) {
  KeyCode produced = 0;
  for (int b = 0; b < 2; ++b) {
    unsigned bit = b == 0 ? MOUSE_BUTTON_LEFT : MOUSE_BUTTON_RIGHT;
    if (!(m.buttons & bit)) {
      g_mouse.down[b] = false;
      if (g_mouse.repeating && g_mouse.repeatButton == b) g_mouse.repeating = false;
      continue;
    }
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
      g_mouse.repeating = true;
      g_mouse.repeatButton = b;
      g_mouse.repeatCode = code;
      g_mouse.nextRepeatMs = now + kRepeatMs;
    } else if (g_mouse.repeating && g_mouse.repeatButton == b) {
      g_mouse.repeating = false;
    }
    bool isDouble = b == 0 && g_mouse.havePrevious && now - g_mouse.previousMs < kDoubleClickMs &&
                    g_mouse.previousCol == m.col && g_mouse.previousRow == m.row;
    produced = isDouble ? asDoubleClick(code) : code;
    mouseRow = m.row;
    mouseCol = m.col;
  }
  g_mouse.havePrevious = true;
  g_mouse.previousMs = now;
  g_mouse.previousCol = m.col;
  g_mouse.previousRow = m.row;
  return produced;
}

// --- macros ---
struct MacroStore {
  KeyCode codes[MACRO_CAPACITY] = {};
  int length = 0;
  int recorded = 0;
  bool recording = false;
  bool playing = false;
  int position = 0;
  int remaining = 0;
};
MacroStore g_macro;

// --- blanker ---
struct BlankerState {
  std::atomic<bool> on{false};
  std::vector<Cell> saved;
  int savedCols = 0;
  int savedRows = 0;
  int step = 0;
  bool havePick = false;
  int pickCol = 0;
  int pickRow = 0;
  int bannerCol = 0;
  int bannerRow = 0;
  uint8_t bannerAttr = 0;
  uint32_t seed = 1;
};
BlankerState g_blanker;

// --- the rest ---
void (*g_userMenuHotkey)() = nullptr;
bool g_inUserMenu = false;
bool g_keyDisplay = false;

void showKeyCode(const char* text) {
  if (!g_keyDisplay || !hasConsole()) return;
  putText(text, 2, 22, static_cast<int>(charCount(text)) - 1, 2);
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading console events

namespace {

// One console event as a key code, or 0 when it gives none.
KeyCode translateEvent(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Key:
      return e.key;
    case InputEvent::Type::Modifiers:
      return takeShiftState(e.ctrl, e.alt) ? KEY_SHIFT_CHANGE : 0;
    case InputEvent::Type::Mouse:
      if (!g_mouse.enabled) return 0;
      if (g_blanker.on) {
        // The user could not see what lies under the pointer: the event
        // only wakes the screen.
        stopBlanker();
        g_mouse.havePrevious = false;
        return 0;
      }
      return translateMouse(e.mouse, nowMs());
    case InputEvent::Type::Resize:
      // Lets the caller redraw and notice the new size.
      return KEY_SHIFT_CHANGE;
    default:
      return 0;
  }
}

// The next raw code from the console, the mouse repeat or the shift state;
// 0 only when wait is false and nothing is there.
KeyCode nextRawCode(bool wait) {
  for (;;) {
    InputEvent e;
    while (console().pollEvent(e)) {
      KeyCode code = translateEvent(e);
      if (code != 0) return code;
    }
    bool ctrl = false;
    bool alt = false;
    if (console().shiftState(ctrl, alt) && takeShiftState(ctrl, alt)) return KEY_SHIFT_CHANGE;
    uint64_t now = nowMs();
    if (g_mouse.repeating && now >= g_mouse.nextRepeatMs) {
      g_mouse.nextRepeatMs += kRepeatMs;
      return g_mouse.repeatCode;
    }
    if (!wait) return 0;
    int timeout = g_mouse.repeating ? static_cast<int>(g_mouse.nextRepeatMs - now) : 20;
    if (console().waitEvent(e, timeout)) {
      KeyCode code = translateEvent(e);
      if (code != 0) return code;
      continue;
    }
    // A console that does not wait (tests) lets the time pass here.
    if (nowMs() == now) sleepMs(timeout);
  }
}

void flashMacroStatus(const char* text, int ms) {
  Window* status = nullptr;
  openStatus(&status, "%s", text);
  sleepMs(ms);
  closeStatus(status);
}

void toggleRecording() {
  if (!g_macro.recording) {
    g_macro.length = 0;
    g_macro.recorded = 0;
    flashMacroStatus("Macro Anfang", 320);
    g_macro.recording = true;
    return;
  }
  flashMacroStatus("Macro Ende", 320);
  g_macro.recording = false;
  g_macro.length = g_macro.recorded;
}

void record(KeyCode code) {
  if (g_macro.recorded >= MACRO_CAPACITY) {
    g_macro.recording = false;
    g_macro.length = MACRO_CAPACITY;
    flashMacroStatus(" Macro zu lang, Aufzeichnung beendet ! ", 1280);
    return;
  }
  g_macro.codes[g_macro.recorded++] = code;
}

bool macroPlayable() {
  if (g_macro.playing || g_macro.recording || g_macro.length == 0) {
    showMessage("Macro nicht definiert");
    return false;
  }
  return true;
}

void startPlaying(int count) {
  if (count <= 0) return;
  g_macro.playing = true;
  g_macro.position = 0;
  g_macro.remaining = count;
}

void askAndPlay() {
  if (!macroPlayable()) return;
  std::string count = "1";
  int col = currentWindow ? currentWindow->col + 1 + 10 : 11;
  int row = currentWindow ? currentWindow->row + 1 + 10 : 11;
  bool wasInsert = insertMode();
  setCharRange(CHARS_DIGITS);
  KeyCode key = inputBox(count, "Anzahl: ", col, row, 20, 15);
  setCharRange(CHARS_ANY);
  setInsertMode(wasInsert);
  if (key == KEY_ENTER) startPlaying(std::atoi(count.c_str()));
}

KeyCode nextMacroCode() {
  KeyCode code = g_macro.codes[g_macro.position++];
  if (g_macro.position >= g_macro.length) {
    g_macro.position = 0;
    if (--g_macro.remaining <= 0) g_macro.playing = false;
  }
  return code;
}

enum class GlobalKey { Consumed, Deliver };

GlobalKey handleGlobalKey(KeyCode code) {
  switch (code) {
    case F1:
      if (helpShowing()) {
        beep(3000, 1);
      } else {
        showHelp(currentWindow ? currentWindow->helpTopic : 0);
      }
      return GlobalKey::Consumed;
    case ALT_F7:
      if (keyEmulation != 0) return GlobalKey::Deliver;
      if (g_userMenuHotkey && !g_inUserMenu) {
        g_inUserMenu = true;
        g_userMenuHotkey();
        g_inUserMenu = false;
      }
      return GlobalKey::Consumed;
    case ALT_1:
      toggleRecording();
      return GlobalKey::Consumed;
    case ALT_2:
      askAndPlay();
      return GlobalKey::Consumed;
    case ALT_3:
      if (macroPlayable()) startPlaying(1);
      return GlobalKey::Consumed;
    case SHIFT_F9:
      heapDump();
      return GlobalKey::Deliver;
    case ALT_F9:
      showMessage("Freier Speicher %ld Bytes", static_cast<long>(freeMemory()));
      return GlobalKey::Deliver;
    case ALT_F10:
      screenshot();
      return GlobalKey::Deliver;
    default:
      return GlobalKey::Deliver;
  }
}

KeyCode readKeyImpl(bool wait, bool allowMacro) {
  for (;;) {
    KeyCode code;
    if (allowMacro && g_macro.playing) {
      if (readKeyImpl(false, false) == KEY_ESC) {
        g_macro.playing = false;
        return 0;
      }
      code = nextMacroCode();
    } else {
      code = nextRawCode(wait);
      if (code == 0) return 0;
    }
    if (g_keyDisplay) {
      char text[32];
      std::snprintf(text, sizeof text, " Gesamt %x #", static_cast<unsigned>(code));
      showKeyCode(text);
    }
    if (handleGlobalKey(code) == GlobalKey::Consumed) continue;
    if (g_blanker.on) {
      stopBlanker();
      continue;
    }
    noteActivity();
    if (g_macro.recording) record(code);
    return code;
  }
}

}  // namespace

KeyCode readKey() {
  return readKeyImpl(true, true);
}
KeyCode pollKey() {
  return readKeyImpl(false, false);
}

void flushKeys() {
  showKeyCode("Flushkey");
  while (pollKey() != 0) {
  }
}

KeyCode waitKey(int n) {
  uint64_t end = nowMs() + static_cast<uint64_t>(n) * 32;
  for (;;) {
    KeyCode code = pollKey();
    if (code != 0) return code;
    if (nowMs() >= end) return 0;
    sleepMs(1);
  }
}

bool ctrlHeld() {
  return g_ctrlHeld;
}
bool altHeld() {
  return g_altHeld;
}

int altLetter(KeyCode code, int keepOther) {
  static const char kTopRow[] = "QWERTYUIOP";    // 272-281
  static const char kMiddleRow[] = "ASDFGHJKL";  // 286-294
  static const char kBottomRow[] = "ZXCVBNM";    // 300-306
  if (code >= ALT_Q && code <= ALT_P) return kTopRow[code - ALT_Q];
  if (code >= ALT_A && code <= ALT_L) return kMiddleRow[code - ALT_A];
  if (code >= ALT_Z && code <= ALT_M) return kBottomRow[code - ALT_Z];
  return keepOther == 1 ? code : 0;
}

void setMouseRegions(MouseRegion* table) {
  g_mouse.source = table;
  g_mouse.regions.clear();
  g_mouse.hasCatchAll = false;
  if (!table) return;
  int cols = console().cols();
  int rows = console().rows();
  for (int i = 0; i < MAX_MOUSE_REGIONS; ++i) {
    const MouseRegion& r = table[i];
    if (r.left == REGION_END) break;
    ActiveRegion a{convertCol(r.left, cols),
                   convertRow(r.top, rows),
                   convertCol(r.right, cols),
                   convertRow(r.bottom, rows),
                   r.leftCode,
                   r.rightCode,
                   r.flags};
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
    return static_cast<uint8_t>(std::clamp(c - cols / 2 + 120, 81, 254));
  };
  auto encodeRow = [rows](int r) {
    if (r <= 100) return static_cast<uint8_t>(std::max(r, 0));
    return static_cast<uint8_t>(std::clamp(100 + rows - r, 101, 254));
  };
  return MouseRegion{encodeCol(left), encodeRow(top), encodeCol(right), encodeRow(bottom), leftCode,
                     rightCode,       flags};
}

void clearMouseRegions(MouseRegion* table) {
  if (!table) return;
  for (int i = 0; i < MAX_MOUSE_REGIONS && table[i].left != REGION_END; ++i) table[i] = MouseRegion{};
  if (table == g_mouse.source) {
    for (ActiveRegion& a : g_mouse.regions) a = ActiveRegion{};
    g_mouse.hasCatchAll = false;
  }
}

void beep(int frequencyHz, int beepTicks) {
  console().beep(frequencyHz, beepTicks * 55);
}
void sleepTicks(int n) {
  sleepMs(n * 32);
}

void startMouse() {
  g_mouse.enabled = true;
}
void stopMouse() {
  g_mouse.enabled = false;
  g_mouse.repeating = false;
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

void setUserMenuHotkey(void (*callback)()) {
  g_userMenuHotkey = callback;
}
void setKeyDisplay(bool on) {
  g_keyDisplay = on;
}

bool macroRecording() {
  return g_macro.recording;
}
bool macroPlaying() {
  return g_macro.playing;
}
int macroLength() {
  return g_macro.length;
}
KeyCode macroCode(int index) {
  return index >= 0 && index < MACRO_CAPACITY ? g_macro.codes[index] : 0;
}

// ---------------------------------------------------------------------------
// Screen blanker

namespace {

constexpr char32_t kDot = 0xB7;  // CP850 0xFA, the middle dot

// 0 ... 32767, a linear congruential generator as C libraries have it.
int nextRandom() {
  g_blanker.seed = g_blanker.seed * 1103515245u + 12345u;
  return static_cast<int>((g_blanker.seed >> 16) & 0x7FFF);
}
int randomIn(int range) {
  return nextRandom() * range / 32767;
}

void clearBlankScreen() {
  Console& c = console();
  std::fill(c.buffer(), c.buffer() + c.cols() * c.rows(), Cell{U' ', 0});
  c.showAll();
}

void putBlankerCell(int col, int row, char32_t ch, uint8_t attr) {
  Console& c = console();
  if (col < 0 || row < 0 || col >= c.cols() || row >= c.rows()) return;
  int offset = row * c.cols() + col;
  c.buffer()[offset] = Cell{ch, attr};
  c.show(offset, 1);
}

char32_t blankerCharAt(int col, int row) {
  Console& c = console();
  if (col < 0 || row < 0 || col >= c.cols() || row >= c.rows()) return 0;
  return c.buffer()[row * c.cols() + col].ch;
}

void moveDots() {
  int row = randomIn(console().rows() - 1);
  int col = randomIn(78);
  int colour = randomIn(16);
  if (g_blanker.havePick) {
    bool dotBeside = blankerCharAt(g_blanker.pickCol - 1, g_blanker.pickRow) == kDot ||
                     blankerCharAt(g_blanker.pickCol + 1, g_blanker.pickRow) == kDot;
    if (dotBeside) {
      putBlankerCell(g_blanker.pickCol, g_blanker.pickRow, U' ', 0);
    } else {
      putBlankerCell(g_blanker.pickCol, g_blanker.pickRow, kDot,
                     static_cast<uint8_t>(colour > 10 ? 0 : colour));
    }
  }
  putBlankerCell(col, row, kDot, static_cast<uint8_t>(colour));
  g_blanker.havePick = true;
  g_blanker.pickCol = col;
  g_blanker.pickRow = row;
}

}  // namespace

const char* blankerBanner() {
  return "KAVOREX - Taste druecken";
}

void noteActivity() {
  lastActivity = ticks.load();
}

void setBlankerDelay(int minutes) {
  if (minutes <= 0 || minutes >= 30000) minutes = 5;
  blankerDelay = minutes * 60;
}

bool blankerOn() {
  return g_blanker.on;
}

void startBlanker() {
  if (g_blanker.on || !hasConsole()) return;
  MutexGuard lock(MUTEX_SCREEN);
  if (g_blanker.on) return;
  Console& c = console();
  g_blanker.savedCols = c.cols();
  g_blanker.savedRows = c.rows();
  g_blanker.saved.assign(c.buffer(), c.buffer() + c.cols() * c.rows());
  g_blanker.step = 0;
  g_blanker.havePick = false;
  g_blanker.seed = static_cast<uint32_t>(nowMs()) | 1u;
  g_blanker.on = true;
  clearBlankScreen();
}

void blankerStep() {
  if (!g_blanker.on) return;
  MutexGuard lock(MUTEX_SCREEN);
  // The main thread may have stopped it while this thread waited.
  if (!g_blanker.on) return;
  ++g_blanker.step;
  if (g_blanker.step == 1) {
    clearBlankScreen();
    g_blanker.havePick = false;
  }
  moveDots();
  if (g_blanker.step == 60) {
    g_blanker.bannerRow = randomIn(console().rows() - 1);
    g_blanker.bannerCol = 1 + randomIn(19);
    int colour = randomIn(16);
    g_blanker.bannerAttr = static_cast<uint8_t>(colour == 0 ? 5 : colour);
  }
  if (g_blanker.step > 60) {
    std::u32string banner;
    std::string utf8 = blankerBanner();
    for (size_t pos = 0; pos < utf8.size();) banner += decodeUtf8(utf8, pos);
    size_t index = static_cast<size_t>(g_blanker.step - 61);
    if (index < banner.size()) {
      putBlankerCell(g_blanker.bannerCol + static_cast<int>(index), g_blanker.bannerRow, banner[index],
                     g_blanker.bannerAttr);
    }
    if (index + 1 >= banner.size()) g_blanker.step = 0;
  }
}

void stopBlanker() {
  if (!g_blanker.on) return;
  {
    MutexGuard lock(MUTEX_SCREEN);
    if (!g_blanker.on) return;
    Console& c = console();
    if (c.cols() == g_blanker.savedCols && c.rows() == g_blanker.savedRows) {
      std::copy(g_blanker.saved.begin(), g_blanker.saved.end(), c.buffer());
    }
    g_blanker.on = false;
    c.showAll();
  }
  noteActivity();
}

void blankerClockTick(bool childProgramRunning) {
  if (g_blanker.on) {
    blankerStep();
    return;
  }
  if (childProgramRunning) return;
  if (ticks - blankerDelay > lastActivity) startBlanker();
}

void resetInput() {
  g_ctrlHeld = g_altHeld = false;
  g_mouse = MouseState{};
  g_macro = MacroStore{};
  g_blanker.on = false;
  g_blanker.saved.clear();
  g_userMenuHotkey = nullptr;
  g_inUserMenu = false;
  g_keyDisplay = false;
  keyEmulation = 0;
  ticks = 0;
  lastActivity = 0;
  blankerDelay = 300;
}

}  // namespace kx
