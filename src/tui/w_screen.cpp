// The screen buffer, its refresh and deferral, the window stack and the text
// primitives that write into the current window.
#include "tui/w_screen.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/paths.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_main.h"
#include "tui/w_rahmen.h"

namespace kx {

int screenCols = 80;
int screenRows = 25;
int videoClass = 4;
int videoModeNumber = 7;
Window* currentWindow = nullptr;

namespace {

std::atomic<int> g_deferral{0};
std::vector<Cell> g_shadowBuffer;
bool g_shadowActive = false;
bool g_noWrap = false;  // printText mode 32 while it runs
Cell* g_snapshot = nullptr;
// Every allocated record, so that freeing one never leaves another pointing
// at it (a window closed out of order is unlinked from the ones above it).
std::vector<Window*> g_records;
size_t g_snapshotCells = 0;

int totalCells() {
  return screenCols * screenRows;
}

// Shows cells of the real console; nothing in shadow-buffer mode.
void showRange(int offset, int count) {
  if (g_shadowActive || !hasConsole()) return;
  if (offset < 0) {
    count += offset;
    offset = 0;
  }
  count = std::min(count, totalCells() - offset);
  if (count <= 0) return;
  console().show(offset, count);
}

// The glyph a CP850 byte stands for; NUL shows as a blank, as on a PC.
char32_t glyph(uint8_t b) {
  return b == 0 ? U' ' : cp850ToUnicode(b);
}

// Text characters below 32 are the PC's glyphs (arrows and the like).
char32_t textGlyph(char32_t ch) {
  return ch < 0x20 ? glyph(static_cast<uint8_t>(ch)) : ch;
}

// Number of columns and rows of the window's area that are saved and
// restored: one more each way when a frame or a shadow may spill over,
// clipped to the screen.
int areaCols(const Window* w) {
  int extra = (hasFrame(w) || (w->flags & WIN_SHADOW)) ? 1 : 0;
  return std::max(0, std::min(w->width + extra, screenCols - w->col));
}
int areaRows(const Window* w) {
  int extra = (hasFrame(w) || (w->flags & WIN_SHADOW)) ? 1 : 0;
  return std::max(0, std::min(w->height + extra, screenRows - w->row));
}

void saveArea(Window* w) {
  Cell* screen = screenBuffer();
  int cols = areaCols(w);
  int rows = areaRows(w);
  for (int r = 0; r < rows; ++r) {
    const Cell* src = screen + (w->row + r) * screenCols + w->col;
    std::copy_n(src, cols, w->saveBuffer + r * (w->width + 1));
  }
}

// Swaps the window area with its save buffer: the background comes back and
// the buffer keeps the window's image, or the other way round.
void exchangeArea(Window* w) {
  Cell* screen = screenBuffer();
  int cols = areaCols(w);
  int rows = areaRows(w);
  for (int r = 0; r < rows; ++r) {
    Cell* onScreen = screen + (w->row + r) * screenCols + w->col;
    std::swap_ranges(onScreen, onScreen + cols, w->saveBuffer + r * (w->width + 1));
  }
}

struct Interior {
  int col, row, cols, rows;  // screen cells
};
Interior interiorOf(const Window* w) {
  int inset = hasFrame(w) ? 1 : 0;
  Interior in{w->col + inset, w->row + inset, w->width - 2 * inset, w->height - 2 * inset};
  in.cols = std::max(0, std::min(in.cols, screenCols - in.col));
  in.rows = std::max(0, std::min(in.rows, screenRows - in.row));
  return in;
}

void fillInterior(const Window* w, char32_t ch, uint8_t attr) {
  Interior in = interiorOf(w);
  Cell* screen = screenBuffer();
  for (int r = 0; r < in.rows; ++r)
    std::fill_n(screen + (in.row + r) * screenCols + in.col, in.cols, Cell{ch, attr});
}

void refreshInterior(const Window* w) {
  Interior in = interiorOf(w);
  for (int r = 0; r < in.rows; ++r) showRange((in.row + r) * screenCols + in.col, in.cols);
}

bool isOnStack(const Window* w) {
  for (const Window* s = currentWindow; s; s = s->below)
    if (s == w) return true;
  return false;
}

void moveHardwareCursor(const Window* w) {
  if (!w || !hasConsole()) return;
  console().setCursorPos(w->col + w->cursorCol, w->row + w->cursorRow);
}

// A wide character cut in half by a write loses its other half.
void mendWideEdges(Cell* screen, int offset, int count) {
  int total = totalCells();
  if (offset > 0 && offset < total && screen[offset].ch == WIDE_CONTINUATION) screen[offset - 1].ch = U' ';
  int end = offset + count;
  if (end < total && end > 0 && screen[end].ch == WIDE_CONTINUATION) screen[end].ch = U' ';
}

// Moves the text cursor to the next line, scrolling at the bottom.
void nextLine(Window* w, int lastLine) {
  if (w->cursorRow < lastLine)
    ++w->cursorRow;
  else
    scrollUp();
}

}  // namespace

int videoClassForDisplayType(int displayType) {
  if (displayType <= 1) return 2;
  if (displayType == 2) return 3;
  return 4;
}

// --- buffer and refresh ---------------------------------------------------

Cell* screenBuffer() {
  if (g_shadowActive) return g_shadowBuffer.data();
  Console& c = console();
  // A resized terminal changes the buffer; never write with a stale stride.
  if (c.cols() != screenCols || c.rows() != screenRows) readScreenSize();
  return c.buffer();
}

void refreshScreen() {
  showRange(0, totalCells());
}

void refreshRows(int first, int count) {
  if (first < 0) {
    count += first;
    first = 0;
  }
  count = std::min(count, screenRows - first);
  if (count > 0) showRange(first * screenCols, count * screenCols);
}

void refreshCells(int col, int row, int count) {
  if (row < 0 || row >= screenRows || col >= screenCols) return;
  if (col < 0) {
    count += col;
    col = 0;
  }
  showRange(row * screenCols + col, count);
}

void refreshWindow(const Window* w) {
  if (!w) return;
  int cols = std::min(w->width + 1, screenCols - w->col);
  int last = std::min(w->row + w->height, screenRows - 1);
  if (cols <= 0) return;
  for (int r = std::max(0, w->row); r <= last; ++r) showRange(r * screenCols + w->col, cols);
}

void beginDeferredRefresh(int level) {
  int expected = 0;
  g_deferral.compare_exchange_strong(expected, level);
}

int endDeferredRefresh(int level) {
  int now = g_deferral.load();
  if (!(now == 2 && level != 2)) now = 0;
  g_deferral.store(now);
  return now;
}

bool isRefreshDeferred() {
  return g_deferral.load() != 0;
}
int deferralLevel() {
  return g_deferral.load();
}

void beginShadowBuffer() {
  if (g_shadowActive) return;
  g_shadowBuffer.assign(static_cast<size_t>(totalCells()), Cell{});
  g_shadowActive = true;
}

void endShadowBuffer() {
  if (!g_shadowActive) return;
  g_shadowActive = false;
  std::vector<Cell>().swap(g_shadowBuffer);
}

bool inShadowBuffer() {
  return g_shadowActive;
}

// --- windows --------------------------------------------------------------

int openWindow(Window** slot, int col, int row, int width, int height, uint8_t textAttr, uint8_t frameAttr,
               uint32_t flags, const char* title) {
  if (!slot) return -1;
  Window* w = *slot;
  if (w && isOnStack(w)) return 0;  // already open: opening it again would link it below itself

  hidePointer();
  col = std::clamp(col, 1, screenCols);
  row = std::clamp(row, 1, screenRows);
  if (col + width > screenCols + 1) width = screenCols - col;
  if (row + height > screenRows + 1) height = screenRows - row;
  width = std::max(width, 1);
  height = std::max(height, 1);

  bool fresh = w == nullptr;
  if (fresh) {
    w = static_cast<Window*>(KX_ALLOC(sizeof(Window)));
    if (!w) {
      showPointer();
      return -1;
    }
    size_t cells = static_cast<size_t>(width + 1) * static_cast<size_t>(height + 1);
    w->saveBuffer = static_cast<Cell*>(KX_ALLOC(cells * sizeof(Cell)));
    if (!w->saveBuffer) {
      freeChecked(w);
      showPointer();
      return -1;
    }
    w->width = width;
    w->height = height;
    w->frameSet = &frameSets[FRAME_SET_DOUBLE];
    w->inUse = 1;
    g_records.push_back(w);
    *slot = w;
  }

  // A frame needs 3 x 3 cells; decided before saving so that hiding uses
  // the same area.
  if (w->width < 3 || w->height < 3) flags &= ~WIN_FRAME_BITS;
  w->flags = flags;
  w->below = currentWindow;
  if (currentWindow) w->helpTopic = currentWindow->helpTopic;
  currentWindow = w;
  w->col = col - 1;
  w->row = row - 1;
  w->textAttr = textAttr;
  w->frameAttr = frameAttr;
  if (title && *title) w->title = title;

  beginDeferredRefresh(1);
  if (fresh) {
    saveArea(w);
    if ((flags & 0xFF) > 15) fillInterior(w, (flags & WIN_FILL) ? glyph(fillChar) : U' ', w->textAttr);
    if (hasFrame(w)) drawFrameCells(w);
    if (flags & WIN_SHADOW) drawShadowCells(w);
  } else {
    exchangeArea(w);
  }
  if (endDeferredRefresh(1) == 0) refreshWindow(w);

  if (!(flags & WIN_KEEP_CURSOR)) setCursor(1, 1);
  showPointer();
  return 0;
}

void hideWindow(Window* w) {
  if (!w) w = currentWindow;
  // A window that is hidden already holds its image, not the background:
  // exchanging again would put it back on the screen.
  if (!w || !isOnStack(w)) return;
  hidePointer();
  beginDeferredRefresh(1);
  exchangeArea(w);
  if (endDeferredRefresh(1) == 0) refreshWindow(w);
  currentWindow = w->below;
  moveHardwareCursor(currentWindow);
  showPointer();
}

void freeWindowRecord(Window* w) {
  if (!w) return;
  std::erase(g_records, w);
  for (Window* other : g_records)
    if (other->below == w) other->below = w->below;
  if (currentWindow == w) currentWindow = w->below;
  freeChecked(w->saveBuffer);
  w->saveBuffer = nullptr;
  w->inUse = 0;
  freeChecked(w);
}

void closeWindow(Window* w) {
  if (!w) w = currentWindow;
  if (!w) return;
  hideWindow(w);
  freeWindowRecord(w);
}

void closeWindowSlot(Window** slot) {
  if (!slot || !*slot) return;
  closeWindow(*slot);
  *slot = nullptr;
}

void discardWindow(Window* w) {
  if (!w) w = currentWindow;
  if (!w) return;
  currentWindow = w->below;
  freeWindowRecord(w);
}

void selectWindow(Window* w) {
  currentWindow = w;
  moveHardwareCursor(w);
}

// --- text primitives ------------------------------------------------------

void setCursor(int col, int row) {
  Window* w = currentWindow;
  if (!w) return;
  bool framed = hasFrame(w);
  if (!framed) {
    --col;
    --row;
  }
  if (col >= w->width) col = framed ? w->width - 2 : w->width - 1;
  if (row >= w->height) row = framed ? w->height - 2 : w->height - 1;
  if (col < 0) col = 1;
  if (row < 0) row = 1;
  w->cursorCol = col;
  w->cursorRow = row;
  moveHardwareCursor(w);
}

std::string alignFileName(std::string_view name) {
  std::string out(name);
  if (name == "." || name == "..") return out;
  // Cells, not characters: a wide character takes two.
  if (textWidth(name) >= 13) return out;
  size_t lastDot = name.rfind('.');
  if (lastDot == std::string_view::npos) return out;
  if (name.front() == '.' && lastDot == 0) return out;
  int dotCell = textWidth(name.substr(0, lastDot));
  if (dotCell >= 8) return out;
  out.insert(lastDot, size_t(8 - dotCell), ' ');
  return out;
}

void putTextUnlocked(std::string_view text, int col, int row, int last, int mode, int maxChars) {
  Window* w = currentWindow;
  if (!(mode & PUT_ABSOLUTE) && !w) return;
  int sc, sr;
  if (mode & PUT_ABSOLUTE) {
    sc = col - 1;
    sr = row;
  } else if (hasFrame(w)) {
    sc = w->col + col;
    sr = w->row + row;
  } else {
    sc = w->col + col - 1;
    sr = w->row + row - 1;
  }
  if (sc < 0 || sr < 0 || sr >= screenRows || sc >= screenCols || last < 0) return;
  // Text placed in a window stays in its rows (its frame lines included): on
  // a terminal smaller than the layout it would land on the rows below.
  if (!(mode & PUT_ABSOLUTE) && (sr < w->row || sr > w->row + w->height - 1)) return;
  uint8_t attr = 0x07;
  if (w) attr = (mode & PUT_FRAME_ATTR) ? w->frameAttr : w->textAttr;
  bool keepAttr = mode & PUT_CHARS_ONLY;

  std::string aligned;
  if (mode & PUT_ALIGN_NAME) {
    aligned = alignFileName(text);
    text = aligned;
  }

  Cell* screen = screenBuffer();
  int offset = sr * screenCols + sc;
  // Text may run on into the next rows like the buffer does, but never
  // past the end of the screen.
  int cells = std::min(last + 1, totalCells() - offset);
  // Text placed in a window ends at the window's right edge (lines may
  // cover their own frame): on a terminal narrower than a window's layout
  // it would otherwise run into the window beside it.
  if (!(mode & PUT_ABSOLUTE)) cells = std::min(cells, std::max(0, w->col + w->width - sc));
  auto put = [&](int i, char32_t ch) {
    Cell& c = screen[offset + i];
    c.ch = ch;
    if (!keepAttr) c.attr = attr;
  };

  int used = 0;
  size_t pos = 0;
  int chars = 0;
  while (pos < text.size() && used < cells && (maxChars < 0 || chars < maxChars)) {
    char32_t ch = textGlyph(decodeUtf8(text, pos));
    ++chars;
    int cw = charWidth(ch);
    if (cw == 0) continue;
    if (used + cw > cells) break;
    put(used++, ch);
    if (cw == 2) put(used++, WIDE_CONTINUATION);
  }
  if (mode & PUT_PAD)
    while (used < cells) put(used++, U' ');
  mendWideEdges(screen, offset, std::max(used, 1));

  if (endDeferredRefresh(0) == 0) showRange(offset, cells);
}

void putText(std::string_view text, int col, int row, int last, int mode) {
  MutexGuard lock(MUTEX_SCREEN);
  putTextUnlocked(text, col, row, last, mode, -1);
}

void putChar(char32_t ch) {
  Window* w = currentWindow;
  if (!w) return;
  // Output is activity: it wakes a blanked screen first.
  if (blankerOn()) stopBlanker();
  noteActivity();
  bool framed = hasFrame(w);
  int limit = framed ? w->width - 1 : w->width;
  int lastLine = framed ? w->height - 2 : w->height - 1;
  int firstCol = framed ? 1 : 0;

  auto writeAtCursor = [&](char32_t c, int cells) {
    int sc = w->col + w->cursorCol;
    int sr = w->row + w->cursorRow;
    if (sc < 0 || sr < 0 || sc + cells > screenCols || sr >= screenRows) return;
    Cell* screen = screenBuffer();
    int offset = sr * screenCols + sc;
    screen[offset] = Cell{c, w->textAttr};
    if (cells == 2) screen[offset + 1] = Cell{WIDE_CONTINUATION, w->textAttr};
    mendWideEdges(screen, offset, cells);
    if (!isRefreshDeferred()) showRange(offset, cells);
  };

  switch (ch) {
    case U'\b':
      // Stops at the first text column: the frame is not text.
      if (w->cursorCol > firstCol) {
        --w->cursorCol;
        writeAtCursor(U' ', 1);
      }
      break;
    case U'\t':
      if (w->cursorCol + 8 < w->width) w->cursorCol += 8;
      break;
    case U'\n':
      nextLine(w, lastLine);
      w->cursorCol = 1;
      break;
    case U'\r':
      w->cursorCol = 1;
      break;
    default: {
      char32_t shown = textGlyph(ch);
      int cells = charWidth(shown);
      if (cells == 0) break;
      if (w->cursorCol + cells > limit) {
        if (g_noWrap) break;
        w->cursorCol = firstCol;
        nextLine(w, lastLine);
      }
      writeAtCursor(shown, cells);
      if (w->cursorCol < limit) w->cursorCol = std::min(limit, w->cursorCol + cells);
      break;
    }
  }
  moveHardwareCursor(w);
}

void printText(int col, int row, std::string_view text, int width, int mode) {
  Window* w = currentWindow;
  if (!w) return;
  beginDeferredRefresh(1);
  setCursor(col, row);
  int startCol = w->cursorCol;
  int startRow = w->cursorRow;
  bool savedNoWrap = g_noWrap;
  g_noWrap = (mode & PRINT_NO_WRAP) != 0;

  int remaining = width;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t next = pos;
    char32_t ch = decodeUtf8(text, next);
    bool lineBreak = ch == U'\n' || ch == U'\r';
    // A full line ends the output, except that a line break may follow it.
    if (remaining <= 0 && !lineBreak) break;
    pos = next;
    if (ch == U'^' && pos < text.size()) {
      char32_t hot = decodeUtf8(text, pos);
      uint8_t textAttr = w->textAttr;
      w->textAttr = colorSlots[COLOR_HOTKEY];
      putChar(hot);
      w->textAttr = textAttr;
      --remaining;
    } else if (ch == U'^') {
      // a lone mark at the end shows nothing
    } else if (lineBreak) {
      putChar(ch);
      remaining = width;
    } else if (ch == U'\b') {
      putChar(ch);
      ++remaining;
    } else {
      putChar(ch);
      --remaining;
    }
  }
  if (mode & PRINT_PAD)
    for (; remaining > 0; --remaining) putChar(U' ');
  g_noWrap = savedNoWrap;

  if (endDeferredRefresh(1) != 0) return;
  if (w->cursorRow != startRow)
    refreshWindow(w);
  else  // on one line nothing was written past the window's edge
    refreshCells(w->col + startCol, w->row + startRow, std::min(width, w->width - startCol));
}

void clearWindow(Window* w, char32_t fill) {
  if (!w) return;
  hidePointer();
  fillInterior(w, fill, w->textAttr);
  if (endDeferredRefresh(0) == 0) refreshInterior(w);
  showPointer();
}

void clearCurrentWindow() {
  clearWindow(currentWindow, U' ');
}

namespace {
void scrollInterior(bool up) {
  Window* w = currentWindow;
  if (!w) return;
  Interior in = interiorOf(w);
  if (in.rows <= 0 || in.cols <= 0) return;
  Cell* screen = screenBuffer();
  auto rowAt = [&](int r) { return screen + (in.row + r) * screenCols + in.col; };
  if (up) {
    for (int r = 0; r + 1 < in.rows; ++r) std::copy_n(rowAt(r + 1), in.cols, rowAt(r));
    std::fill_n(rowAt(in.rows - 1), in.cols, Cell{U' ', w->textAttr});
  } else {
    for (int r = in.rows - 1; r > 0; --r) std::copy_n(rowAt(r - 1), in.cols, rowAt(r));
    std::fill_n(rowAt(0), in.cols, Cell{U' ', w->textAttr});
  }
  if (!isRefreshDeferred()) refreshInterior(w);
}
}  // namespace

void scrollUp() {
  scrollInterior(true);
}
void scrollDown() {
  scrollInterior(false);
}

void putLine(Window* w, const char* name, int joinDir, int col, int row, const char* dir) {
  if (!w) return;
  Window* previous = currentWindow;
  currentWindow = w;
  std::string text;
  if (joinDir == 1) {
    text = dir ? dir : "";
    text = withTrailingSlash(text);
    if (name) text += name;
  } else if (name) {
    text = name;
  }
  int cells = hasFrame(w) ? w->width - 1 : w->width;
  putText(text, col, row, cells - 1, PUT_PAD);
  if (previous)
    selectWindow(previous);
  else
    currentWindow = nullptr;
}

// --- standard windows -----------------------------------------------------

int openBackground(Window** slot) {
  return openWindow(slot, 1, 1, screenCols, screenRows, colorSlots[COLOR_BACKGROUND],
                    colorSlots[COLOR_BACKGROUND], WIN_FILL, nullptr);
}

int openInfoWindow(Window** slot, const char* title) {
  return openWindow(slot, 2, 3, screenCols - 2, screenRows - 3, colorSlots[COLOR_NORMAL],
                    colorSlots[COLOR_NORMAL], WIN_SINGLE | WIN_SHADOW | WIN_CLEAR, title);
}

int openListWindow(Window** slot, uint8_t attr) {
  return openWindow(slot, 1, 2, screenCols, screenRows - 2, attr, attr, WIN_CLEAR, nullptr);
}

void closeBackground(Window* w) {
  if (w) closeWindow(w);
}
void closeInfoWindow(Window* w) {
  if (w) closeWindow(w);
}
void closeListWindow(Window* w) {
  if (w) closeWindow(w);
}

// --- snapshots ------------------------------------------------------------

Cell* saveScreen() {
  size_t cells = static_cast<size_t>(totalCells());
  Cell* copy = static_cast<Cell*>(KX_ALLOC_OR_EXIT(cells * sizeof(Cell)));
  std::copy_n(screenBuffer(), cells, copy);
  return copy;
}

// Cells in a copy made by saveScreen; a copy the allocator does not know is
// trusted to hold what the caller says.
size_t copyCells(const Cell* buf, size_t claimed) {
  size_t bytes = allocatedSize(buf);
  return bytes == 0 ? claimed : std::min(claimed, bytes / sizeof(Cell));
}

void restoreScreenSized(Cell* buf, int rows, int cols) {
  if (!buf || cols <= 0) return;
  Cell* screen = screenBuffer();
  // A copy from before a change of size never reads past its end.
  size_t cells = copyCells(buf, static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(cols));
  rows = static_cast<int>(cells / static_cast<size_t>(cols));
  int copyRows = std::min(rows, screenRows);
  int copyCols = std::min(cols, screenCols);
  for (int r = 0; r < copyRows; ++r) std::copy_n(buf + r * cols, copyCols, screen + r * screenCols);
  freeChecked(buf);
  refreshScreen();
}

void restoreScreen(Cell* buf) {
  restoreScreenSized(buf, screenRows, screenCols);
}

void restoreScreenRows(const Cell* buf, int col, int row, int width, int count) {
  if (!buf) return;
  int c0 = col - 1;
  int r0 = row - 1;
  if (c0 < 0 || r0 < 0 || c0 >= screenCols) return;
  width = std::min(width, screenCols - c0);
  count = std::min(count, screenRows - r0);
  size_t cells = copyCells(buf, static_cast<size_t>(totalCells()));
  count = std::min(count, static_cast<int>(cells / static_cast<size_t>(screenCols)) - r0);
  Cell* screen = screenBuffer();
  for (int r = 0; r < count; ++r) {
    int offset = (r0 + r) * screenCols + c0;
    std::copy_n(buf + offset, width, screen + offset);
    showRange(offset, width);
  }
}

void takeSnapshot() {
  size_t cells = static_cast<size_t>(totalCells());
  if (g_snapshot && g_snapshotCells != cells) {
    freeChecked(g_snapshot);
    g_snapshot = nullptr;
  }
  if (!g_snapshot) {
    g_snapshot = static_cast<Cell*>(KX_ALLOC_OR_EXIT(cells * sizeof(Cell)));
    g_snapshotCells = cells;
  }
  std::copy_n(screenBuffer(), cells, g_snapshot);
}

void restoreSnapshot() {
  if (!g_snapshot || g_snapshotCells != static_cast<size_t>(totalCells())) return;
  std::copy_n(g_snapshot, g_snapshotCells, screenBuffer());
  refreshScreen();
}

// --- colour slots ---------------------------------------------------------

const uint8_t DEFAULT_COLORS[COLOR_SLOT_COUNT] = {
    0x1E, 0x1E, 0x17, 0x1E, 0x71, 0x71, 0x4E, 0x3E, 0x30, 0x4F, 0x0E, 0x70,
    0x17, 0x3F, 0x3F, 0x0B, 0x0E, 0x1B, 0x17, 0x1E, 0x17, 0x17, 0x00,
};
uint8_t colorSlots[COLOR_SLOT_COUNT] = {
    0x1E, 0x1E, 0x17, 0x1E, 0x71, 0x71, 0x4E, 0x3E, 0x30, 0x4F, 0x0E, 0x70,
    0x17, 0x3F, 0x3F, 0x0B, 0x0E, 0x1B, 0x17, 0x1E, 0x17, 0x17, 0x00,
};
const uint8_t MONO_COLORS[COLOR_SLOT_COUNT] = {
    0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x70, 0x70, 0x71,
    0x0F, 0x78, 0x78, 0x70, 0x70, 0x78, 0x0F, 0x0F, 0x0F, 0x70, 0x00,
};

void applyDefaultColors(int selector) {
  const uint8_t* table = selector == 1 ? MONO_COLORS : DEFAULT_COLORS;
  // The reserved last byte belongs to the setup file and is carried along.
  std::copy_n(table, COLOR_SLOT_COUNT - 1, colorSlots);
}

// --- screen start and end -------------------------------------------------

namespace {
struct VideoMode {
  int cols, rows;
};
constexpr VideoMode kVideoModes[] = {{80, 25},  {80, 50},  {80, 60}, {132, 25},
                                     {132, 28}, {132, 44}, {132, 50}};
}  // namespace

void readScreenSize() {
  int cols = hasConsole() ? console().cols() : 0;
  int rows = hasConsole() ? console().rows() : 0;
  if (cols <= 0 || rows <= 0) {
    cols = 80;
    rows = 25;
  }
  screenCols = cols;
  screenRows = rows;
}

void setVideoMode(int number) {
  if (videoClass < 3) {
    readScreenSize();
    screenRows = std::min(screenRows, 25);
    return;
  }
  // Mode 0, what a fresh setup holds, is the terminal's own size: asking
  // for 80x25 would resize a terminal that honours the request at every
  // start. Only the modes above it request a size.
  if (number >= 1 && number <= 6) {
    const VideoMode& m = kVideoModes[number];
    bool wide = m.cols > 80;
    if (!wide || videoClass >= 4) console().requestSize(m.cols, m.rows);
  }
  readScreenSize();
}

void initScreen(int full) {
  currentWindow = nullptr;
  if (screenCols == 0 || screenRows == 0) {
    screenCols = 80;
    screenRows = 25;
  }
  // A terminal stands for a VGA or better display.
  videoClass = videoClassForDisplayType(3);
  console().setBrightBackgrounds(true);
  if (full == 1) applyDefaultColors(0);
  setVideoMode(videoModeNumber);
  if (full != 1) return;

  // The frame sets first, so that the ERROR window is built with the
  // glyphs that /ASC asks for.
  setupFrameSets(asciiMode);
  beginShadowBuffer();
  buildErrorWindow();
  endShadowBuffer();
}

void endScreen() {
  if (hasConsole()) console().setBrightBackgrounds(false);
}

void setCursorShape(int shape) {
  if (!hasConsole()) return;
  switch (shape) {
    case 0:
      console().setCursorShape(CursorShape::Normal);
      break;
    case 1:
      console().setCursorShape(CursorShape::Insert);
      break;
    default:
      // The off-screen cursor of shape 3 is a hidden cursor on a terminal.
      console().setCursorShape(CursorShape::Hidden);
      break;
  }
}

void resetScreenForTesting() {
  releaseErrorWindowForTesting();
  currentWindow = nullptr;
  g_deferral.store(0);
  endShadowBuffer();
  g_noWrap = false;
  freeChecked(g_snapshot);
  g_snapshot = nullptr;
  g_snapshotCells = 0;
  videoClass = 4;
  videoModeNumber = 7;
  readScreenSize();
  applyDefaultColors(0);
  resetFrameSetsForTesting();
}

WindowHandle& WindowHandle::operator=(WindowHandle&& other) noexcept {
  if (this == &other) return *this;
  close();
  window_ = other.window_;
  other.window_ = nullptr;
  return *this;
}

HelpTopicScope::HelpTopicScope(int topic) {
  if (topic == 0 || !currentWindow) return;
  window_ = currentWindow;
  saved_ = window_->helpTopic;
  window_->helpTopic = topic;
}

HelpTopicScope::~HelpTopicScope() {
  if (window_ && isOnStack(window_)) window_->helpTopic = saved_;
}

int WindowHandle::open(int col, int row, int width, int height, uint8_t textAttr, uint8_t frameAttr,
                       uint32_t flags, const char* title) {
  return openWindow(&window_, col, row, width, height, textAttr, frameAttr, flags, title);
}

void WindowHandle::close() {
  if (window_) closeWindowSlot(&window_);
}

}  // namespace kx
