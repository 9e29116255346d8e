// A fresh 80 x 25 in-memory console with the screen started on it, and
// helpers to read cells back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/memory_console.h"
#include "platform/unicode.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_main.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

// Remembers what the terminal showed each time a scripted input event was
// taken, so that a box that waits for a key can be looked at while it is up.
class CapturingConsole : public MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  bool pollEvent(InputEvent& event) override {
    if (pendingInput() > 0) {
      shownAtInput.push_back(shown());
      trackedAtInput.push_back(trackedBytes());
    }
    return MemoryConsole::pollEvent(event);
  }
  // A read that keeps waiting with nothing scripted would wait for ever:
  // after a great many empty waits in a row (time-driven input such as
  // auto-repeat needs a few), fail the test and answer Esc so that the
  // code under test comes back.
  bool waitEvent(InputEvent& event, int timeoutMs) override {
    if (pendingInput() > 0) {
      emptyWaits = 0;
    } else if (++emptyWaits > kMaxEmptyWaits) {
      ADD_FAILURE() << "the code waits for a key the test did not script";
      if (++unscriptedWaits > 50) std::abort();
      emptyWaits = 0;
      pushKey(KEY_ESC);
    }
    return MemoryConsole::waitEvent(event, timeoutMs);
  }
  static constexpr long kMaxEmptyWaits = 1000000;
  long emptyWaits = 0;
  int unscriptedWaits = 0;
  // The characters of a row of the n-th capture.
  std::string capturedRow(size_t n, int row, int col = 0, int count = -1) const {
    if (count < 0) count = cols() - col;
    std::string out;
    for (int c = col; c < col + count; ++c) {
      char32_t ch = shownAtInput.at(n)[static_cast<size_t>(row * cols() + c)].ch;
      if (ch != WIDE_CONTINUATION) appendUtf8(out, ch);
    }
    return out;
  }
  Cell capturedCell(size_t n, int col, int row) const {
    return shownAtInput.at(n)[static_cast<size_t>(row * cols() + col)];
  }
  std::vector<std::vector<Cell>> shownAtInput;
  std::vector<size_t> trackedAtInput;  // bytes held by the checked allocator then
};

class TuiScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { startOn(80, 25); }
  void TearDown() override {
    resetInput();  // no region table of a finished test stays active
    resetScreenForTesting();
    setConsole(nullptr);
    readScreenSize();  // no console: back to 80 x 25
  }

  void startOn(int cols, int rows, bool ascii = false) {
    if (con) resetScreenForTesting();
    con = std::make_unique<CapturingConsole>(cols, rows);
    setConsole(con.get());
    resetScreenForTesting();
    asciiMode = ascii;
    initScreen(1);
  }

  // Paints every cell with a pattern that differs from cell to cell, and
  // shows it, so that restoring can be checked cell for cell.
  void paintPattern() {
    Cell* screen = screenBuffer();
    for (int i = 0; i < screenCols * screenRows; ++i)
      screen[i] = Cell{static_cast<char32_t>(U'a' + i % 26), static_cast<uint8_t>(i % 251)};
    refreshScreen();
  }

  std::vector<Cell> bufferCells() const {
    Cell* screen = screenBuffer();
    return std::vector<Cell>(screen, screen + screenCols * screenRows);
  }
  std::vector<Cell> shownCells() const { return con->shown(); }

  // Characters of buffer row `row`, columns [col, col+count).
  std::string rowText(int row, int col = 0, int count = -1) const {
    if (count < 0) count = screenCols - col;
    std::string out;
    for (int c = col; c < col + count; ++c) {
      char32_t ch = con->cellAt(c, row).ch;
      if (ch != WIDE_CONTINUATION) appendUtf8(out, ch);
    }
    return out;
  }
  std::string shownText(int row, int col = 0, int count = -1) const {
    if (count < 0) count = screenCols - col;
    std::string out;
    for (int c = col; c < col + count; ++c) {
      char32_t ch = con->shownAt(c, row).ch;
      if (ch != WIDE_CONTINUATION) appendUtf8(out, ch);
    }
    return out;
  }

  std::unique_ptr<CapturingConsole> con;
};

}  // namespace kx
