#include <gtest/gtest.h>

#include <vector>

#include "test_support/tui_input_fixture.h"

namespace kx {
namespace {

using MouseTest = TuiInputTest;

constexpr MouseRegion kCatchAllEsc = {0, 255, 0, 0, KEY_ESC, KEY_ESC, REGION_NORMAL};

// Rows 5-9 as the items of a pop-up at columns 10-29, and a catch-all.
std::vector<MouseRegion> popupTable() {
  std::vector<MouseRegion> t;
  for (int i = 0; i < 5; ++i) {
    auto row = static_cast<uint8_t>(5 + i);
    t.push_back({10, row, 29, row, KEY_MENU_CLICK + i, 0, REGION_NORMAL});
  }
  t.push_back(kCatchAllEsc);
  t.push_back(REGION_TERMINATOR);
  return t;
}

void click(MemoryConsole& con, int col, int row, unsigned button = MOUSE_BUTTON_LEFT) {
  con.pushMouse(col, row, button);
  con.pushMouse(col, row, 0);
}

TEST_F(MouseTest, ClickOnThirdItemDoubleClickAndClickOutside) {
  std::vector<MouseRegion> table = popupTable();
  setMouseRegions(table.data());
  // Each click is read, then its release is taken at the same moment.
  auto clickAndRead = [this](int col, int row) {
    click(*con, col, row);
    KeyCode code = readKey();
    EXPECT_EQ(pollKey(), 0);
    return code;
  };
  EXPECT_EQ(clickAndRead(15, 7), KEY_MENU_CLICK + 2);
  EXPECT_EQ(mouseRow, 7);
  EXPECT_EQ(mouseCol, 15);
  // The second press follows within 275 ms at the same cell.
  clock.advance(200);
  EXPECT_EQ(clickAndRead(15, 7), KEY_ENTER);
  // Later, or on another cell, it is a click of its own.
  clock.advance(300);
  EXPECT_EQ(clickAndRead(15, 7), KEY_MENU_CLICK + 2);
  clock.advance(10);
  EXPECT_EQ(clickAndRead(16, 7), KEY_MENU_CLICK + 2);
  clock.advance(400);
  EXPECT_EQ(clickAndRead(50, 20), KEY_ESC);
}

void wheel(MemoryConsole& con, int col, int row, int step, unsigned buttons = 0) {
  InputEvent e;
  e.type = InputEvent::Type::Mouse;
  e.mouse.col = col;
  e.mouse.row = row;
  e.mouse.buttons = buttons;
  e.mouse.wheel = step;
  con.pushEvent(e);
}

// The wheel scrolls lists only: over a menu item or the catch-all of a
// dialog it gives nothing, and it does not turn the next click into a
// double click.
TEST_F(MouseTest, WheelStepsGiveTheirCodesOverListAreasOnly) {
  std::vector<MouseRegion> table = popupTable();
  table.insert(table.begin(), MouseRegion{0, 12, 79, 22, MOUSE_LEFT, MOUSE_RIGHT, REGION_NORMAL});
  setMouseRegions(table.data());
  wheel(*con, 15, 7, -1);  // a menu item
  wheel(*con, 50, 3, 1);   // the catch-all
  wheel(*con, 4, 14, 1);
  EXPECT_EQ(readKey(), KEY_WHEEL_DOWN);
  EXPECT_EQ(mouseRow, 14);
  EXPECT_EQ(mouseCol, 4);
  wheel(*con, 6, 15, -1);
  EXPECT_EQ(readKey(), KEY_WHEEL_UP);
  click(*con, 6, 15);
  EXPECT_EQ(readKey(), MOUSE_LEFT);
  clock.advance(100);
  wheel(*con, 6, 15, 1, MOUSE_BUTTON_LEFT);
  EXPECT_EQ(readKey(), KEY_WHEEL_DOWN);
  EXPECT_EQ(pollKey(), 0);
}

TEST_F(MouseTest, ListClicksBecomeDoubleClicksAndRightClicksUseTheSecondCode) {
  MouseRegion table[] = {{0, 2, 79, 22, MOUSE_LEFT, MOUSE_RIGHT, REGION_NORMAL}, REGION_TERMINATOR};
  setMouseRegions(table);
  click(*con, 3, 4);
  EXPECT_EQ(readKey(), MOUSE_LEFT);
  clock.advance(100);
  click(*con, 3, 4);
  EXPECT_EQ(readKey(), MOUSE_DOUBLE_LEFT);
  clock.advance(100);
  // A right click is never a double click.
  click(*con, 3, 4, MOUSE_BUTTON_RIGHT);
  EXPECT_EQ(readKey(), MOUSE_RIGHT);
  clock.advance(50);
  click(*con, 3, 4, MOUSE_BUTTON_RIGHT);
  EXPECT_EQ(readKey(), MOUSE_RIGHT);
  // Outside every entry and without a catch-all nothing comes.
  click(*con, 3, 23);
  con->pushKey('k');
  EXPECT_EQ(readKey(), 'k');
}

TEST_F(MouseTest, EncodedRowsAndColumnsFollowTheScreenSize) {
  restartOn(132, 50);
  // Row 101 is the last row; column 130 counts from the centre.
  MouseRegion table[] = {{130, 101, 130, 101, 'A', 0, REGION_NORMAL},
                         {81, 102, 82, 102, 'B', 0, REGION_NORMAL},
                         {0, 0, 5, 1, 'C', 0, REGION_NORMAL},
                         REGION_TERMINATOR};
  setMouseRegions(table);
  click(*con, 75, 49);  // one column left of the entry
  click(*con, 76, 49);
  click(*con, 27, 48);
  click(*con, 5, 1);
  EXPECT_EQ(readKey(), 'A');
  EXPECT_EQ(mouseCol, 76);
  EXPECT_EQ(mouseRow, 49);
  EXPECT_EQ(readKey(), 'B');
  EXPECT_EQ(readKey(), 'C');
  // The table itself keeps its encoded values for the next screen size.
  EXPECT_EQ(table[0].left, 130);
  EXPECT_EQ(table[0].top, 101);
}

TEST_F(MouseTest, ScreenRegionEncodesAbsoluteCellsForAnyScreen) {
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{132, 50}, std::pair{200, 120}}) {
    restartOn(cols, rows);
    MouseRegion table[] = {screenRegion(cols - 3, rows - 1, cols - 2, rows - 1, 'x'), REGION_TERMINATOR};
    setMouseRegions(table);
    click(*con, cols - 4, rows - 1);
    click(*con, cols - 2, rows - 1);
    EXPECT_EQ(readKey(), 'x') << cols << "x" << rows;
    EXPECT_EQ(mouseCol, cols - 2);
  }
}

TEST_F(MouseTest, SwitchedOffEntriesAreSkippedAndOnlyFiveHundredEntriesSearched) {
  std::vector<MouseRegion> table(502);
  for (MouseRegion& r : table) r = {0, 0, 0, 0, 'n', 0, REGION_NORMAL};
  table[0] = {0, 3, 79, 3, 'o', 0, REGION_OFF};
  table[1] = {0, 3, 79, 3, 'p', 0, REGION_NORMAL};
  // The 501st entry is never looked at.
  table[500] = {0, 10, 79, 10, 'q', 0, REGION_NORMAL};
  table[501] = REGION_TERMINATOR;
  setMouseRegions(table.data());
  click(*con, 40, 3);
  click(*con, 40, 10);
  con->pushKey('k');
  EXPECT_EQ(readKey(), 'p');
  EXPECT_EQ(readKey(), 'k');
}

TEST_F(MouseTest, HeldButtonRepeatsEvery100MsOnARepeatingRegionUntilReleased) {
  MouseRegion table[] = {
      {79, 3, 79, 3, PGUP, UP, REGION_REPEAT}, {78, 3, 78, 3, HOME, 0, REGION_NORMAL}, REGION_TERMINATOR};
  setMouseRegions(table);
  con->pushMouse(79, 3, MOUSE_BUTTON_LEFT);
  uint64_t start = nowMs();
  EXPECT_EQ(readKey(), PGUP);
  EXPECT_EQ(nowMs(), start);
  EXPECT_EQ(readKey(), PGUP);
  EXPECT_EQ(nowMs(), start + 100);
  EXPECT_EQ(readKey(), PGUP);
  EXPECT_EQ(nowMs(), start + 200);
  // A caller that comes back late gets one repeat, not a burst.
  clock.advance(1000);
  EXPECT_EQ(readKey(), PGUP);
  EXPECT_EQ(nowMs(), start + 1200);
  EXPECT_EQ(readKey(), PGUP);
  EXPECT_EQ(nowMs(), start + 1300);
  con->pushMouse(79, 3, 0);
  con->pushKey('x');
  EXPECT_EQ(readKey(), 'x');
  clock.advance(1000);
  con->pushKey('y');
  EXPECT_EQ(readKey(), 'y');

  // A held button on a normal region gives one click only.
  con->pushMouse(78, 3, MOUSE_BUTTON_LEFT);
  EXPECT_EQ(readKey(), HOME);
  clock.advance(1000);
  con->pushKey('z');
  EXPECT_EQ(readKey(), 'z');
  // The right button repeats with the second code.
  con->pushMouse(78, 3, 0);
  con->pushMouse(79, 3, MOUSE_BUTTON_RIGHT);
  EXPECT_EQ(readKey(), UP);
  EXPECT_EQ(readKey(), UP);
  con->pushMouse(79, 3, 0);
  con->pushKey('w');
  EXPECT_EQ(readKey(), 'w');
}

TEST_F(MouseTest, DraggingAlongARowGivesNothingNewButAnotherRowClicksAgain) {
  MouseRegion table[] = {{0, 2, 79, 22, MOUSE_LEFT, MOUSE_RIGHT, REGION_NORMAL}, REGION_TERMINATOR};
  setMouseRegions(table);
  con->pushMouse(5, 4, MOUSE_BUTTON_LEFT);
  con->pushMouse(9, 4, MOUSE_BUTTON_LEFT);
  con->pushMouse(9, 6, MOUSE_BUTTON_LEFT);
  con->pushMouse(9, 6, 0);
  con->pushKey('k');
  EXPECT_EQ(readKey(), MOUSE_LEFT);
  EXPECT_EQ(mouseRow, 4);
  EXPECT_EQ(readKey(), MOUSE_LEFT);
  EXPECT_EQ(mouseRow, 6);
  EXPECT_EQ(readKey(), 'k');
}

TEST_F(MouseTest, ClearingATableSwitchesItOffUpToItsTerminator) {
  MouseRegion table[] = {{0, 0, 79, 24, 'a', 0, REGION_NORMAL},
                         {0, 0, 79, 24, 'b', 0, REGION_NORMAL},
                         REGION_TERMINATOR,
                         {0, 0, 79, 24, 'c', 0, REGION_NORMAL}};
  setMouseRegions(table);
  clearMouseRegions(table);
  EXPECT_EQ(table[0].leftCode, 0);
  EXPECT_EQ(table[1].leftCode, 0);
  EXPECT_EQ(table[2].left, REGION_END);
  EXPECT_EQ(table[3].leftCode, 'c');
  click(*con, 1, 1);
  con->pushKey('k');
  EXPECT_EQ(readKey(), 'k');
}

TEST_F(MouseTest, StoppedMouseAndBlankedScreenSwallowEvents) {
  MouseRegion table[] = {{0, 0, 79, 24, 'a', 0, REGION_NORMAL}, REGION_TERMINATOR};
  setMouseRegions(table);
  stopMouse();
  click(*con, 1, 1);
  con->pushKey('k');
  EXPECT_EQ(readKey(), 'k');
  startMouse();

  // A click on the dark screen only wakes it.
  paintPattern();
  std::vector<Cell> before = shownCells();
  ticks = 40;
  startBlanker();
  click(*con, 1, 1);
  con->pushKey('m');
  EXPECT_EQ(readKey(), 'm');
  EXPECT_FALSE(blankerOn());
  EXPECT_EQ(shownCells(), before);
  EXPECT_EQ(lastActivity.load(), 40);
}

}  // namespace
}  // namespace kx
