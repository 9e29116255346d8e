/*
 * Opens, hides, closes and discards text windows on an 80 by 25 screen, then checks the cells and
 * the window records. The restore tests paint a pattern, keep a snapshot of the buffer and expect
 * it back once the windows are gone. Windows form a chain: currentWindow is its head and below
 * leads to the next one, so overlapping windows have to be closed from the top down. Positions
 * passed to openWindow count from 1, while the records and rowText count from 0.
 */
#include <gtest/gtest.h>

#include "test_support/tui_screen_fixture.h"
#include "tui/w_rahmen.h"

namespace kx {
namespace {

using WindowTest = TuiScreenTest;

TEST_F(WindowTest, OpenClipsToTheScreenButAWindowThatFitsStaysWhole) {
  struct Case {
    int col, row, width, height;
    int wantWidth, wantHeight;
  };
  // From column 41 a width of 40 ends at 41 + 40 - 1 = 80 and stays whole. From column 60 it would
  // end at 99, so it is cut to 20 cells and ends at 79, not 80.
  const Case cases[] = {
      {60, 20, 40, 10, 20, 5},   // one cell short of each screen edge
      {41, 16, 40, 10, 40, 10},  // ends exactly at the last column and row
      {1, 1, 80, 25, 80, 25},
  };
  for (const Case& c : cases) {
    Window* w = nullptr;
    ASSERT_EQ(openWindow(&w, c.col, c.row, c.width, c.height, 0x17, 0x1E, WIN_DOUBLE, nullptr), 0);
    EXPECT_EQ(w->width, c.wantWidth) << c.col << "," << c.row;
    EXPECT_EQ(w->height, c.wantHeight) << c.col << "," << c.row;
    EXPECT_EQ(w->col, c.col - 1);
    EXPECT_EQ(w->row, c.row - 1);
    closeWindow(w);
  }
}

TEST_F(WindowTest, ReverseOrderClosingRestoresEveryCellShadowsIncluded) {
  paintPattern();
  const std::vector<Cell> before = bufferCells();
  Window* a = nullptr;
  Window* b = nullptr;
  Window* c = nullptr;
  ASSERT_EQ(openWindow(&a, 5, 3, 40, 12, 0x17, 0x1E, WIN_DOUBLE | WIN_SHADOW | WIN_CLEAR, " A "), 0);
  ASSERT_EQ(openWindow(&b, 20, 8, 50, 10, 0x30, 0x3E, WIN_SINGLE | WIN_SHADOW | WIN_FILL, " B "), 0);
  // Full height with frame and shadow: the last screen row is saved too.
  ASSERT_EQ(openWindow(&c, 70, 1, 11, 25, 0x4E, 0x4E, WIN_BLOCK | WIN_SHADOW | WIN_CLEAR, nullptr), 0);
  EXPECT_NE(bufferCells(), before);
  // b lies over columns 20 to 44 and rows 8 to 14 of a, so the cells saved under b show a. Putting
  // them back after a had gone would leave part of a on the screen.
  closeWindow(c);
  closeWindow(b);
  closeWindow(a);
  EXPECT_EQ(bufferCells(), before);
  EXPECT_EQ(shownCells(), before);
  EXPECT_EQ(currentWindow, nullptr);
}

// Handles close their windows when the scope ends, the last opened first,
// and a moved handle closes the window it was given, once.
TEST_F(WindowTest, HandlesCloseInReverseOrderAtScopeEnd) {
  paintPattern();
  const std::vector<Cell> before = bufferCells();
  {
    WindowHandle a;
    ASSERT_EQ(a.open(5, 3, 40, 12, 0x17, 0x1E, WIN_DOUBLE | WIN_SHADOW | WIN_CLEAR, " A "), 0);
    WindowHandle b;
    ASSERT_EQ(b.open(20, 8, 50, 10, 0x30, 0x3E, WIN_SINGLE | WIN_SHADOW | WIN_FILL, " B "), 0);
    // moved is declared last and so destroyed first, which closes the upper window before a closes
    // the lower one.
    WindowHandle moved = std::move(b);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(currentWindow, moved.get());
    EXPECT_NE(bufferCells(), before);
  }
  EXPECT_EQ(bufferCells(), before);
  EXPECT_EQ(shownCells(), before);
  EXPECT_EQ(currentWindow, nullptr);
}

TEST_F(WindowTest, HiddenWindowReshowsItsLastContents) {
  paintPattern();
  const std::vector<Cell> background = bufferCells();
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 10, 5, 30, 8, 0x17, 0x1E, WIN_DOUBLE | WIN_SHADOW | WIN_CLEAR, nullptr), 0);
  putText("kept text", 2, 3, 20, 0);
  const std::vector<Cell> withWindow = bufferCells();
  hideWindow(w);
  EXPECT_EQ(bufferCells(), background);
  EXPECT_EQ(currentWindow, nullptr);
  // w still points to the hidden record, so this call shows that window again with its text, even
  // though WIN_CLEAR is passed.
  ASSERT_EQ(openWindow(&w, 10, 5, 30, 8, 0x17, 0x1E, WIN_DOUBLE | WIN_SHADOW | WIN_CLEAR, nullptr), 0);
  EXPECT_EQ(bufferCells(), withWindow);
  // Window column 10 is cell 9, the frame takes one cell and text column 2 adds one, which gives
  // 11. The row is 4 + 1 + 2 = 7.
  EXPECT_EQ(rowText(7, 11, 9), "kept text");
  closeWindow(w);
  EXPECT_EQ(bufferCells(), background);
}

TEST_F(WindowTest, HidingTwiceOrClosingAHiddenWindowLeavesTheScreenAlone) {
  paintPattern();
  const std::vector<Cell> background = bufferCells();
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 10, 5, 30, 8, 0x17, 0x1E, WIN_DOUBLE | WIN_SHADOW | WIN_CLEAR, nullptr), 0);
  hideWindow(w);
  hideWindow(w);
  EXPECT_EQ(bufferCells(), background);
  closeWindow(w);
  EXPECT_EQ(bufferCells(), background);
  EXPECT_EQ(shownCells(), background);
}

TEST_F(WindowTest, ClosingALowerWindowMakesItsBelowCurrent) {
  Window* a = nullptr;
  Window* b = nullptr;
  Window* c = nullptr;
  ASSERT_EQ(openWindow(&a, 1, 1, 10, 5, 0x17, 0x17, WIN_SINGLE, nullptr), 0);
  ASSERT_EQ(openWindow(&b, 5, 3, 10, 5, 0x17, 0x17, WIN_SINGLE, nullptr), 0);
  ASSERT_EQ(openWindow(&c, 9, 5, 10, 5, 0x17, 0x17, WIN_SINGLE, nullptr), 0);
  EXPECT_EQ(c->below, b);
  EXPECT_EQ(b->below, a);
  a->helpTopic = 7;
  // Closing b from the middle makes a current, not c, although c was opened later and is still
  // open.
  closeWindow(b);
  EXPECT_EQ(currentWindow, a);
  EXPECT_EQ(c->below, a);  // never left pointing at the freed record
  Window* d = nullptr;
  ASSERT_EQ(openWindow(&d, 2, 2, 5, 3, 0x17, 0x17, 0, nullptr), 0);
  EXPECT_EQ(d->helpTopic, 7);  // copied from the window below
  EXPECT_EQ(d->below, a);
  discardWindow(d);
  EXPECT_EQ(currentWindow, a);
  closeWindow(a);
  discardWindow(c);
  EXPECT_EQ(currentWindow, nullptr);
  closeWindow(nullptr);
}

TEST_F(WindowTest, SmallWindowHasNoFrame) {
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 3, 3, 2, 5, 0x17, 0x1E, WIN_DOUBLE | WIN_CLEAR, nullptr), 0);
  EXPECT_EQ(w->flags & WIN_FRAME_BITS, 0u);
  EXPECT_EQ(rowText(2, 2, 2), "  ");
  // Text starts at the top-left cell of an unframed window.
  putText("xy", 1, 1, 1, 0);
  EXPECT_EQ(rowText(2, 2, 2), "xy");
  closeWindow(w);
}

TEST_F(WindowTest, FrameGlyphsAndLongTitleEndInsideTheFrame) {
  Window* w = nullptr;
  // The cut has to count characters, not bytes, because ü takes two bytes in UTF-8.
  ASSERT_EQ(openWindow(&w, 1, 1, 12, 4, 0x17, 0x1E, WIN_DOUBLE, "Verzeichnisübersicht"), 0);
  // Ten cells between the corners: "~" and the last nine characters.
  EXPECT_EQ(rowText(0, 0, 12), "╔~übersicht╗");
  EXPECT_EQ(rowText(1, 0, 1), "║");
  EXPECT_EQ(rowText(3, 0, 12), "╚══════════╝");
  closeWindow(w);
}

}  // namespace
}  // namespace kx
