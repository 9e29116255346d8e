// The screen buffer and the window stack. Every routine writes cells into
// the buffer first and then shows the cells it changed; compound operations
// defer the showing and show each row of their area once at the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace kx {

// --- geometry -------------------------------------------------------------

extern int screenCols;  // 80 x 25 until the console says otherwise
extern int screenRows;
// 2, 3 or 4: 3 and above allow 50/60 lines, 4 also 132 columns. A terminal
// is class 4.
extern int videoClass;
int videoClassForDisplayType(int displayType);

// --- window record --------------------------------------------------------

inline constexpr uint32_t WIN_DOUBLE = 0x01;
inline constexpr uint32_t WIN_SINGLE = 0x02;
inline constexpr uint32_t WIN_BLOCK = 0x04;
inline constexpr uint32_t WIN_FRAME_BITS = 0x07;
inline constexpr uint32_t WIN_SHADOW = 0x08;
inline constexpr uint32_t WIN_CLEAR = 0x10;
inline constexpr uint32_t WIN_FILL = 0x20;
inline constexpr uint32_t WIN_KEEP_CURSOR = 0x40;
inline constexpr uint32_t WIN_HSCROLL = 0x80;
inline constexpr uint32_t WIN_VSCROLL = 0x100;

struct FrameSet;

struct Window {
  int32_t col;  // top-left corner, 0-based screen cell
  int32_t row;
  int32_t cursorCol;  // text cursor relative to col/row
  int32_t cursorRow;
  int32_t width;  // frame included
  int32_t height;
  uint8_t textAttr;
  uint8_t frameAttr;
  const FrameSet* frameSet;
  uint32_t flags;
  Cell* saveBuffer;  // (height+1) rows of (width+1) cells
  uint8_t inUse;
  Window* below;
  const char* title;  // not copied: the caller keeps it alive
  int32_t helpTopic;
};

inline bool hasFrame(const Window* w) {
  return (w->flags & WIN_FRAME_BITS) != 0;
}

// The window all text primitives act on (null before the first one).
extern Window* currentWindow;

// --- screen buffer and refresh --------------------------------------------

// The cells output goes to: the console's buffer, or the private buffer of
// shadow-buffer mode.
Cell* screenBuffer();
inline Cell& screenCell(int col, int row) {
  return screenBuffer()[row * screenCols + col];
}

void refreshScreen();
void refreshRows(int first, int count);
void refreshCells(int col, int row, int count);
// Rows row..row+height, width+1 cells each (the shadow included).
void refreshWindow(const Window* w);

// Deferral levels: 0 show at once, 1 compound operation, 2 menu build.
void beginDeferredRefresh(int level);
int endDeferredRefresh(int level);
bool isRefreshDeferred();
int deferralLevel();

// While active, output goes to a private full-screen buffer and nothing is
// shown.
void beginShadowBuffer();
void endShadowBuffer();
bool inShadowBuffer();

// --- windows --------------------------------------------------------------

// Window positions are 1-based screen coordinates. 0, or -1 when memory
// could not be had (already reported). A slot that holds a record re-shows
// it with the image it had when hidden (the record keeps its size).
int openWindow(Window** slot, int col, int row, int width, int height, uint8_t textAttr, uint8_t frameAttr,
               uint32_t flags, const char* title);
// Restores what lies under w and pops it; the record stays (null: current).
// A window that is not open is left alone.
void hideWindow(Window* w);
// Hides, then frees the record (null: current; nothing without one); a
// hidden window is freed without touching the screen.
void closeWindow(Window* w);
// closeWindow, then clears the slot.
void closeWindowSlot(Window** slot);
// Frees the record and its save buffer without touching the stack.
void freeWindowRecord(Window* w);

// Owns one window of the stack and closes it when it goes, so that windows
// held by handles declared one after the other close in reverse order of
// opening. Moving hands the window on.
class WindowHandle {
 public:
  WindowHandle() = default;
  ~WindowHandle() { close(); }
  WindowHandle(const WindowHandle&) = delete;
  WindowHandle& operator=(const WindowHandle&) = delete;
  WindowHandle(WindowHandle&& other) noexcept : window_(other.window_) { other.window_ = nullptr; }
  WindowHandle& operator=(WindowHandle&& other) noexcept;
  // openWindow into the handle: 0, or -1 when memory could not be had.
  [[nodiscard]] int open(int col, int row, int width, int height, uint8_t textAttr, uint8_t frameAttr,
                         uint32_t flags, const char* title);
  // Closes the window now (nothing when none is open).
  void close();
  Window* get() const { return window_; }
  Window* operator->() const { return window_; }
  explicit operator bool() const { return window_ != nullptr; }
  // The slot itself, for the functions that open and close a window in the
  // slot they are given (the tree); what they leave open the handle closes.
  Window*& slot() { return window_; }

 private:
  Window* window_ = nullptr;
};
// Gives the current window another help topic for a scope, so that the
// dialogs opened meanwhile take it over (0 leaves the topic alone); the
// old topic comes back when the scope ends, should the window still be
// open.
class HelpTopicScope {
 public:
  explicit HelpTopicScope(int topic);
  ~HelpTopicScope();
  HelpTopicScope(const HelpTopicScope&) = delete;
  HelpTopicScope& operator=(const HelpTopicScope&) = delete;

 private:
  Window* window_ = nullptr;
  int32_t saved_ = 0;
};

// Pops and frees without restoring the screen.
void discardWindow(Window* w);
// Makes w current for output without touching the stack.
void selectWindow(Window* w);

// --- text primitives on the current window --------------------------------

void setCursor(int col, int row);

inline constexpr int PUT_PAD = 0x01;
inline constexpr int PUT_ABSOLUTE = 0x02;  // column 1-based, row 0-based
inline constexpr int PUT_CHARS_ONLY = 0x04;
inline constexpr int PUT_FRAME_ATTR = 0x08;
inline constexpr int PUT_ALIGN_NAME = 0x10;

// Writes text at (col,row) into at most last+1 cells (last is the index of
// the last cell, not a width) and shows those cells. Holds the screen lock.
void putText(std::string_view text, int col, int row, int last, int mode);
// The same without the lock and with a limit on the source characters
// (maxChars < 0: no limit).
void putTextUnlocked(std::string_view text, int col, int row, int last, int mode, int maxChars);
inline void putTextAbs(std::string_view text, int col, int row, int last) {
  putText(text, col, row, last, PUT_ABSOLUTE | PUT_CHARS_ONLY);
}
// The name with blanks before its last dot so 8.3 names line up.
std::string alignFileName(std::string_view name);

inline constexpr int PRINT_PAD = 1;
inline constexpr int PRINT_NO_WRAP = 32;
// TTY output from (col,row): "^x" shows x in the hotkey colour.
void printText(int col, int row, std::string_view text, int width, int mode);
// One TTY character (a Unicode scalar) at the text cursor.
void putChar(char32_t ch);

void clearWindow(Window* w, char32_t fill);
void clearCurrentWindow();
void scrollUp();
void scrollDown();

// One line of w at (col,row), padded to the window's width: with joinDir = 1
// dir, "/" and name, else name. Nothing for a null window.
void putLine(Window* w, const char* name, int joinDir, int col, int row, const char* dir);

// --- standard windows -----------------------------------------------------

int openBackground(Window** slot);
void closeBackground(Window* w);
int openInfoWindow(Window** slot, const char* title);
void closeInfoWindow(Window* w);
int openListWindow(Window** slot, uint8_t attr);
void closeListWindow(Window* w);

// --- snapshots ------------------------------------------------------------

// A copy of all cells (ends the program when memory is short).
Cell* saveScreen();
// Copies back, frees and shows.
void restoreScreen(Cell* buf);
void restoreScreenSized(Cell* buf, int rows, int cols);
// count rows of width cells at 1-based (col,row) from a full-screen copy.
void restoreScreenRows(const Cell* buf, int col, int row, int width, int count);
void takeSnapshot();
void restoreSnapshot();

// --- colour slots ---------------------------------------------------------

inline constexpr int COLOR_SLOT_COUNT = 23;
enum ColorSlot : int {
  COLOR_MESSAGE = 0,
  COLOR_PROGRAM = 1,
  COLOR_MAIN = 2,
  COLOR_MAIN_FRAME = 3,
  COLOR_QUESTION = 4,
  COLOR_UNUSED_5 = 5,
  COLOR_ERROR = 6,
  COLOR_MENU_FRAME = 7,
  COLOR_MENU = 8,
  COLOR_CURRENT = 9,
  COLOR_SELECTED_FILE = 10,
  COLOR_SELECTED_DIR = 11,
  COLOR_NORMAL = 12,
  COLOR_INFO = 13,
  COLOR_UNUSED_14 = 14,
  COLOR_HOTKEY = 15,
  COLOR_MENU_BAR = 16,
  COLOR_DIRECTORY = 17,
  COLOR_TREE = 18,
  COLOR_TREE_FRAME = 19,
  COLOR_EDITOR = 20,
  COLOR_BACKGROUND = 21,
};
extern uint8_t colorSlots[COLOR_SLOT_COUNT];
extern const uint8_t DEFAULT_COLORS[COLOR_SLOT_COUNT];
extern const uint8_t MONO_COLORS[COLOR_SLOT_COUNT];
// selector 1: monochrome defaults; anything else: colour defaults.
void applyDefaultColors(int selector);
inline uint8_t slotAttr(int slot) {
  return colorSlots[slot];
}

// --- screen start and end -------------------------------------------------

// The setup's video mode number (0-6; above 6 keeps the mode in force).
extern int videoModeNumber;
// Asks for the mode's size where the video class allows it, then takes the
// size in force from the console.
void setVideoMode(int number);
// Reads the size again (after a child program or a resize).
void readScreenSize();
void initScreen(int full);
void endScreen();

// 0 normal, 1 insert, 2 hidden, 3 off screen.
void setCursorShape(int shape);

// Back to the state before initScreen, for tests on a fresh console.
void resetScreenForTesting();

}  // namespace kx
