// Frames, titles, shadows, separators and scroll bars of windows.
#include "tui/w_rahmen.h"

#include <algorithm>

#include "platform/unicode.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

// Draws the decoration of windows straight into the screen buffer: frame lines with a centred
// title, scroll bars, separators and shadows. Characters come from one of four sets, picked by the
// window's flag bits, and are converted from code page 850 to Unicode as they are stored. The
// functions ending in Cells only change the buffer; the other drawing functions also refresh the
// screen unless refreshing is deferred. Cells outside the screen are skipped, so a window may hang
// over an edge.
constexpr FrameSet kDouble = {{0xC9, 0xBB, 0xCD, 0xC8, 0xBC, 0xCD, 0xBA, 0xCC, 0xB9, 0x00}};
// Slots by use: 0 to 2 are the top left corner, top right corner and top edge, 3 to 5 the same for
// the bottom, 6 both sides, 7 and 8 the left and right ends of a separator, 9 the separator of a
// block frame.
constexpr FrameSet kAscii = {{'+', '+', '-', '+', '+', '-', '|', '|', '|', 0x00}};
constexpr FrameSet kSingle = {{0xDA, 0xBF, 0xC4, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4, 0x00}};
constexpr FrameSet kBlock = {{0xDF, 0xDF, 0xDF, 0x20, 0x20, 0x20, 0x20, 0xDC, 0xDC, 0xC4}};

bool g_framesSetUp = false;

// Byte 0 marks an unused slot and becomes a space, so no null character gets into a cell.
char32_t glyphOf(uint8_t b) {
  return b == 0 ? U' ' : cp850ToUnicode(b);
}

bool onScreen(int col, int row) {
  return col >= 0 && row >= 0 && col < screenCols && row < screenRows;
}

// Clips each cell by itself, which lets callers loop over a whole window without checking its
// position.
void setCell(Cell* screen, int col, int row, uint8_t ch, uint8_t attr) {
  if (onScreen(col, row)) screen[row * screenCols + col] = Cell{glyphOf(ch), attr};
}

void drawTitle(Cell* screen, const Window* w) {
  if (!w->title || !*w->title) return;
  std::string text = shortenLeft(w->title, w->width - 2);
  // For width 20 and a 6-cell title the offset is 10 - 3 = 7; a title of 18 cells starts at 1,
  // right after the corner.
  int len = textWidth(text);
  // Centred between the corners; a title of width-2 cells fills the line.
  int col = w->col + w->width / 2 - len / 2;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t ch = decodeUtf8(text, pos);
    int cw = charWidth(ch);
    // Characters without a width of their own, such as combining marks, get no cell.
    if (cw == 0) continue;
    // Stops before the right corner would be overwritten.
    if (col + cw > w->col + w->width - 1) break;
    if (onScreen(col, w->row) && onScreen(col + cw - 1, w->row)) {
      // Only the character changes, so the title keeps the colour the frame line was drawn with. A
      // wide character also marks its second cell.
      screen[w->row * screenCols + col].ch = ch;
      if (cw == 2) screen[w->row * screenCols + col + 1].ch = WIDE_CONTINUATION;
    }
    col += cw;
  }
}

// Rewrites the whole bottom line, corners included. At width 10 the corners are at 0 and 9, the
// arrows at 1 and 8 and the track at 2 to 7.
void drawHorizontalBar(Cell* screen, const Window* w, const FrameSet& set) {
  int row = w->row + w->height - 1;
  for (int i = 0; i < w->width; ++i) {
    uint8_t ch = SCROLL_TRACK;
    if (i == 0)
      ch = set.ch[3];
    else if (i == w->width - 1)
      ch = set.ch[4];
    else if (i == 1)
      ch = SCROLL_LEFT;
    else if (i == w->width - 2)
      ch = SCROLL_RIGHT;
    setCell(screen, w->col + i, row, ch, w->frameAttr);
  }
}

// Stays between the corners, so it doesn't disturb the bottom line when both bars are shown.
void drawVerticalBar(Cell* screen, const Window* w, uint8_t attr) {
  int col = w->col + w->width - 1;
  for (int r = 1; r <= w->height - 2; ++r) {
    uint8_t ch = SCROLL_TRACK;
    if (r == 1)
      ch = SCROLL_UP;
    else if (r == w->height - 2)
      ch = SCROLL_DOWN;
    setCell(screen, col, w->row + r, ch, attr);
  }
}

// A result of 0 is taken as leave to refresh at once. Callers draw into the buffer either way.
bool showNow() {
  return endDeferredRefresh(0) == 0;
}

}  // namespace

FrameSet frameSets[4] = {kDouble, kAscii, kSingle, kBlock};
uint8_t fillChar = 0xDB;
bool asciiMode = false;

// The first call decides and later ones do nothing. ASCII mode overwrites the other sets in place,
// so pointers to them held by windows remain valid.
void setupFrameSets(bool ascii) {
  if (g_framesSetUp) return;
  g_framesSetUp = true;
  if (!ascii) {
    fillChar = 0xDB;
    return;
  }
  frameSets[FRAME_SET_DOUBLE] = frameSets[FRAME_SET_ASCII];
  frameSets[FRAME_SET_SINGLE] = frameSets[FRAME_SET_ASCII];
  frameSets[FRAME_SET_BLOCK] = frameSets[FRAME_SET_ASCII];
  fillChar = 0x20;
}

void resetFrameSetsForTesting() {
  frameSets[FRAME_SET_DOUBLE] = kDouble;
  frameSets[FRAME_SET_ASCII] = kAscii;
  frameSets[FRAME_SET_SINGLE] = kSingle;
  frameSets[FRAME_SET_BLOCK] = kBlock;
  fillChar = 0xDB;
  asciiMode = false;
  g_framesSetUp = false;
}

// With several bits set, double wins over single and single over block; with none, the double set
// is used.
const FrameSet& frameSetFor(const Window* w) {
  if (w->flags & WIN_DOUBLE) return frameSets[FRAME_SET_DOUBLE];
  if (w->flags & WIN_SINGLE) return frameSets[FRAME_SET_SINGLE];
  if (w->flags & WIN_BLOCK) return frameSets[FRAME_SET_BLOCK];
  return frameSets[FRAME_SET_DOUBLE];
}

// Keeps the end of the text, counted in characters: "abcdefgh" cut to 5 gives "~efgh". With len 1
// only "~" is left.
std::string shortenLeft(std::string_view text, int len) {
  if (len <= 0) return std::string();
  size_t chars = charCount(text);
  if (chars <= static_cast<size_t>(len)) return std::string(text);
  size_t keepFrom = byteOffsetOfChar(text, chars - static_cast<size_t>(len - 1));
  std::string out(1, '~');
  out.append(text.substr(keepFrom));
  return out;
}

void drawFrameCells(Window* w) {
  // A frame needs at least one inner cell. A smaller window loses its frame bits for good, so
  // enlarging it later doesn't bring the frame back.
  if (w->width < 3 || w->height < 3) {
    w->flags &= ~WIN_FRAME_BITS;
    return;
  }
  const FrameSet& set = frameSetFor(w);
  // Points into the global array, which lives as long as the program.
  w->frameSet = &set;
  bool block = !(w->flags & (WIN_DOUBLE | WIN_SINGLE));
  uint8_t sideAttr = block ? w->textAttr : w->frameAttr;
  Cell* screen = screenBuffer();
  int top = w->row;
  int bottom = w->row + w->height - 1;
  int left = w->col;
  int right = w->col + w->width - 1;

  for (int c = left; c <= right; ++c) {
    uint8_t topCh = c == left ? set.ch[0] : c == right ? set.ch[1] : set.ch[2];
    uint8_t bottomCh = c == left ? set.ch[3] : c == right ? set.ch[4] : set.ch[5];
    setCell(screen, c, top, topCh, w->frameAttr);
    setCell(screen, c, bottom, bottomCh, w->frameAttr);
  }
  for (int r = top + 1; r < bottom; ++r) {
    setCell(screen, left, r, set.ch[6], sideAttr);
    setCell(screen, right, r, set.ch[6], sideAttr);
  }
  // The bars replace parts of the finished edges, so they must come after them.
  if (w->flags & WIN_HSCROLL) drawHorizontalBar(screen, w, set);
  if (w->flags & WIN_VSCROLL) drawVerticalBar(screen, w, w->frameAttr);
  drawTitle(screen, w);
}

// Recolours cells but keeps their characters. A window at column 10, row 5, 20 wide and 6 high
// shades column 30 on rows 6 to 10 and row 11 from column 11 to 30.
void drawShadowCells(const Window* w) {
  Cell* screen = screenBuffer();
  int right = w->col + w->width;
  int lastRow = w->row + w->height - 1;
  // When the row below the window is off the screen, the side shadow ends one row earlier.
  if (w->row + w->height >= screenRows) --lastRow;
  if (right < screenCols)
    for (int r = std::max(0, w->row + 1); r <= lastRow && r < screenRows; ++r)
      screen[r * screenCols + right].attr = SHADOW_ATTR;
  int below = w->row + w->height;
  if (below >= 0 && below < screenRows)
    for (int c = std::max(0, w->col + 1); c <= right && c < screenCols; ++c)
      screen[below * screenCols + c].attr = SHADOW_ATTR;
}

void drawFrame(Window* w) {
  if (!w) return;
  drawFrameCells(w);
  if (showNow()) refreshWindow(w);
}

void setFrameStyle(Window* w, int style) {
  if (!w) return;
  // Only the frame bits are replaced; scroll bar, shadow and other flags survive, and stray bits
  // in style are masked out.
  w->flags = (w->flags & ~WIN_FRAME_BITS) | (static_cast<uint32_t>(style) & WIN_FRAME_BITS);
  drawFrame(w);
}

// row counts from the top frame line as 0, while col counts from 1, so col 1 starts on the left
// frame and the end pieces join the sides.
void drawSeparator(Window* w, int col, int row) {
  if (!w) return;
  int sr = w->row + row;
  if (sr < 0 || sr >= screenRows) return;
  const FrameSet& set = frameSetFor(w);
  bool block = !(w->flags & (WIN_DOUBLE | WIN_SINGLE)) && (w->flags & WIN_BLOCK) != 0;
  Cell* screen = screenBuffer();
  int start = w->col + col - 1;
  for (int i = 0; i < w->width; ++i) {
    // A block frame uses one character across the full width, without end pieces.
    uint8_t ch = block ? set.ch[9] : i == 0 ? set.ch[7] : i == w->width - 1 ? set.ch[8] : set.ch[2];
    setCell(screen, start + i, sr, ch, w->frameAttr);
  }
  if (showNow()) refreshCells(std::max(0, start), sr, w->width);
}

void drawScrollBars(Window* w, int percent) {
  if (!w || w->width < 3 || w->height < 3) return;
  // Out-of-range values pin the thumb to an end of the track.
  percent = std::clamp(percent, 0, 100);
  const FrameSet& set = frameSetFor(w);
  Cell* screen = screenBuffer();
  if (w->flags & WIN_HSCROLL) {
    // Redrawing the whole bar first removes the thumb from its old place.
    drawHorizontalBar(screen, w, set);
    setCell(screen, w->col + scrollThumbPos(w->width, percent), w->row + w->height - 1, SCROLL_THUMB,
            w->frameAttr);
  }
  if (w->flags & WIN_VSCROLL) {
    uint8_t attr = (w->flags & WIN_HSCROLL) ? w->textAttr : w->frameAttr;
    drawVerticalBar(screen, w, attr);
    setCell(screen, w->col + w->width - 1, w->row + scrollThumbPos(w->height, percent), SCROLL_THUMB, attr);
  }
  if (showNow()) refreshWindow(w);
}

}  // namespace kx
