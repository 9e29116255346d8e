// The clock line in the top row, the hourly beep and the blanker's tick.
#include <cstdio>

#include "commands/w_system.h"
#include "config/w_setup.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "shell/winmain.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

// Starts at 1, so clockCycle counts ticks and serves the blanker but draws nothing until this is
// set to 0.
std::atomic<int> clockPaused{1};
std::atomic<bool> childOwnsScreen{false};
std::atomic<bool> panelsHidden{false};
std::atomic<bool> clockStop{false};

ClockLine clockLine(uint64_t swapBytes, const struct tm& now, bool seconds, bool german) {
  char text[96];
  int year = now.tm_year + 1900;
  int month = now.tm_mon + 1;
  int hour = now.tm_hour;
  // 12-hour times: 0-12 stay as they are with "a", 13-23 lose 12 with "p".
  bool pm = hour >= 13;
  int hour12 = pm ? hour - 12 : hour;
  auto size = static_cast<unsigned long>(swapBytes);
  ClockLine line;
  if (seconds && german) {
    std::snprintf(text, sizeof text, "%8lu %02d.%02d.%4d %02d:%02d:%02d", size, now.tm_mday, month, year,
                  hour, now.tm_min, now.tm_sec);
    // Each start column lets its text end in column 79: here 8 + 1 + 10 + 1 + 8 = 28 characters
    // from 52. The "a" or "p" costs one more, hence 51. A size above eight digits lengthens the
    // text to the right.
    line.startCol = 52;
  } else if (seconds) {
    std::snprintf(text, sizeof text, "%8lu %02d-%02d-%4d %02d:%02d:%02d%c", size, month, now.tm_mday, year,
                  hour12, now.tm_min, now.tm_sec, pm ? 'p' : 'a');
    line.startCol = 51;
  } else if (german) {
    std::snprintf(text, sizeof text, "%8lu %02d.%02d.%4d %02d:%02d", size, now.tm_mday, month, year, hour,
                  now.tm_min);
    line.startCol = 55;
  } else {
    std::snprintf(text, sizeof text, "%8lu %02d-%02d-%4d %02d:%02d%c", size, month, now.tm_mday, year, hour12,
                  now.tm_min, pm ? 'p' : 'a');
    line.startCol = 54;
  }
  line.text = text;
  return line;
}

namespace {

// Row 0 at the start column in colour 7, cut to the screen.
void writeStatusLine(const ClockLine& line) {
  if (!hasConsole()) return;
  int first = line.startCol - 1;
  // Leaves the last column untouched: 80 - 52 gives 28 cells, 0-based 51 to 78. A longer text is
  // cut there, and a screen no wider than the start column gets none.
  int room = screenCols - line.startCol;
  if (first < 0 || room <= 0) return;
  MutexGuard lock(MUTEX_SCREEN);
  size_t pos = 0;
  int col = first;
  while (pos < line.text.size() && col - first < room && col < screenCols) {
    char32_t ch = decodeUtf8(line.text, pos);
    screenCell(col, 0) = Cell{ch, 0x07};
    ++col;
  }
  refreshCells(first, 0, col - first);
}

}  // namespace

void clockCycle(const struct tm& now, uint64_t swapBytes) {
  clockCycle(&now, swapBytes);
}

void clockCycle(const struct tm* now, uint64_t swapBytes) {
  ticks.fetch_add(1);
  // Stands before the returns below, so the hour also sounds while the clock is paused or hidden.
  // A cycle that misses second 0 gives no beep.
  if (now && now->tm_min == 0 && now->tm_sec == 0) beep(3000, 1);
  bool german = gSetup.timeFlags & TIME_24_HOURS;
  bool child = childOwnsScreen.load() || programRunning.load() != 0;
  // Read before the tick, which may change it: a blanker on before or after the tick keeps the
  // line undrawn for this cycle.
  bool wasOn = blankerOn();
  // Starts the blanker when it is due, or lets it draw its next step.
  blankerClockTick(child);
  if (wasOn || blankerOn() || child || clockPaused.load() || panelsHidden.load()) return;
  if (!(gSetup.timeFlags & TIME_CLOCK_ON) || !now) return;
  writeStatusLine(clockLine(swapBytes, *now, gSetup.clockSeconds != 0, german));
}

}  // namespace kx
