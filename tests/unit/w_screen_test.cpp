/*
 * Checks how the screen starts and what it takes over from the terminal: size, video mode,
 * colours, frame glyphs and the ERROR window made in advance. The fixture supplies a started
 * screen on a fake console, and startOn() starts it again with another size or in ASCII mode.
 * Drawing goes into a cell buffer and is shown from there, so the tests look at either side:
 * rowText() and cellAt() read the buffer, shownText() and shownAt() what has been shown. Size,
 * colour slots and frame sets are global, and a drawing call uses the values in force at that
 * moment.
 */
#include <gtest/gtest.h>

#include "test_support/tui_screen_fixture.h"

namespace kx {
namespace {

using InitTest = TuiScreenTest;

TEST_F(InitTest, VideoModesAskTheTerminalAndTakeTheSizeInForce) {
  struct Case {
    int videoClass;
    int number;
    int wantCols, wantRows;
  };
  // Numbers outside the known modes, such as 7 and -1, also leave the size as it is.
  const Case cases[] = {
      {4, 1, 80, 50}, {4, 2, 80, 60},  {4, 6, 132, 50},
      {4, 0, 80, 25}, {3, 5, 100, 40},  // 132 columns need class 4: the mode in force stays
      {3, 1, 80, 50}, {4, 7, 100, 40}, {4, -1, 100, 40},
  };
  for (const Case& c : cases) {
    // 100 x 40 is not the size of a mode in the table, so a mode that was not set can be told from
    // one that was.
    startOn(100, 40);
    videoClass = c.videoClass;
    setVideoMode(c.number);
    EXPECT_EQ(screenCols, c.wantCols) << c.videoClass << "/" << c.number;
    EXPECT_EQ(screenRows, c.wantRows) << c.videoClass << "/" << c.number;
    EXPECT_EQ(con->cols(), c.wantCols);
    EXPECT_EQ(con->rows(), c.wantRows);
  }
}

TEST_F(InitTest, SizeComesFromTheConsoleAtStart) {
  startOn(132, 43);
  EXPECT_EQ(screenCols, 132);
  EXPECT_EQ(screenRows, 43);
  EXPECT_TRUE(con->brightBackgrounds);
  endScreen();
  // The end of the screen has to give back the console setting that the start turned on.
  EXPECT_FALSE(con->brightBackgrounds);
}

TEST_F(InitTest, VideoClassFollowsTheDisplayType) {
  const std::pair<int, int> cases[] = {{0, 2}, {1, 2}, {2, 3}, {3, 4}, {7, 4}};
  for (const auto& [type, cls] : cases) EXPECT_EQ(videoClassForDisplayType(type), cls) << type;
}

TEST_F(InitTest, ColourTablesAndTheReservedByte) {
  // Set before either table is applied: both have to leave slot 22 alone.
  colorSlots[22] = 0x5A;
  applyDefaultColors(1);
  EXPECT_EQ(colorSlots[COLOR_MESSAGE], 0x0F);
  EXPECT_EQ(colorSlots[COLOR_CURRENT], 0x70);
  EXPECT_EQ(colorSlots[COLOR_INFO], 0x78);
  EXPECT_EQ(colorSlots[COLOR_BACKGROUND], 0x70);
  EXPECT_EQ(colorSlots[22], 0x5A);
  // Selector 1 picks the table checked above; the other values tried here, -1 included, give the
  // second table.
  for (int selector : {0, 2, -1}) {
    applyDefaultColors(selector);
    EXPECT_EQ(colorSlots[COLOR_MESSAGE], 0x1E);
    EXPECT_EQ(colorSlots[COLOR_ERROR], 0x4E);
    EXPECT_EQ(colorSlots[COLOR_HOTKEY], 0x0B);
    EXPECT_EQ(colorSlots[COLOR_SELECTED_DIR], 0x70);
    EXPECT_EQ(colorSlots[COLOR_BACKGROUND], 0x17);
  }
  EXPECT_EQ(colorSlots[22], 0x5A);
}

TEST_F(InitTest, ErrorWindowExistsAfterStartWithoutHavingBeenShown) {
  ASSERT_NE(errorWindow, nullptr);
  EXPECT_EQ(errorWindow->inUse, 1);
  EXPECT_EQ(currentWindow, nullptr);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(shownText(r), std::string(80, ' '));
  EXPECT_EQ(con->showCalls, 0);
  // Shown later, it is the 60 x 8 box at (10,13) with its title.
  const size_t held = trackedBytes();
  openErrorWindow();
  // Showing the window allocates nothing: its memory was taken at the start, so an error can be
  // shown without asking for more.
  EXPECT_EQ(trackedBytes(), held);
  EXPECT_EQ(shownText(12, 9, 1), "┌");
  EXPECT_EQ(shownText(12, 68, 1), "┐");
  EXPECT_EQ(shownText(12, 36, 7), " ERROR ");
  EXPECT_EQ(shownText(19, 9, 1), "└");
  EXPECT_EQ(con->shownAt(20, 14).attr, colorSlots[COLOR_ERROR]);
  // The box covers columns 9 to 68, counted from 0, so column 69 is its shadow.
  EXPECT_EQ(con->shownAt(69, 14).attr, SHADOW_ATTR);
  hideErrorWindow();
  EXPECT_EQ(shownText(12, 9, 60), std::string(60, ' '));
}

TEST_F(InitTest, AsciiModeFramesAndFill) {
  startOn(80, 25, true);
  Window* bg = nullptr;
  Window* w = nullptr;
  Window* block = nullptr;
  ASSERT_EQ(openBackground(&bg), 0);
  // The background is opened first, so its fill can be seen before the windows cover it.
  EXPECT_EQ(rowText(0, 0, 3), "   ");  // blank fill instead of 0xDB
  ASSERT_EQ(openWindow(&w, 1, 1, 6, 4, 0x17, 0x1E, WIN_DOUBLE | WIN_HSCROLL, nullptr), 0);
  EXPECT_EQ(rowText(0, 0, 6), "+----+");
  EXPECT_EQ(rowText(1, 0, 6), "|    |");
  EXPECT_EQ(rowText(3, 0, 1), "+");
  ASSERT_EQ(openWindow(&block, 10, 1, 5, 4, 0x17, 0x1E, WIN_BLOCK, nullptr), 0);
  EXPECT_EQ(rowText(0, 9, 5), "+---+");
  closeWindow(block);
  closeWindow(w);
  closeWindow(bg);
  // The ERROR window was built with the same glyphs.
  openErrorWindow();
  EXPECT_EQ(rowText(12, 9, 2), "+-");
  EXPECT_EQ(rowText(13, 9, 1), "|");
  hideErrorWindow();
}

TEST_F(InitTest, FrameSetsAreSetUpOnlyOnce) {
  // The screen started without /ASC: a later switch changes nothing.
  setupFrameSets(true);
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 1, 1, 4, 3, 0x17, 0x1E, WIN_SINGLE, nullptr), 0);
  EXPECT_EQ(rowText(0, 0, 4), "┌──┐");
  EXPECT_EQ(fillChar, 0xDB);
  closeWindow(w);
}

TEST_F(InitTest, FrameStylesAndGlyphs) {
  struct Case {
    int style;
    std::string top, side, bottom;
  };
  // The styles are bits: 1 double, 2 single, 4 block. 3 has two of them set.
  const Case cases[] = {
      {1, "╔══╗", "║", "╚══╝"},
      {2, "┌──┐", "│", "└──┘"},
      {4, "▀▀▀▀", " ", "    "},
      {3, "╔══╗", "║", "╚══╝"},  // the double bit wins
  };
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 1, 1, 4, 3, 0x17, 0x1E, WIN_DOUBLE, nullptr), 0);
  for (const Case& c : cases) {
    setFrameStyle(w, c.style);
    EXPECT_EQ(rowText(0, 0, 4), c.top) << c.style;
    EXPECT_EQ(rowText(1, 0, 1), c.side) << c.style;
    EXPECT_EQ(rowText(2, 0, 4), c.bottom) << c.style;
    EXPECT_EQ(shownText(0, 0, 4), c.top) << c.style;
  }
  // The block style draws its sides in the text colour.
  setFrameStyle(w, 4);
  // Only the sides take the text attribute; the corner above keeps the frame attribute.
  EXPECT_EQ(con->cellAt(0, 1).attr, 0x17);
  EXPECT_EQ(con->cellAt(0, 0).attr, 0x1E);
  closeWindow(w);
}

TEST_F(InitTest, ResizedTerminalIsFollowedWithoutWritingPastTheBuffer) {
  // The buffer shrinks from 2000 to 400 cells. With the old width of 80, row 9 would begin at cell
  // 720, past its end; with the new one it begins at 360, and 40 of the 100 letters fit.
  con->resizeTerminal(40, 10);
  con->updateSize();
  // The next write notices the new geometry.
  putText(std::string(100, 'r'), 1, 9, 99, PUT_ABSOLUTE | PUT_PAD);
  EXPECT_EQ(screenCols, 40);
  EXPECT_EQ(screenRows, 10);
  EXPECT_EQ(rowText(9, 0, 40), std::string(40, 'r'));
}

}  // namespace
}  // namespace kx
