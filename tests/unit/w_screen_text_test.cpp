/*
 * Checks the text layer: file names fitted to columns, text and single characters put into
 * windows, scroll bars, shadows, cursor limits, and saving and restoring the screen. Most calls
 * write to the current window, which is the one opened last, while PUT_ABSOLUTE addresses the
 * screen itself. They change the cell buffer first, and what is shown can lag behind it when
 * refresh is deferred, so many tests compare the two. Windows are closed in the reverse order of
 * opening. Where sizes matter, the expected cells follow from the window's position, its frame and
 * its width.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/system.h"
#include "test_support/tui_screen_fixture.h"

namespace kx {
namespace {

using TextTest = TuiScreenTest;

// The last dot counts, and a dot at the very start is not taken for the start of an extension.
// Names that are too long or have no extension come back unchanged.
TEST(AlignFileNameTest, DotLandsAtIndexEight) {
  const std::pair<std::string, std::string> cases[] = {
      {"a.c", "a       .c"},
      {"readme.txt", "readme  .txt"},
      {"größe.doc", "größe   .doc"},  // characters, not bytes
      {"12345678.txt", "12345678.txt"},
      {"archive.tar.gz", "archive.tar.gz"},  // 14 characters: left alone
      {"x.tar.gz", "x.tar   .gz"},
      {".profile", ".profile"},
      {".config.old", ".config .old"},
      {".", "."},
      {"..", ".."},
      {"makefile", "makefile"},
      {"日本語.txt", "日本語  .txt"},  // cells: a wide character takes two
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(alignFileName(name), want) << name;
}

TEST(ShortenLeftTest, KeepsTheTailBehindATilde) {
  EXPECT_EQ(shortenLeft("/home/user", 10), "/home/user");
  // The result fills the width exactly: a tilde and the last nine characters.
  EXPECT_EQ(shortenLeft("/home/user/projekte", 10), "~/projekte");
  EXPECT_EQ(shortenLeft("/tmp/äöüß", 5), "~äöüß");
  // With width 1 just the tilde is left, with width 0 nothing.
  EXPECT_EQ(shortenLeft("abc", 1), "~");
  EXPECT_EQ(shortenLeft("abc", 0), "");
}

TEST_F(TextTest, PutTextModes) {
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 11, 6, 30, 8, 0x17, 0x1E, WIN_DOUBLE | WIN_CLEAR, nullptr), 0);
  // Window corner (10,5); interior starts at (11,6).
  putText("abcdef", 1, 1, 2, 0);  // last = 2: three cells
  EXPECT_EQ(rowText(6, 11, 4), "abc ");
  EXPECT_EQ(con->cellAt(11, 6).attr, 0x17);

  // Padding runs up to and including cell 5, so two letters are followed by four blanks. The frame
  // attribute replaces the text attribute in the blanks as well.
  putText("xy", 1, 2, 5, PUT_PAD | PUT_FRAME_ATTR);
  EXPECT_EQ(rowText(7, 11, 6), "xy    ");
  EXPECT_EQ(con->cellAt(16, 7).attr, 0x1E);

  // Gives the cell an attribute the window does not use, so the next write shows that only the
  // character is replaced.
  screenBuffer()[8 * 80 + 11].attr = 0x4F;
  putText("q", 1, 3, 0, PUT_CHARS_ONLY);
  EXPECT_EQ(con->cellAt(11, 8).ch, U'q');
  EXPECT_EQ(con->cellAt(11, 8).attr, 0x4F);

  // Absolute: column 1-based, row 0-based.
  putText("Uhr", 78, 0, 2, PUT_ABSOLUTE);
  EXPECT_EQ(rowText(0, 77, 3), "Uhr");
  EXPECT_EQ(shownText(0, 77, 3), "Uhr");

  // The name is aligned first, to ten cells, and then padded to twelve.
  putText("a.c", 1, 4, 11, PUT_ALIGN_NAME | PUT_PAD);
  EXPECT_EQ(rowText(9, 11, 12), "a       .c  ");
  closeWindow(w);
}

TEST_F(TextTest, PutTextCountsCellsForUmlautsAndWideCharacters) {
  // Five cells but seven bytes in UTF-8; counting bytes would cut the word short.
  putText("Größe", 1, 3, 4, PUT_ABSOLUTE);
  EXPECT_EQ(rowText(3, 0, 5), "Größe");
  // A wide character takes two cells; one that no longer fits is left out.
  putText("日本語", 1, 4, 4, PUT_ABSOLUTE | PUT_PAD);
  // Five cells are allowed: two wide characters fill four, the third would need two more, so the
  // fifth becomes a blank.
  EXPECT_EQ(con->cellAt(0, 4).ch, U'日');
  EXPECT_EQ(con->cellAt(1, 4).ch, WIDE_CONTINUATION);
  EXPECT_EQ(con->cellAt(2, 4).ch, U'本');
  EXPECT_EQ(con->cellAt(4, 4).ch, U' ');
  // Overwriting the left half of a wide character blanks its right half.
  putText("x", 3, 4, 0, PUT_ABSOLUTE);
  EXPECT_EQ(con->cellAt(2, 4).ch, U'x');
  EXPECT_EQ(con->cellAt(3, 4).ch, U' ');
}

TEST_F(TextTest, PutTextNeverWritesPastTheScreen) {
  // Starts at index 69 of the last row, where 11 cells are left. Anything further would lie behind
  // the end of the buffer.
  putText(std::string(50, 'z'), 70, 24, 49, PUT_ABSOLUTE | PUT_PAD);
  EXPECT_EQ(rowText(24, 69, 11), "zzzzzzzzzzz");
}

TEST_F(TextTest, PutTextWaitsForTheScreenLock) {
  std::atomic<bool> held{false};
  std::atomic<bool> release{false};
  std::thread clock([&] {
    // Released by the same thread that took it, as the owner of the lock.
    EXPECT_EQ(requestMutex(MUTEX_SCREEN, MUTEX_WAIT_FOREVER), 0);
    held = true;
    while (!release) std::this_thread::yield();
    EXPECT_EQ(releaseMutex(MUTEX_SCREEN), 0);
  });
  while (!held) std::this_thread::yield();
  std::thread writer([] { putText("12:00", 76, 0, 4, PUT_ABSOLUTE); });
  // Gives the writer time to reach the lock. A slow start of the writer cannot make the check
  // below fail, because the row is then still blank.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(rowText(0, 75, 5), "     ");  // still waiting
  release = true;
  // The write is finished once the writer is joined, so the row can be compared without a further
  // wait.
  writer.join();
  clock.join();
  EXPECT_EQ(rowText(0, 75, 5), "12:00");
}

TEST_F(TextTest, PutCharWrapsScrollsAndKeepsTheFrame) {
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 1, 1, 7, 4, 0x17, 0x1E, WIN_SINGLE | WIN_CLEAR, nullptr), 0);
  // Interior: 5 x 2 cells at (1,1).
  for (char32_t ch : std::u32string(U"abcdefgh")) putChar(ch);
  EXPECT_EQ(rowText(1, 0, 7), "│abcde│");
  EXPECT_EQ(rowText(2, 0, 7), "│fgh  │");
  putChar(U'\n');
  putChar(U'i');
  // The line feed on the last line scrolled the interior up.
  EXPECT_EQ(rowText(1, 0, 7), "│fgh  │");
  EXPECT_EQ(rowText(2, 0, 7), "│i    │");
  // The first backspace removes the i; the second finds the cursor at the left edge and moves it
  // neither onto the frame nor to the line above.
  putChar(U'\b');
  putChar(U'\b');
  EXPECT_EQ(rowText(2, 0, 7), "│     │");
  EXPECT_EQ(w->cursorCol, 1);
  // The carriage return goes to the start of the line without a line feed.
  putChar(U'\r');
  putChar(U'z');
  EXPECT_EQ(rowText(2, 0, 7), "│z    │");
  EXPECT_EQ(rowText(0, 0, 7), "┌─────┐");
  EXPECT_EQ(rowText(3, 0, 7), "└─────┘");
  int col = -1, row = -1;
  con->cursorPos(col, row);
  // The text cursor stands behind the z, one cell on from column 1.
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 2);
  closeWindow(w);
}

TEST_F(TextTest, PrintTextHotkeysPaddingAndNoWrap) {
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 1, 1, 12, 5, 0x71, 0x71, WIN_SINGLE | WIN_CLEAR, nullptr), 0);
  printText(1, 1, "^Ja und ^Nein", 10, 0);
  EXPECT_EQ(rowText(1, 1, 10), "Ja und Nei");  // ten characters shown, the marks take none
  EXPECT_EQ(con->cellAt(1, 1).attr, colorSlots[COLOR_HOTKEY]);
  EXPECT_EQ(con->cellAt(2, 1).attr, 0x71);
  EXPECT_EQ(con->cellAt(8, 1).attr, colorSlots[COLOR_HOTKEY]);

  printText(1, 2, "ab", 10, PRINT_PAD);
  EXPECT_EQ(rowText(2, 1, 10), "ab        ");

  // The limit of 20 is wider than the 10 cells inside the frame, so here the window width cuts the
  // text.
  printText(1, 3, "0123456789ABCDEF", 20, PRINT_NO_WRAP);
  EXPECT_EQ(rowText(3, 0, 12), "│0123456789│");
  EXPECT_EQ(rowText(4, 0, 12), "└──────────┘");  // nothing wrapped onto the frame line

  // Padding fills the rest of the last line only.
  printText(1, 1, "zwei\nZeilen", 10, PRINT_PAD);
  // The first line still held "Ja und Nei"; the four letters of "zwei" cover its start and the
  // remainder stays.
  EXPECT_EQ(rowText(1, 1, 10), "zweind Nei");
  EXPECT_EQ(rowText(2, 1, 10), "Zeilen    ");
  EXPECT_EQ(shownText(2, 1, 10), "Zeilen    ");
  closeWindow(w);
}

TEST_F(TextTest, DeferralLevelTwoShowsNothingUntilItsEnd) {
  const std::vector<Cell> shownBefore = shownCells();
  beginDeferredRefresh(2);
  Window* menu = nullptr;
  ASSERT_EQ(openWindow(&menu, 5, 3, 20, 6, 0x30, 0x3E, WIN_SINGLE | WIN_SHADOW | WIN_CLEAR, nullptr), 0);
  printText(1, 1, "^Kopieren", 18, PRINT_PAD);
  putText("Verschieben", 1, 2, 17, PUT_PAD);
  EXPECT_EQ(deferralLevel(), 2);
  EXPECT_EQ(shownCells(), shownBefore);
  // The text is already in the buffer while the display is unchanged: deferral holds back the
  // showing, not the writing.
  EXPECT_EQ(rowText(3, 5, 8), "Kopieren");
  // Only the end of level 2 ends it.
  EXPECT_EQ(endDeferredRefresh(1), 2);
  // The value returned is the level still in force afterwards, so the refused call above gave 2
  // and this one gives 0.
  EXPECT_EQ(endDeferredRefresh(2), 0);
  refreshWindow(menu);
  EXPECT_EQ(shownText(3, 5, 8), "Kopieren");
  EXPECT_EQ(shownText(4, 5, 11), "Verschieben");
  closeWindow(menu);
}

TEST_F(TextTest, DeferralLevels) {
  beginDeferredRefresh(1);
  beginDeferredRefresh(2);  // only from 0
  EXPECT_EQ(deferralLevel(), 1);
  EXPECT_TRUE(isRefreshDeferred());
  // An end with 0 closes level 1, but further down it leaves level 2 in force, which takes an end
  // with 2.
  EXPECT_EQ(endDeferredRefresh(0), 0);
  EXPECT_FALSE(isRefreshDeferred());
  beginDeferredRefresh(2);
  EXPECT_EQ(endDeferredRefresh(0), 2);
  EXPECT_EQ(endDeferredRefresh(2), 0);
}

TEST_F(TextTest, OpeningShowsOnlyTheWindowArea) {
  // Cells changed in the buffer but not shown stay unshown outside the window.
  Cell* screen = screenBuffer();
  // Writes directly into the buffer, past the calls that show it. Afterwards buffer and display
  // agree only where opening the window has refreshed.
  for (int i = 0; i < 80 * 25; ++i) screen[i] = Cell{U'#', 0x07};
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 11, 6, 20, 5, 0x17, 0x1E, WIN_DOUBLE | WIN_SHADOW | WIN_CLEAR, nullptr), 0);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      // The window takes columns 10 to 29 and rows 5 to 9; one column and one row more belong to
      // its shadow.
      bool inArea = c >= 10 && c <= 30 && r >= 5 && r <= 10;
      EXPECT_EQ(con->shownAt(c, r) == con->cellAt(c, r), inArea) << c << "," << r;
    }
  closeWindow(w);
}

TEST_F(TextTest, ShadowDarkensRightColumnAndRowBelow) {
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 11, 6, 20, 5, 0x17, 0x1E, WIN_DOUBLE | WIN_SHADOW, nullptr), 0);
  // Window cells (10..29, 5..9); shadow column 30 for rows 6..9, row 10 for columns 11..30.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      // The shadow is the window moved one cell right and down: it starts at row 6 and column 11,
      // so the top right and bottom left corners have none beside them.
      bool shadow = (c == 30 && r >= 6 && r <= 10) || (r == 10 && c >= 11 && c <= 30);
      if (c >= 10 && c <= 29 && r >= 5 && r <= 9) continue;
      EXPECT_EQ(con->cellAt(c, r).attr == SHADOW_ATTR, shadow) << c << "," << r;
    }
  EXPECT_EQ(con->cellAt(30, 7).ch, U' ');  // characters stay
  closeWindow(w);
}

TEST_F(TextTest, SeparatorAndScrollBars) {
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 1, 1, 15, 10, 0x17, 0x1E, WIN_SINGLE | WIN_HSCROLL | WIN_VSCROLL, nullptr), 0);
  // A separator replaces the side cells of the frame by junctions, so it reaches over the full
  // width of 15.
  drawSeparator(w, 1, 3);
  EXPECT_EQ(rowText(3, 0, 15), "├─────────────┤");
  EXPECT_EQ(con->shownAt(0, 3).ch, U'├');

  drawScrollBars(w, 0);
  // Horizontal: corners, arrows at 1 and width-2, thumb at (15-5)*0/100+2.
  const std::string track10 = "░░░░░░░░░░";
  EXPECT_EQ(rowText(9, 0, 15), "└◄█" + track10 + "►┘");
  drawScrollBars(w, 100);
  // At 100 percent the thumb is at (15-5)*100/100+2 = 12, the last cell before the arrow at 13.
  EXPECT_EQ(rowText(9, 0, 15), "└◄" + track10 + "█►┘");
  // Vertical: rows 1..8 of column 14, thumb at (10-5)*100/100+2 = 7, in the
  // text attribute because the window also has a horizontal bar.
  std::string column;
  for (int r = 1; r <= 8; ++r) appendUtf8(column, con->cellAt(14, r).ch);
  EXPECT_EQ(column, "▲░░░░░█▼");
  EXPECT_EQ(con->cellAt(14, 7).attr, 0x17);
  drawScrollBars(w, 50);
  EXPECT_EQ(con->cellAt(2 + 5, 9).ch, U'█');  // (15-5)*50/100+2
  closeWindow(w);
}

TEST_F(TextTest, ClearAndScrollTheInterior) {
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 1, 1, 6, 5, 0x17, 0x1E, WIN_DOUBLE, nullptr), 0);
  putText("1111", 1, 1, 3, 0);
  putText("2222", 1, 2, 3, 0);
  putText("3333", 1, 3, 3, 0);
  // The first line is lost, so after scrolling back down the top line is blank, not "1111".
  scrollUp();
  EXPECT_EQ(rowText(1, 1, 4), "2222");
  EXPECT_EQ(rowText(3, 1, 4), "    ");
  scrollDown();
  EXPECT_EQ(rowText(1, 1, 4), "    ");
  EXPECT_EQ(rowText(2, 1, 4), "2222");
  // Fills the interior with the given character and leaves the frame as it is.
  clearWindow(w, U'.');
  EXPECT_EQ(rowText(2, 0, 6), "║....║");
  EXPECT_EQ(shownText(2, 0, 6), "║....║");
  closeWindow(w);
}

TEST_F(TextTest, SetCursorClampsIntoTheWindow) {
  struct Case {
    uint32_t flags;
    int col, row;
    int wantCol, wantRow;
  };
  // In a framed window of 10 x 6 the cursor stays within 1 to 8 and 1 to 4, clear of the frame.
  // Without a frame the outermost cells can be used, and position 1 is offset 0.
  const Case cases[] = {
      {WIN_DOUBLE, 1, 1, 1, 1}, {WIN_DOUBLE, 20, 30, 8, 4}, {WIN_DOUBLE, -3, -1, 1, 1},
      {0, 1, 1, 0, 0},          {0, 20, 30, 9, 5},          {0, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    Window* w = nullptr;
    ASSERT_EQ(openWindow(&w, 5, 5, 10, 6, 0x17, 0x17, c.flags, nullptr), 0);
    setCursor(c.col, c.row);
    EXPECT_EQ(w->cursorCol, c.wantCol) << c.flags << " " << c.col;
    EXPECT_EQ(w->cursorRow, c.wantRow) << c.flags << " " << c.row;
    int col = -1, row = -1;
    con->cursorPos(col, row);
    // The window begins at column 5, counted from 1, which is screen column 4 counted from 0. A
    // framed request for column 20 is held at 8 and lands on 12.
    EXPECT_EQ(col, 4 + c.wantCol);
    EXPECT_EQ(row, 4 + c.wantRow);
    closeWindow(w);
  }
}

TEST_F(TextTest, PutLineJoinsDirectoryAndName) {
  Window* panel = nullptr;
  Window* other = nullptr;
  ASSERT_EQ(openWindow(&panel, 1, 1, 20, 6, 0x17, 0x1E, WIN_DOUBLE | WIN_CLEAR, nullptr), 0);
  ASSERT_EQ(openWindow(&other, 40, 10, 10, 5, 0x30, 0x30, WIN_SINGLE, nullptr), 0);
  putLine(panel, "datei.txt", 1, 1, 1, "/home/ich");
  // A directory that already ends in a slash gets no second one.
  putLine(panel, "x", 1, 1, 2, "/");
  // With 0 as third argument the directory is not used.
  putLine(panel, "nur.name", 0, 1, 3, "/ignoriert");
  EXPECT_EQ(rowText(1, 1, 19), "/home/ich/datei.txt");
  EXPECT_EQ(rowText(2, 1, 19), "/x                 ");
  EXPECT_EQ(rowText(3, 1, 19), "nur.name           ");
  // putLine writes into the window it is given, though another one is current, and leaves the
  // current window as it was.
  EXPECT_EQ(currentWindow, other);
  putLine(nullptr, "x", 0, 1, 1, nullptr);
  closeWindow(other);
  closeWindow(panel);
}

// A window narrower than its text (a small terminal) keeps the text to
// itself; the window beside it is not written over.
TEST_F(TextTest, TextInAWindowEndsAtItsRightEdge) {
  Window* left = nullptr;
  Window* right = nullptr;
  // The right window is opened first so that the left one is current and receives the text.
  ASSERT_EQ(openWindow(&right, 21, 1, 20, 6, 0x17, 0x1E, WIN_SINGLE | WIN_CLEAR, nullptr), 0);
  ASSERT_EQ(openWindow(&left, 1, 1, 20, 6, 0x17, 0x1E, WIN_DOUBLE | WIN_CLEAR, nullptr), 0);
  const std::string rightBefore = rowText(2, 20, 20);
  struct Case {
    int col;
    // The texts start inside the window and run past it, start beyond its 18 text cells, and start
    // where the neighbour lies.
    const char* text;
  } cases[] = {{1, "GES-AZ:         16 GES-GR:          9"}, {20, "GES-GR:"}, {28, "      9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    putText(c.text, c.col, 2, static_cast<int>(std::strlen(c.text)) - 1, 0);
    EXPECT_EQ(rowText(2, 20, 20), rightBefore);
  }
  // The first text is cut after 18 cells; the two that start further right add nothing.
  EXPECT_EQ(rowText(2, 1, 18), "GES-AZ:         16");
  closeWindow(left);
  closeWindow(right);
}

TEST_F(TextTest, SnapshotsCopyAndRestoreTheScreen) {
  paintPattern();
  const std::vector<Cell> before = bufferCells();
  // Two separate means: saveScreen() hands the copy to the caller, while the snapshot is kept by
  // the screen code and restored without an argument.
  Cell* copy = saveScreen();
  takeSnapshot();
  Window* bg = nullptr;
  ASSERT_EQ(openBackground(&bg), 0);
  EXPECT_EQ(rowText(5, 0, 3), "███");
  restoreSnapshot();
  EXPECT_EQ(bufferCells(), before);
  putText("changed", 1, 2, 6, PUT_ABSOLUTE);
  // Rows 1 to 3 are enough, since the text changed row 2. The copy stays usable and is needed
  // again below.
  restoreScreenRows(copy, 1, 3, 80, 1);
  EXPECT_EQ(bufferCells(), before);
  putText("again", 1, 2, 4, PUT_ABSOLUTE);
  restoreScreen(copy);
  EXPECT_EQ(bufferCells(), before);
  // restoreScreen() brings back the display as well as the buffer.
  EXPECT_EQ(shownCells(), before);
  discardWindow(bg);
  EXPECT_EQ(currentWindow, nullptr);
}

TEST_F(TextTest, CopyFromASmallerScreenIsRestoredWithinItsSize) {
  startOn(40, 10);
  putText("klein", 1, 0, 4, PUT_ABSOLUTE);
  Cell* copy = saveScreen();
  con->resizeTerminal(100, 40);
  con->updateSize();
  // Takes over the new size before the write to row 39, which the old screen of 10 rows did not
  // have.
  readScreenSize();
  putText("gross", 1, 39, 4, PUT_ABSOLUTE);
  restoreScreen(copy);  // 400 cells: four rows of the wider screen
  EXPECT_EQ(rowText(0, 0, 5), "klein");
  // The copy ends with row 3, so a row further down keeps its text.
  EXPECT_EQ(rowText(39, 0, 5), "gross");
}

TEST_F(TextTest, ShadowBufferModeShowsNothingAndLeavesTheScreenAlone) {
  paintPattern();
  const std::vector<Cell> before = bufferCells();
  const int showsBefore = con->showCalls;
  beginShadowBuffer();
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 1, 1, 30, 10, 0x17, 0x1E, WIN_DOUBLE | WIN_CLEAR, " Titel "), 0);
  printText(1, 1, "unsichtbar", 20, 0);
  // The window is opened and closed between begin and end, so nothing that refers to the shadow
  // buffer is left when the real screen returns.
  closeWindow(w);
  endShadowBuffer();
  EXPECT_EQ(con->showCalls, showsBefore);
  EXPECT_EQ(bufferCells(), before);
}

TEST_F(TextTest, StandardWindows) {
  Window* bg = nullptr;
  Window* info = nullptr;
  Window* list = nullptr;
  ASSERT_EQ(openBackground(&bg), 0);
  EXPECT_EQ(bg->width, 80);
  EXPECT_EQ(bg->height, 25);
  EXPECT_EQ(con->cellAt(79, 24).ch, U'█');
  EXPECT_EQ(con->cellAt(79, 24).attr, colorSlots[COLOR_BACKGROUND]);
  ASSERT_EQ(openInfoWindow(&info, " Info "), 0);
  EXPECT_EQ(info->col, 1);
  EXPECT_EQ(info->row, 2);
  EXPECT_EQ(info->width, 78);
  // At row 2 with 22 rows the window ends at row 23: two rows stay free above it and one below.
  // The list window leaves one free at either end.
  EXPECT_EQ(info->height, 22);
  EXPECT_EQ(con->cellAt(1, 2).ch, U'┌');
  EXPECT_EQ(con->cellAt(2, 3).attr, colorSlots[COLOR_NORMAL]);
  ASSERT_EQ(openListWindow(&list, 0x07), 0);
  EXPECT_EQ(list->row, 1);
  EXPECT_EQ(list->width, 80);
  EXPECT_EQ(list->height, 23);
  closeListWindow(list);
  closeInfoWindow(info);
  closeBackground(bg);
  // Closing a window that was not opened is allowed.
  closeListWindow(nullptr);
  EXPECT_EQ(currentWindow, nullptr);
}

}  // namespace
}  // namespace kx
