// The screen blanker: after blankerDelay ticks without activity the clock
// thread saves and darkens the screen and moves dots over it, later a
// banner; any key, mouse event or text output brings the screen back.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "tui/w_inter.h"
#include "tui/w_inter_internal.h"

namespace kx {

// Keeps a copy of the screen's cells, draws into the console buffer while blanked, and copies the
// cells back at the end. blankerClockTick drives it: while off it compares the tick counters and
// may call startBlanker, while on each call runs one blankerStep, until stopBlanker restores the
// picture. Start, step and stop test the flag once without the lock, to leave cheaply, and again
// under MUTEX_SCREEN, because another thread may have changed it in between. The drawing helpers
// take no lock themselves and rely on their caller holding it.
std::atomic<int> ticks{0};
std::atomic<int> lastActivity{0};
// The same 300 ticks that setBlankerDelay(5) gives.
std::atomic<int> blankerDelay{300};

namespace {

// --- blanker ---
struct BlankerState {
  // Atomic because it is also read without the lock; the remaining fields are used under
  // MUTEX_SCREEN, apart from resetBlanker.
  std::atomic<bool> on{false};
  std::vector<Cell> saved;
  int savedCols = 0;
  int savedRows = 0;
  int step = 0;
  // pickCol and pickRow mean something only while this is true.
  bool havePick = false;
  int pickCol = 0;
  int pickRow = 0;
  int bannerCol = 0;
  int bannerRow = 0;
  uint8_t bannerAttr = 0;
  uint32_t seed = 1;
};
BlankerState g_blanker;

}  // namespace

namespace {

constexpr char32_t kDot = 0xB7;  // CP850 0xFA, the middle dot

// 0 ... 32767, a linear congruential generator as C libraries have it.
int nextRandom() {
  // Unsigned arithmetic, so the overflow wraps and is well defined.
  g_blanker.seed = g_blanker.seed * 1103515245u + 12345u;
  return static_cast<int>((g_blanker.seed >> 16) & 0x7FFF);
}
// Both ends are possible: range itself comes out only for the value 32767, so randomIn(16) gives 0
// to 15 and, rarely, 16.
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
  // Positions are picked without regard to the width: a dot may fall on column 78 and a banner
  // letter on column 43, so a narrower screen drops them here.
  if (col < 0 || row < 0 || col >= c.cols() || row >= c.rows()) return;
  int offset = row * c.cols() + col;
  c.buffer()[offset] = Cell{ch, attr};
  c.show(offset, 1);
}

char32_t blankerCharAt(int col, int row) {
  Console& c = console();
  // 0 differs from kDot, so the cells beyond the edge count as having no dot.
  if (col < 0 || row < 0 || col >= c.cols() || row >= c.rows()) return 0;
  return c.buffer()[row * c.cols() + col].ch;
}

void moveDots() {
  int row = randomIn(console().rows() - 1);
  int col = randomIn(78);
  int colour = randomIn(16);
  // The cell of the previous step is settled before the new dot is drawn, so the new dot neither
  // counts as its neighbour nor gets erased. It is blanked when a dot stands left or right of it,
  // otherwise redrawn in the new colour, where 11 and above become attribute 0.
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
  // 60 ticks stand for a minute, so at about 0.9 s per tick one minute is really some 54 s.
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
  // Raised only after the copy is complete: a thread that sees the flag and then gets the lock
  // finds cells and sizes that belong together.
  g_blanker.on = true;
  clearBlankScreen();
}

void blankerStep() {
  if (!g_blanker.on) return;
  MutexGuard lock(MUTEX_SCREEN);
  // The main thread may have stopped it while this thread waited.
  if (!g_blanker.on) return;
  ++g_blanker.step;
  // Also reached after each banner, when step has gone back to 0: this wipes the old dots and
  // letters for the next round.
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
    // One letter per step: step 61 writes index 0, and with the 24 letters of the banner step 84
    // writes index 23 and ends the round.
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
    // The copy is laid out in rows of savedCols cells, so it fits only a screen of the same size.
    if (c.cols() == g_blanker.savedCols && c.rows() == g_blanker.savedRows) {
      std::copy(g_blanker.saved.begin(), g_blanker.saved.end(), c.buffer());
    }
    g_blanker.on = false;
    c.showAll();
  }
  // Without this lastActivity would still be old and the next clock tick could blank the screen
  // again.
  noteActivity();
}

std::vector<std::string> blankedScreenText() {
  MutexGuard lock(MUTEX_SCREEN);
  std::vector<std::string> rows;
  const size_t cells =
      static_cast<size_t>(std::max(0, g_blanker.savedCols) * std::max(0, g_blanker.savedRows));
  // resetBlanker empties the cells but leaves the sizes, so the sizes alone do not prove that
  // there is a copy.
  if (cells == 0 || g_blanker.saved.size() < cells) return rows;
  for (int r = 0; r < g_blanker.savedRows; ++r) {
    std::string row;
    for (int c = 0; c < g_blanker.savedCols; ++c) {
      char32_t ch = g_blanker.saved[static_cast<size_t>(r * g_blanker.savedCols + c)].ch;
      if (ch != WIDE_CONTINUATION) appendUtf8(row, ch);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void blankerClockTick(bool childProgramRunning) {
  if (g_blanker.on) {
    blankerStep();
    return;
  }
  if (childProgramRunning) return;
  // Strictly greater: with a delay of 300 and activity at tick 0, blanking starts at tick 301.
  if (ticks - blankerDelay > lastActivity) startBlanker();
}

namespace inter {

// Only forgets the state; unlike stopBlanker it does not put the saved cells back.
void resetBlanker() {
  g_blanker.on = false;
  g_blanker.saved.clear();
  ticks = 0;
  lastActivity = 0;
  blankerDelay = 300;
}

}  // namespace inter

}  // namespace kx
