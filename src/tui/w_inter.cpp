// Input stream: console events become key codes (keys, Ctrl/Alt changes,
// mouse clicks through the active region table), then the global keys are
// handled, the blanker is fed and the macro recorder records. The mouse
// translation and the blanker live in w_inter_mouse.cpp and
// w_inter_blank.cpp.
#include "tui/w_inter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_help.h"
#include "tui/w_inter_internal.h"
#include "tui/w_main.h"
#include "tui/w_screen.h"

namespace kx {

int mouseRow = 0;
int mouseCol = 0;
int keyEmulation = 0;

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

// --- the rest ---
void (*g_userMenuHotkey)() = nullptr;
bool g_inUserMenu = false;
bool g_keyDisplay = false;
std::string g_lastKeyText;  // what the key display showed last

void showKeyCode(const char* text) {
  if (!g_keyDisplay || !hasConsole() || console().rows() <= 22 || console().cols() < 20) return;
  g_lastKeyText = text;
  putText(text, 2, 22, static_cast<int>(charCount(text)) - 1, 2);
}

// The program redraws its screen after each key, the key display's row
// too: the code read last is shown again while the next key is awaited.
void showLastKeyCode() {
  if (!g_keyDisplay || g_lastKeyText.empty()) return;
  std::string text = g_lastKeyText;
  showKeyCode(text.c_str());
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
      if (!inter::mouseEnabled()) return 0;
      if (blankerOn()) {
        // The user could not see what lies under the pointer: the event
        // only wakes the screen.
        stopBlanker();
        inter::forgetMouseHistory();
        return 0;
      }
      return inter::translateMouseEvent(e.mouse, nowMs());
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
    KeyCode repeated = 0;
    if (inter::mouseRepeatDue(now, repeated)) return repeated;
    if (!wait) return 0;
    int repeatWait = inter::mouseRepeatWaitMs(now);
    int timeout = repeatWait >= 0 ? std::max(1, repeatWait) : 20;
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

// Keys typed during a long operation, delivered before anything new.
std::deque<KeyCode> g_keptKeys;
constexpr size_t kMaxKeptKeys = 64;

KeyCode readKeyImpl(bool wait, bool allowMacro) {
  if (!g_keptKeys.empty()) {
    KeyCode kept = g_keptKeys.front();
    g_keptKeys.pop_front();
    return kept;
  }
  for (;;) {
    KeyCode code;
    if (allowMacro && g_macro.playing) {
      if (readKeyImpl(false, false) == KEY_ESC) {
        g_macro.playing = false;
        return 0;
      }
      code = nextMacroCode();
    } else {
      if (wait) showLastKeyCode();
      code = nextRawCode(wait);
      if (code == 0) return 0;
    }
    // The key that wakes the screen does nothing else, not even a global
    // key: the user could not see what it would act on.
    if (blankerOn()) {
      stopBlanker();
      continue;
    }
    if (g_keyDisplay) {
      char text[32];
      std::snprintf(text, sizeof text, " Gesamt %x #", static_cast<unsigned>(code));
      showKeyCode(text);
    }
    if (handleGlobalKey(code) == GlobalKey::Consumed) continue;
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

bool escapePressed() {
  // Only what is new counts; what was kept before stays in front.
  std::deque<KeyCode> kept;
  kept.swap(g_keptKeys);
  bool escape = false;
  for (KeyCode code; (code = readKeyImpl(false, false)) != 0;) {
    if (code == KEY_ESC) {
      escape = true;
      break;
    }
    if (code != KEY_SHIFT_CHANGE && kept.size() < kMaxKeptKeys) kept.push_back(code);
  }
  kept.insert(kept.end(), g_keptKeys.begin(), g_keptKeys.end());
  g_keptKeys.swap(kept);
  return escape;
}

void keepKey(KeyCode key) {
  if (key != 0 && g_keptKeys.size() < kMaxKeptKeys) g_keptKeys.push_back(key);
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

void beep(int frequencyHz, int beepTicks) {
  console().beep(frequencyHz, beepTicks * 55);
}
void sleepTicks(int n) {
  sleepMs(n * 32);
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

void resetInput() {
  g_ctrlHeld = g_altHeld = false;
  inter::resetMouse();
  inter::resetBlanker();
  g_macro = MacroStore{};
  g_keptKeys.clear();
  g_userMenuHotkey = nullptr;
  g_inUserMenu = false;
  g_keyDisplay = false;
  g_lastKeyText.clear();
  keyEmulation = 0;
}

}  // namespace kx
