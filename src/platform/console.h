// The console: a directly writable buffer of character cells with ranged
// show, the cursor, the bell, and non-blocking keyboard and mouse input.
// The terminal back-end (posix/terminal_console) is the only code that
// knows about termios and escape sequences; tests use MemoryConsole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keycodes.h"

namespace kx {

// One screen cell: a Unicode scalar and an attribute byte (low nibble
// foreground, high nibble background; bright backgrounds are on, so bit 7
// is a light background, not blinking). A wide character (two cells) sits
// in its first cell; the cell to its right holds WIDE_CONTINUATION.
struct Cell {
  char32_t ch = U' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

inline constexpr char32_t WIDE_CONTINUATION = 0;

enum class CursorShape { Normal, Insert, Hidden };

// Mouse buttons as bits of MouseEvent::buttons.
inline constexpr unsigned MOUSE_BUTTON_LEFT = 1;
inline constexpr unsigned MOUSE_BUTTON_RIGHT = 2;

struct MouseEvent {
  int col = 0;  // 0-based screen cell
  int row = 0;
  unsigned buttons = 0;  // buttons held down after this event
  bool motion = false;   // pointer moved (with or without buttons)
  int wheel = 0;         // one step of the wheel: -1 up, +1 down (buttons unchanged)
};

struct InputEvent {
  enum class Type { None, Key, Mouse, Modifiers, Resize };
  Type type = Type::None;
  KeyCode key = 0;    // Type::Key: the decoded key code
  MouseEvent mouse;   // Type::Mouse
  bool ctrl = false;  // Type::Modifiers: Ctrl and Alt state now
  bool alt = false;
  bool operator==(const InputEvent& o) const {
    return type == o.type && key == o.key && mouse.col == o.mouse.col && mouse.row == o.mouse.row &&
           mouse.buttons == o.mouse.buttons && mouse.motion == o.mouse.motion &&
           mouse.wheel == o.mouse.wheel && ctrl == o.ctrl && alt == o.alt;
  }
};

class Console {
 public:
  virtual ~Console() = default;

  // Geometry of the screen (the terminal's size is the mode in force).
  virtual int cols() const = 0;
  virtual int rows() const = 0;
  // Asks for a new size (xterm window operation on terminals) and reads back
  // what is in force; returns true when the size changed.
  virtual bool requestSize(int cols, int rows) = 0;
  // Re-reads the size after the terminal was resized; the buffer is resized
  // (cleared) when the size changed. Returns true when it changed.
  virtual bool updateSize() = 0;
  // True once after the terminal reported a change of size.
  virtual bool takeResizePending() = 0;

  // rows() * cols() cells, row after row; written directly by the screen
  // layer, made visible with show().
  virtual Cell* buffer() = 0;
  // Makes cells [offset, offset+count) of the buffer visible.
  virtual void show(int offset, int count) = 0;
  void showAll() { show(0, cols() * rows()); }
  // The displayed contents are unknown (after a child program); the next
  // show of a cell writes it even if it seems unchanged.
  virtual void invalidate() = 0;

  virtual void setCursorPos(int col, int row) = 0;
  virtual void cursorPos(int& col, int& row) const = 0;
  virtual void setCursorShape(CursorShape shape) = 0;

  // Bright backgrounds (on while the program runs) or blinking.
  virtual void setBrightBackgrounds(bool on) = 0;
  virtual void beep(int frequencyHz, int durationMs) = 0;

  // Non-blocking input: returns false when nothing is waiting.
  virtual bool pollEvent(InputEvent& event) = 0;
  // Waits up to timeoutMs for an event.
  virtual bool waitEvent(InputEvent& event, int timeoutMs) = 0;
  // Ctrl and Alt held now, where the console knows (false otherwise).
  virtual bool shiftState(bool& ctrl, bool& alt) = 0;

  // Gives the terminal to a child program: the normal screen ("the screen of
  // the last program") in cooked mode. resume() takes it back and repaints.
  virtual void suspend() = 0;
  virtual void resume() = 0;

  // Shows the screen the last program left (the terminal's normal screen)
  // instead of ours, keeping input as it is; only the last two rows (the
  // command line and the key bar) are still drawn. False where the
  // terminal keeps no such screen.
  virtual bool showPreviousScreen(bool on) {
    (void)on;
    return false;
  }

  // The terminal window's title, where the terminal has one; the title it
  // had before comes back when the program gives the terminal back.
  virtual void setTitle(const std::string& title) { (void)title; }
};

// The console the program uses. Set once at start (terminal) or by a test.
Console& console();
void setConsole(Console* console);
bool hasConsole();

}  // namespace kx
