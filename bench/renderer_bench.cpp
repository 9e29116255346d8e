// What the renderer sends to the terminal for typical screens: bytes per
// frame and writes (one per show) as counters, time per frame as usual.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/posix/renderer.h"

namespace kx {
namespace {

// Builds a fake two-panel screen in memory and feeds it to a Renderer, timing how long the output
// string takes to produce and counting its bytes; nothing is written to a terminal. PanelScreen
// draws its cells once in the constructor, and afterwards only setBar changes them. The
// full-repaint cases invalidate the renderer before every frame. The bar cases render the whole
// screen once outside the timed loop, then pass only the changed ranges, so they depend on the
// renderer having been given that first frame.
constexpr uint8_t kMenuBar = 0x30;
constexpr uint8_t kPanel = 0x17;
constexpr uint8_t kPanelFrame = 0x1E;
constexpr uint8_t kDirectory = 0x1B;
constexpr uint8_t kProgram = 0x1E;
constexpr uint8_t kSelected = 0x0E;
constexpr uint8_t kBar = 0x4F;
constexpr uint8_t kKeyNumber = 0x07;
constexpr uint8_t kKeyLabel = 0x30;

// A screen like the two-panel layout: menu bar, two framed panels with
// short-format columns of names in their colours, command line, key bar.
class PanelScreen {
 public:
  PanelScreen(int cols, int rows) : cols_(cols), rows_(rows), cells_(static_cast<size_t>(cols * rows)) {
    fill(0, 0, cols, kMenuBar, U' ');
    put(1, 0, U" Datei  Befehle  Optionen  Bäume  Hilfe", kMenuBar);
    // The right panel takes cols - half, so an odd width loses no column. With 25 rows the panels
    // fill rows 1 to 22, leaving row 23 for the command line and row 24 for the key bar.
    int half = cols / 2;
    drawPanel(0, 1, half, rows - 3);
    drawPanel(half, 1, cols - half, rows - 3);
    fill(0, rows - 2, cols, 0x07, U' ');
    put(0, rows - 2, U"/home/user>", 0x07);
    for (int key = 0; key < 10; ++key) {
      // At 80 columns each key gets 8 cells: one digit and a 7-cell label. The label text needs 5
      // of them, so cols must be at least 60; neither put nor fill checks bounds.
      int col = key * (cols / 10);
      put(col, rows - 1, std::u32string(1, U'0' + (key + 1) % 10), kKeyNumber);
      fill(col + 1, rows - 1, cols / 10 - 1, kKeyLabel, U' ');
      put(col + 1, rows - 1, U"Kopie", kKeyLabel);
    }
  }

  Cell* data() { return cells_.data(); }
  int size() const { return cols_ * rows_; }
  int cols() const { return cols_; }

  // The bar over the entry at (col, row) of width cells, on or off.
  void setBar(int col, int row, int width, bool on) {
    for (int i = 0; i < width; ++i) {
      Cell& cell = cells_[static_cast<size_t>(row * cols_ + col + i)];
      cell.attr = on ? kBar : entryColour(row);
    }
  }

 private:
  // The colour depends on the row alone, so setBar can restore an entry without having saved its
  // old attribute. Row 5 gives kSelected, row 6 kPanel.
  static uint8_t entryColour(int row) {
    switch (row % 7) {
      case 0:
        return kDirectory;
      case 3:
        return kProgram;
      case 5:
        return kSelected;
      default:
        return kPanel;
    }
  }

  void drawPanel(int left, int top, int width, int height) {
    int right = left + width - 1;
    int bottom = top + height - 1;
    for (int row = top; row <= bottom; ++row) fill(left, row, width, kPanel, U' ');
    fill(left + 1, top, width - 2, kPanelFrame, U'═');
    fill(left + 1, bottom, width - 2, kPanelFrame, U'═');
    for (int row = top + 1; row < bottom; ++row) {
      put(left, row, U"║", kPanelFrame);
      put(right, row, U"║", kPanelFrame);
    }
    put(left, top, U"╔", kPanelFrame);
    put(right, top, U"╗", kPanelFrame);
    put(left, bottom, U"╚", kPanelFrame);
    put(right, bottom, U"╝", kPanelFrame);
    static const char32_t* kNames[] = {U"SRC",           U"readme.txt", U"kx2",      U"Makefile", U"notes.md",
                                       U"übersicht.doc", U"archiv.zip", U"bild.png", U"test.c",   U"lib"};
    // Runs on across columns: with 55 inner rows (the 60-row screen) the second column starts at
    // name 5, not again at the first.
    int entry = 0;
    for (int col = left + 1; col + kColumnWidth < right; col += kColumnWidth + 1) {
      for (int row = top + 1; row < bottom; ++row, ++entry) {
        put(col, row, kNames[entry % 10], entryColour(row));
        // put coloured only the letters; this extends the colour over the full column width, which
        // is also the width of the bar.
        for (int i = 0; i < kColumnWidth; ++i) at(col + i, row).attr = entryColour(row);
      }
      // True exactly when the loop will draw another column, so no separator follows the last one.
      // In a 40-cell panel, columns start at 1 and 17 with one separator at 16.
      if (col + 2 * kColumnWidth + 1 < right) {
        for (int row = top + 1; row < bottom; ++row) put(col + kColumnWidth, row, U"│", kPanelFrame);
      }
    }
  }

  Cell& at(int col, int row) { return cells_[static_cast<size_t>(row * cols_ + col)]; }
  void fill(int col, int row, int count, uint8_t attr, char32_t ch) {
    for (int i = 0; i < count; ++i) at(col + i, row) = Cell{ch, attr};
  }
  void put(int col, int row, std::u32string_view text, uint8_t attr) {
    for (char32_t ch : text) at(col++, row) = Cell{ch, attr};
  }

 public:
  static constexpr int kColumnWidth = 15;

 private:
  int cols_;
  int rows_;
  std::vector<Cell> cells_;
};

void fullRepaint(benchmark::State& state, int cols, int rows) {
  PanelScreen screen(cols, rows);
  Renderer renderer(cols, rows);
  // The prompt occupies columns 0 to 10, so 11 is the first cell after it.
  renderer.setCursorPos(11, rows - 2);
  size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    std::string out = renderer.render(screen.data(), 0, screen.size());
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["writes"] = 1;
}

void BM_FullRepaint80x25(benchmark::State& state) {
  fullRepaint(state, 80, 25);
}
void BM_FullRepaint200x60(benchmark::State& state) {
  fullRepaint(state, 200, 60);
}

// The cursor bar moves one row down: the old entry is drawn without the
// bar and the new one with it, each shown on its own, as the panel does.
void barMove(benchmark::State& state, bool cursorVisible) {
  PanelScreen screen(80, 25);
  Renderer renderer(80, 25);
  if (cursorVisible) {
    renderer.setCursorPos(11, 23);  // behind the command-line prompt
  } else {
    renderer.setCursorShape(CursorShape::Hidden);
  }
  const int col = 1;
  const int width = PanelScreen::kColumnWidth;
  int row = 5;
  screen.setBar(col, row, width, true);
  renderer.render(screen.data(), 0, screen.size());
  size_t bytes = 0;
  int writes = 0;
  for (auto _ : state) {
    // Alternates between rows 5 and 6, so the bar stays within the panel for any number of
    // iterations.
    int next = row == 5 ? 6 : 5;
    screen.setBar(col, row, width, false);
    // The offset counts cells from the top left of the 80-column screen: row 5, column 1 is 401.
    std::string off = renderer.render(screen.data(), row * 80 + col, width);
    screen.setBar(col, next, width, true);
    std::string on = renderer.render(screen.data(), next * 80 + col, width);
    bytes = off.size() + on.size();
    // An empty string means there was nothing to send and is not counted, so the result lies
    // between 0 and 2.
    writes = (off.empty() ? 0 : 1) + (on.empty() ? 0 : 1);
    benchmark::DoNotOptimize(off);
    benchmark::DoNotOptimize(on);
    row = next;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["writes"] = writes;
}

void BM_BarMoveCursorHidden(benchmark::State& state) {
  barMove(state, false);
}
void BM_BarMoveCursorAtCommandLine(benchmark::State& state) {
  barMove(state, true);
}

BENCHMARK(BM_FullRepaint80x25);
BENCHMARK(BM_BarMoveCursorHidden);
BENCHMARK(BM_BarMoveCursorAtCommandLine);
BENCHMARK(BM_FullRepaint200x60);

}  // namespace
}  // namespace kx
