// Message boxes, hints, status boxes, the yes/no prompt and the ERROR window.
#include "tui/w_allg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/unicode.h"
#include "tui/w_inter.h"
#include "tui/w_main.h"
#include "tui/w_screen.h"

namespace kx {

// Null until the window is first opened; hiding it keeps the pointer.
Window* errorWindow = nullptr;

namespace {

// Formats into a zeroed buffer of the allocation layer, cut to its size.
bool formatText(size_t capacity, const char* fmt, va_list args, std::string& out) {
  // capacity includes the terminating null, so at most capacity - 1 bytes of text survive.
  char* buf = static_cast<char*>(KX_ALLOC(capacity));
  if (!buf) return false;
  std::vsnprintf(buf, capacity, fmt, args);
  out.assign(buf);
  freeChecked(buf);
  return true;
}

size_t boxCapacity() {
  // One byte per screen cell, 2000 on 80 by 25. The minimum of 1 leaves room for the terminator.
  return static_cast<size_t>(std::max(1, screenRows * screenCols));
}

// A mere change of the shift keys does not count as a key press.
KeyCode waitForKey() {
  KeyCode key;
  do key = readKey();
  while (key == KEY_SHIFT_CHANGE);
  return key;
}

// The interior width of a framed box, the count printText gets.
int interiorWidth(const Window* w) {
  return std::max(1, w->width - 2);
}

// Opens a framed box for the text and prints it from (1,1).
Window* openTextBox(BoxKind kind, const std::string& text, uint8_t attr, uint32_t flags, Window** slot,
                    const char* title = nullptr) {
  BoxGeometry g = boxGeometry(kind, measureText(text));
  // When the box cannot be opened nothing is printed, and callers see null.
  if (openWindow(slot, g.col, g.row, g.width, g.height, attr, attr, flags, title) != 0) return nullptr;
  printText(1, 1, text, interiorWidth(*slot), 0);
  return *slot;
}

KeyCode messageBox(const std::string& text) {
  Window* w = nullptr;
  if (!openTextBox(BoxKind::Message, text, colorSlots[COLOR_MESSAGE], WIN_BLOCK | WIN_SHADOW | WIN_CLEAR, &w))
    return 0;
  int promptWidth = textWidth(ANY_KEY_TEXT);
  // The prompt is centred in the last interior row. boxGeometry adds 4 rows for this: two of
  // frame, one blank and one for the prompt.
  int col = std::max(1, (interiorWidth(w) - promptWidth) / 2 + 1);
  printText(col, w->height - 2, ANY_KEY_TEXT, interiorWidth(w), PRINT_NO_WRAP);
  KeyCode key = waitForKey();
  closeWindow(w);
  return key;
}

}  // namespace

// Widths are counted in screen cells, not bytes. A line ended by a newline counts one cell more
// than an unended one: "abc" gives width 4, "abc\n" gives 5.
TextMeasure measureText(std::string_view text) {
  TextMeasure m;
  int longest = 0;
  int current = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t ch = decodeUtf8(text, pos);
    if (ch == U'\n') {
      ++m.lines;
      longest = std::max(longest, current + 1);
      current = 0;
    } else {
      current += charWidth(ch);
    }
  }
  longest = std::max(longest, current);
  m.width = 1 + longest;
  return m;
}

BoxGeometry boxGeometry(BoxKind kind, const TextMeasure& m) {
  BoxGeometry g;
  // A measured width of 30 or less gives a box of 30; above that the frame is added, so 31 gives
  // 33.
  g.width = m.width <= 30 ? 30 : m.width + 2;
  g.col = std::max(1, (screenCols - g.width) / 2);
  bool status = kind == BoxKind::Status;
  g.height = m.lines + (status ? 3 : 4);
  int spare = status ? 18 : 19;
  // Row 15 is used while at least two rows stay free below the box. On 25 rows a message of 5
  // lines fills rows 15 to 23; with 6 lines it is 10 high and centred at row 7.
  g.row = m.lines + spare < screenRows ? 15 : std::max(1, (screenRows - g.height) / 2);
  return g;
}

KeyCode showMessageV(const char* fmt, va_list args) {
  std::string text;
  if (!formatText(boxCapacity(), fmt, args, text)) return 0;
  return messageBox(text);
}

KeyCode showMessage(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  KeyCode key = showMessageV(fmt, args);
  va_end(args);
  return key;
}

// Shows one unframed row until a key is pressed and returns that key. It sits just below the
// current window, or at the bottom right of the screen when where is 1 or no window is current.
KeyCode showHint(int where, const char* fmt, ...) {
  std::string text;
  va_list args;
  va_start(args, fmt);
  bool ok = formatText(boxCapacity(), fmt, args, text);
  va_end(args);
  if (!ok) return 0;

  // Takes off the extra cell that measureText adds.
  int width = std::max(1, measureText(text).width - 1);
  int col, row;  // 1-based
  const Window* cw = currentWindow;
  if (where == 1 || !cw) {
    col = screenCols - width + 1;
    row = screenRows;
  } else {
    row = cw->row + cw->height;
    col = cw->col + cw->width - width + 1;
  }
  // The width must be limited first: with a wider text the upper bound for col would fall below 1,
  // which std::clamp does not allow.
  width = std::min(width, screenCols);
  col = std::clamp(col, 1, screenCols - width + 1);
  row = std::clamp(row, 1, screenRows);

  WindowHandle w;
  uint8_t attr = colorSlots[COLOR_MESSAGE];
  if (w.open(col, row, width, 1, attr, attr, WIN_CLEAR, nullptr) != 0) return 0;
  printText(1, 1, text, width, PRINT_NO_WRAP);
  return waitForKey();
}

namespace {

// Static because setMouseRegions and yesNoRegions hand out a pointer to it: No, Yes and the
// terminator.
MouseRegion g_buttonRegions[3];

constexpr const char* kNoButton = "< ^Nein >";
constexpr const char* kYesButton = "< ^Ja >";

void drawButton(Window* w, int col, int row, const char* label, bool selected, uint8_t boxAttr) {
  // printText draws in the window's own attribute, so it is switched for the selected button and
  // set back afterwards.
  w->textAttr = selected ? colorSlots[COLOR_SELECTED_FILE] : boxAttr;
  int shown = textWidth(label) - 1;  // the hotkey mark takes no cell
  printText(col, row, label, shown, PRINT_NO_WRAP);
  w->textAttr = boxAttr;
}

}  // namespace

const MouseRegion* yesNoRegions() {
  return g_buttonRegions;
}

namespace {

int askYesNoV(const char* title, int defaultYes, const char* fmt, va_list args) {
  setCursorShape(2);
  std::string text;
  if (!formatText(boxCapacity(), fmt, args, text)) return 0;

  Window* w = nullptr;
  uint8_t attr = colorSlots[COLOR_QUESTION];
  if (!openTextBox(BoxKind::Question, text, attr, WIN_SINGLE | WIN_SHADOW | WIN_CLEAR, &w, title)) return 0;

  int row = w->height - 2;
  // In a box 30 wide, No takes columns 12 to 19 and Yes 22 to 27, inside the interior of 28.
  int noCol = w->width - 18;
  int yesCol = w->width - 8;
  // The last cell, inclusive: "< ^Nein >" has 9 characters but shows 8, so it ends 7 cells after
  // its start.
  int noRight = w->col + noCol + textWidth(kNoButton) - 2;  // the hotkey mark takes no cell
  int yesRight = w->col + yesCol + textWidth(kYesButton) - 2;
  // The regions carry the same letters as the keyboard answers, so the loop below needs no
  // separate mouse case.
  g_buttonRegions[0] = screenRegion(w->col + noCol, w->row + row, noRight, w->row + row, 'N');
  g_buttonRegions[1] = screenRegion(w->col + yesCol, w->row + row, yesRight, w->row + row, 'J');
  g_buttonRegions[2] = REGION_TERMINATOR;
  // The caller's regions come back afterwards, so that a later click where
  // the buttons were is not taken for an answer.
  MouseRegion* callerRegions = activeMouseRegions();
  setMouseRegions(g_buttonRegions);

  bool yes = defaultYes == 1;
  int letter = 0;
  KeyCode key = 0;
  // Each pass handles the key read in the pass before, then redraws. key starts at 0, so the first
  // pass only draws. J and N answer at once, whichever button is selected.
  do {
    if (key == LEFT || key == RIGHT) yes = !yes;
    if (key == 'J' || key == 'j') letter = ANSWER_YES;
    if (key == 'N' || key == 'n') letter = ANSWER_NO;
    if (letter) break;
    drawButton(w, noCol, row, kNoButton, !yes, attr);
    drawButton(w, yesCol, row, kYesButton, yes, attr);
    key = readKey();
  } while (key != KEY_ENTER && key != KEY_ESC);

  closeWindow(w);
  setMouseRegions(callerRegions);
  if (letter) return letter;
  // Esc gives 0 whatever is selected; Enter takes the selected button.
  if (key == KEY_ESC) return 0;
  return yes ? ANSWER_YES : ANSWER_NO;
}

}  // namespace

int askYesNo(int defaultYes, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int answer = askYesNoV(nullptr, defaultYes, fmt, args);
  va_end(args);
  return answer;
}

int askYesNoTitled(const char* title, int defaultYes, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int answer = askYesNoV(title, defaultYes, fmt, args);
  va_end(args);
  return answer;
}

// On success the box stays open and *slot holds it until the caller passes it to closeStatus. A
// null slot or a failed opening gives -1.
int openStatus(Window** slot, const char* fmt, ...) {
  std::string text;
  va_list args;
  va_start(args, fmt);
  bool ok = formatText(boxCapacity(), fmt, args, text);
  va_end(args);
  if (!ok || !slot) return -1;
  uint8_t attr = colorSlots[COLOR_INFO];
  return openTextBox(BoxKind::Status, text, attr, WIN_SINGLE | WIN_SHADOW | WIN_CLEAR, slot) ? 0 : -1;
}

void closeStatus(Window* w) {
  if (w) closeWindow(w);
}

void flashStatus(const char* fmt, ...) {
  std::string text;
  va_list args;
  va_start(args, fmt);
  // The text is limited to 99 bytes here, whatever the screen size.
  bool ok = formatText(100, fmt, args, text);
  va_end(args);
  if (!ok) return;
  Window* w = nullptr;
  // The text is already formatted; "%s" keeps a "%" in it from being read again.
  if (openStatus(&w, "%s", text.c_str()) != 0) return;
  sleepTicks(10);
  closeStatus(w);
}

// Opens the window once and hides it at once, so that it exists before it is needed. Further calls
// return 0 without doing anything.
int buildErrorWindow() {
  if (errorWindow) return 0;
  openErrorWindow();
  // openErrorWindow returns nothing, so the pointer shows whether it worked.
  if (!errorWindow) return -1;
  hideErrorWindow();
  return 0;
}

void openErrorWindow() {
  uint8_t attr = colorSlots[COLOR_ERROR];
  openWindow(&errorWindow, 10, 13, 60, 8, attr, attr, WIN_SINGLE | WIN_SHADOW | WIN_CLEAR | WIN_KEEP_CURSOR,
             " ERROR ");
}

void hideErrorWindow() {
  if (errorWindow) hideWindow(errorWindow);
}

void releaseErrorWindowForTesting() {
  freeWindowRecord(errorWindow);
  // Reset so that buildErrorWindow does not take the freed record for a window and can build a new
  // one.
  errorWindow = nullptr;
}

}  // namespace kx
