// The prompt and input-box wrappers around the line editor: the command
// line kept between calls, one-line prompts and framed boxes with
// " < OK >   < ABBRUCH > ".
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/unicode.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_edit_internal.h"
#include "tui/w_inter.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

using edit::editInInsertMode;
using edit::MouseTableScope;

namespace {

// Null while no command line is open. The window outlives each call and is closed only by
// resetCommandLine.
Window* g_commandWindow = nullptr;
// Used by flags that start at the stored position, such as those of kinds 2 and 3; it is shared by
// all command lines.
int g_commandCursor = 0;

// In flag terms, 34 is EDIT_END_UP and 130 is EDIT_END_MOVES, both starting at the first
// character. 901 is the stored start with EDIT_END_MOVES, EDIT_END_EDIT_KEYS and EDIT_KEEP_PRESET;
// 1157 is the stored start with EDIT_END_MOVES and EDIT_END_SHIFT.
unsigned commandLineFlags(int kind) {
  switch (kind) {
    case 0:
      return 34;
    case 3:
      return 901;
    case 2:
      return 1157;
    default:
      return 130;
  }
}

// The field starts right after a prompt that ends in a blank, else one
// cell later.
int fieldAfter(const char* prompt) {
  // "Name: " has 6 cells and "Name:" has 5, and both put the field at column 7. An empty or null
  // prompt gives column 1.
  std::string p = prompt ? prompt : "";
  int cells = textWidth(p);
  return cells + (p.empty() || p.back() == ' ' ? 1 : 2);
}

// registerBoxRegions counts on this layout: " < OK >" fills cells 0 to 6 and "< ABBRUCH >" cells
// 10 to 20. A changed text needs changed offsets there.
constexpr const char* kBoxButtons = " < OK >   < ABBRUCH > ";

// The field line gives UP, " < OK >" Enter and "< ABBRUCH >" Esc.
void registerBoxRegions(MouseRegion (&table)[4], const Window* w, int buttonRow) {
  // Regions are in screen coordinates: in a box at column 10 the OK button covers columns 11 to 17
  // and ABBRUCH 21 to 31.
  int left = w->col + 1;
  int right = w->col + w->width - 2;
  int buttons = w->row + buttonRow;
  table[0] = screenRegion(left, w->row + 1, right, w->row + 1, UP);
  table[1] = screenRegion(left, buttons, left + 6, buttons, KEY_ENTER);
  table[2] = screenRegion(left + 10, buttons, left + 20, buttons, KEY_ESC);
  table[3] = REGION_TERMINATOR;
  setMouseRegions(table);
}

KeyCode runBox(std::string& text, const char* prompt, int col, int row, int width, int capacity, int height,
               unsigned flags) {
  // 27 columns leave 25 inside the frame, enough for the 22 cells of the buttons.
  width = std::max(width, 27);
  // On a 25-row screen a 5-row box asked for at row 23 moves up to row 21.
  if (row + height - 1 > screenRows) row = std::max(1, screenRows - height + 1);
  bool standard = height == 5;
  if (standard && col + width - 1 > screenCols) col = std::max(1, screenCols - width + 1);
  uint8_t attr = colorSlots[COLOR_EDITOR];
  uint32_t winFlags = WIN_SINGLE | WIN_CLEAR | (standard ? WIN_SHADOW : 0);
  WindowHandle box;
  if (box.open(col, row, width, height, attr, attr, winFlags, nullptr) != 0) return 0;
  // Declared after box, so it would be destroyed before it; that is why the box is closed by hand
  // below.
  MouseTableScope keepTable;
  printText(1, 1, prompt, box->width - 2, PRINT_NO_WRAP);
  if (standard) drawSeparator(box.get(), 1, 2);
  printText(1, height - 2, kBoxButtons, box->width - 2, PRINT_NO_WRAP);
  MouseRegion regions[4];
  registerBoxRegions(regions, box.get(), height - 2);
  int fieldCol = fieldAfter(prompt);
  // The field runs to the last column inside the frame: width 30 and fieldCol 7 give 22 cells,
  // columns 7 to 28.
  int visible = std::max(1, box->width - 1 - fieldCol);
  KeyCode key = editInInsertMode(fieldCol, 1, text, visible, capacity, flags, nullptr);
  box.close();  // before the mouse table of the box's caller comes back
  return key;
}

}  // namespace

KeyCode editCommandLine(std::string& text, const char* prompt, int col, int row, int width, int capacity,
                        int kind) {
  return editCommandLineWithFlags(text, prompt, col, row, width, capacity, commandLineFlags(kind));
}

KeyCode editCommandLineWithFlags(std::string& text, const char* prompt, int col, int row, int width,
                                 int capacity, unsigned flags) {
  if (width < 2) width = screenCols;
  // Taken before the command window is opened or selected, since either changes the current
  // window.
  Window* caller = currentWindow;
  // Position and width count only when the window is opened; later calls reuse it as it is until
  // resetCommandLine.
  if (!g_commandWindow) {
    uint8_t attr = colorSlots[COLOR_EDITOR];
    if (openWindow(&g_commandWindow, col, row, width, 1, attr, attr, 0, nullptr) != 0) return 0;
  } else {
    selectWindow(g_commandWindow);
  }
  std::string head = std::string(prompt ? prompt : "") + ">";
  int headCells = textWidth(head);
  putText(head, 1, 1, headCells - 1, 0);
  // The field takes the rest of the row: with 80 columns and a head of 3 cells, 77 cells from
  // column 4.
  int visible = std::max(1, g_commandWindow->width - headCells);
  KeyCode key = editInInsertMode(headCells + 1, 1, text, visible, capacity, flags, &g_commandCursor);
  if (caller && caller != g_commandWindow) selectWindow(caller);
  return key;
}

KeyCode promptLine(std::string& text, const char* prompt, int col, int row, int width, int capacity,
                   int kind) {
  uint8_t attr = colorSlots[COLOR_EDITOR];
  WindowHandle line;
  if (line.open(col, row, width, 1, attr, attr, WIN_CLEAR, nullptr) != 0) return 0;
  int promptCells = textWidth(prompt);
  printText(1, 1, prompt, line->width, PRINT_NO_WRAP);
  unsigned flags = kind == 0 ? 34 : kind == 3 ? 386 : 130;
  // With width 40 and "Name:" the first term gives 32 and the second 34, so 32 is used. The second
  // term limits the field when the opened window is narrower than asked for.
  int visible = std::max(1, std::min(width - promptCells - 3, line->width - fieldAfter(prompt) + 1));
  return editInInsertMode(fieldAfter(prompt), 1, text, visible, capacity, flags, nullptr);
}

KeyCode inputBoxSmall(std::string& text, const char* prompt, int col, int row, int width, int capacity,
                      int kind) {
  return runBox(text, prompt, col, row, width, capacity, 4, kind != 0 ? 130 : 34);
}

KeyCode inputBox(std::string& text, const char* prompt, int col, int row, int width, int capacity) {
  return runBox(text, prompt, col, row, width, capacity, 5, 34);
}

KeyCode inputWithText(std::string& text, int col, int row, int width, int capacity, int fieldCol,
                      int fieldRow, const char* fmt, ...) {
  // vsnprintf cuts longer texts to 1999 bytes, and the box is measured from the cut text.
  char buffer[2000];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  TextMeasure m = measureText(buffer);
  int boxWidth = std::min(m.width + width, screenCols);
  uint8_t attr = colorSlots[COLOR_EDITOR];
  WindowHandle box;
  // A text without a line feed counts 0 lines, so 3 rows hold the frame and its one line.
  if (box.open(col, row, boxWidth, m.lines + 3, attr, attr, WIN_SINGLE | WIN_SHADOW | WIN_CLEAR, nullptr) != 0)
    return 0;
  printText(1, 1, buffer, box->width - 2, 0);
  int visible = std::max(1, box->width - 2 - fieldCol);
  return editInInsertMode(fieldCol, fieldRow, text, visible, capacity, 34, nullptr);
}

void resetCommandLine() {
  if (g_commandWindow) {
    // The command window must not be selected again once it is closed, so it does not count as a
    // caller.
    Window* caller = currentWindow == g_commandWindow ? nullptr : currentWindow;
    closeWindow(g_commandWindow);
    if (caller) selectWindow(caller);
  }
  g_commandWindow = nullptr;
  g_commandCursor = 0;
}

}  // namespace kx
