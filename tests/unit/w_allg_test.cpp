/*
 * Drives message, question, status and hint boxes through a scripted console and checks what was
 * on screen while they waited for input. Keys, modifier changes and mouse events are queued first,
 * because a prompting box reads them before it returns. Captured frames are numbered from 0 and
 * pile up over a whole test, so a second box starts at a later index. Geometry and window opening
 * count from 1, captured rows and columns from 0, so a box at (25,15) is found at (24,14).
 */
#include <gtest/gtest.h>

#include "platform/system.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

using MessageTest = TuiScreenTest;

// A measured width up to 30 gives a box 30 wide, a larger one gets 2 added: sixty characters
// measure 61, giving 63 and column (80-63)/2 = 8. A message is 4 rows plus its line feeds, while
// the status text with one line feed still gets 4. The nine-line message needs 12 rows, too many
// from row 15 on, so it starts at (25-12)/2 = 6.
TEST(BoxGeometryTest, WidthHeightAndRowFollowTheText) {
  struct Case {
    BoxKind kind;
    std::string text;
    int screenRowsFor;
    BoxGeometry want;
  };
  const std::string sixty(60, 'x');
  const Case cases[] = {
      {BoxKind::Message, "0123456789", 25, {25, 15, 30, 4}},
      {BoxKind::Message, sixty, 25, {8, 15, 63, 4}},
      // Eight line feeds do not fit below row 15: centred instead.
      {BoxKind::Message, "1\n2\n3\n4\n5\n6\n7\n8\n9", 25, {25, 6, 30, 12}},
      {BoxKind::Question, "Wollen Sie abbrechen ?", 25, {25, 15, 30, 4}},
      {BoxKind::Status, " Drucke... \n Abbruch mit ESC ", 25, {25, 15, 30, 4}},
      // Umlauts measure by characters, not bytes: 29 characters, 32 bytes.
      {BoxKind::Message, "Größenänderung ist ungültig!!", 25, {25, 15, 30, 4}},
      {BoxKind::Message, "Größenänderung ist ungültig!!!", 25, {23, 15, 33, 4}},
  };
  screenCols = 80;
  for (const Case& c : cases) {
    screenRows = c.screenRowsFor;
    BoxGeometry g = boxGeometry(c.kind, measureText(c.text));
    EXPECT_EQ(g.col, c.want.col) << c.text;
    EXPECT_EQ(g.row, c.want.row) << c.text;
    EXPECT_EQ(g.width, c.want.width) << c.text;
    EXPECT_EQ(g.height, c.want.height) << c.text;
  }
  screenRows = 25;
}

// Width is the longest line plus one cell, and a line feed at the very end adds another. The line
// count is the number of feeds, so text without one has 0.
TEST(TextMeasureTest, ClosingLineFeedCountsAsACell) {
  EXPECT_EQ(measureText("abc").width, 4);
  EXPECT_EQ(measureText("abc").lines, 0);
  EXPECT_EQ(measureText("abc\n").width, 5);
  EXPECT_EQ(measureText("abc\n").lines, 1);
  EXPECT_EQ(measureText("ab\nlonger").width, 7);
}

TEST_F(MessageTest, MessageBoxShowsTextAndPromptAndWaitsPastACtrlPress) {
  // A filled screen, so that a box which leaves blanks behind instead of the saved cells fails the
  // comparison at the end.
  paintPattern();
  const std::vector<Cell> before = bufferCells();
  con->pushModifiers(true, false);
  con->pushModifiers(false, false);
  con->pushKey('x');
  EXPECT_EQ(showMessage("Datei %s fehlt", "a.txt"), 'x');
  ASSERT_GE(con->shownAtInput.size(), 3u);
  // The box stays up while only Ctrl goes down and up: 30 x 4 at (25,15).
  for (size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(con->capturedRow(n, 15, 25, 15), "Datei a.txt feh") << n;
    EXPECT_EQ(con->capturedRow(n, 16, 24, 30), " Beliebige Taste betätigen !  ") << n;
    EXPECT_EQ(con->capturedCell(n, 24, 15).attr, colorSlots[COLOR_MESSAGE]);
    EXPECT_EQ(con->capturedCell(n, 54, 15).attr, SHADOW_ATTR);  // shadow right of the box
  }
  EXPECT_EQ(bufferCells(), before);
  EXPECT_EQ(shownCells(), before);
}

TEST_F(MessageTest, YesNoAnswers) {
  struct Case {
    int defaultYes;
    std::vector<KeyCode> keys;
    int want;
  };
  // The arrows wrap: Ja stands on the right, yet RIGHT moves from it to Nein. A letter answers
  // without Enter, Esc gives 0, and unrelated keys leave the selection alone.
  const Case cases[] = {
      {1, {KEY_ENTER}, 'J'},
      {1, {RIGHT, KEY_ENTER}, 'N'},
      {1, {LEFT, LEFT, KEY_ENTER}, 'J'},
      {1, {'n'}, 'N'},
      {0, {'j'}, 'J'},
      {0, {KEY_ENTER}, 'N'},
      {1, {KEY_ESC}, 0},
      {1, {KEY_SHIFT_CHANGE, 'x', KEY_ENTER}, 'J'},
  };
  for (const Case& c : cases) {
    for (KeyCode k : c.keys) con->pushKey(k);
    EXPECT_EQ(askYesNo(c.defaultYes, " Wollen Sie abbrechen ? "), c.want) << c.keys.size();
    // A leftover key would answer the next case's question.
    EXPECT_EQ(con->pendingInput(), 0u);
    EXPECT_EQ(currentWindow, nullptr);
  }
}

TEST_F(MessageTest, YesNoBoxLayoutAndHighlight) {
  con->pushKeys({RIGHT, KEY_ESC});
  EXPECT_EQ(askYesNo(1, "Löschen ?"), 0);
  ASSERT_EQ(con->shownAtInput.size(), 2u);
  // 30 x 4 at (25,15): buttons on the third row, at columns width-18 and width-8.
  EXPECT_EQ(con->capturedRow(0, 16, 24, 30), "│           < Nein >  < Ja > │");
  // Ja is selected first, Nein after RIGHT; the hotkey letters keep their colour.
  EXPECT_EQ(con->capturedCell(0, 24 + 23, 16).attr, colorSlots[COLOR_SELECTED_FILE]);
  // Offset 12 is the opening bracket of Nein and 14 its N. Ja is probed at 23, the blank before
  // its J, to keep clear of the hotkey colour.
  EXPECT_EQ(con->capturedCell(0, 24 + 12, 16).attr, colorSlots[COLOR_QUESTION]);
  EXPECT_EQ(con->capturedCell(0, 24 + 14, 16).attr, colorSlots[COLOR_HOTKEY]);
  EXPECT_EQ(con->capturedCell(1, 24 + 12, 16).attr, colorSlots[COLOR_SELECTED_FILE]);
  EXPECT_EQ(con->capturedCell(1, 24 + 23, 16).attr, colorSlots[COLOR_QUESTION]);
  EXPECT_EQ(con->cursorShape, CursorShape::Hidden);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST_F(MessageTest, YesNoButtonsHaveMouseRegions) {
  con->pushKey(KEY_ESC);
  askYesNo(0, "Weiter ?");
  // The table keeps its values after the question has closed, so it can be read here. Both ends
  // are inclusive: Nein starts at 24+12 = 36 and is 8 cells wide, so it ends at 43.
  const MouseRegion* r = yesNoRegions();
  // Box at 0-based (24,14), buttons on its row 2 at columns 12 and 22.
  EXPECT_EQ(r[0].left, 36);
  EXPECT_EQ(r[0].right, 43);
  EXPECT_EQ(r[0].top, 16);
  EXPECT_EQ(r[0].bottom, 16);
  EXPECT_EQ(r[0].leftCode, 'N');
  EXPECT_EQ(r[1].left, 46);
  EXPECT_EQ(r[1].right, 51);
  EXPECT_EQ(r[1].leftCode, 'J');
  EXPECT_EQ(r[2].left, REGION_END);
}

TEST_F(MessageTest, YesNoRegionsUseTheEncodedFormOnWideScreens) {
  startOn(132, 50);
  con->pushKey(KEY_ESC);
  askYesNo(0, "%s", std::string(100, 'x').c_str());
  const MouseRegion* r = yesNoRegions();
  // A 103-wide box at 0-based column 13: the buttons lie beyond column 80,
  // so they are stored counted from the centre (value + cols/2 - 120).
  const int noCol = 13 + 103 - 18;
  // The centre is 66, so Nein at column 98 is stored as 152 and Ja at 108 as 162.
  const int yesCol = 13 + 103 - 8;
  EXPECT_EQ(r[0].left, noCol - 66 + 120);
  EXPECT_EQ(r[0].right, noCol + 7 - 66 + 120);
  EXPECT_EQ(r[1].left, yesCol - 66 + 120);
  EXPECT_EQ(r[1].right, yesCol + 5 - 66 + 120);
  EXPECT_EQ(r[1].top, 16);
}

TEST_F(MessageTest, ClickOnAButtonAnswersAndTheCallersRegionsComeBack) {
  MouseRegion callers[] = {screenRegion(0, 0, 9, 0, 'x'), REGION_TERMINATOR};
  setMouseRegions(callers);
  struct Case {
    int col;
    int want;
  };
  // Nein covers 0-based columns 36-43, Ja 46-51 on row 16.
  const Case cases[] = {{36, 'N'}, {43, 'N'}, {46, 'J'}, {51, 'J'}};
  for (const Case& c : cases) {
    con->pushMouse(c.col, 16, MOUSE_BUTTON_LEFT);
    con->pushMouse(c.col, 16, 0);
    // The preselected button is the one not clicked, so the answer can only come from the click.
    EXPECT_EQ(askYesNo(c.col > 44 ? 0 : 1, "Weiter ?"), c.want) << c.col;
    // Compares addresses: the caller's own array must be active again.
    EXPECT_EQ(activeMouseRegions(), callers);
  }
  // A click beside the buttons is no answer.
  con->pushMouse(45, 16, MOUSE_BUTTON_LEFT);
  con->pushMouse(45, 16, 0);
  con->pushKey(KEY_ESC);
  // Column 45 lies in the gap between the buttons, so the 0 comes from the Esc queued behind the
  // click.
  EXPECT_EQ(askYesNo(1, "Weiter ?"), 0);
}

TEST_F(MessageTest, PutCharEndsTheBlanker) {
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 1, 1, 20, 5, 0x17, 0x1E, WIN_SINGLE | WIN_CLEAR, nullptr), 0);
  putText("vorher", 1, 1, 5, 0);
  startBlanker();
  ASSERT_TRUE(blankerOn());
  // The character lands on the first letter of the text just put, and lastActivity moves up to the
  // present tick.
  putChar(U'x');
  EXPECT_FALSE(blankerOn());
  EXPECT_EQ(rowText(1, 1, 6), "xorher");
  EXPECT_EQ(lastActivity.load(), ticks.load());
  closeWindow(w);
}

TEST_F(MessageTest, HintSitsBottomRightOfTheScreenOrTheCurrentWindow) {
  con->pushKey('a');
  EXPECT_EQ(showHint(1, "Heapdump Ende"), 'a');
  EXPECT_EQ(con->capturedRow(0, 24, 67, 13), "Heapdump Ende");
  EXPECT_EQ(con->capturedCell(0, 66, 24).attr, 0x07);  // left of the hint: untouched
  EXPECT_EQ(con->capturedCell(0, 67, 24).attr, colorSlots[COLOR_MESSAGE]);

  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 11, 3, 30, 10, 0x17, 0x1E, WIN_DOUBLE | WIN_CLEAR, nullptr), 0);
  // The Ctrl change adds one more wait, so this hint is in frames 1 and 2; frame 0 belongs to the
  // first hint.
  con->pushModifiers(true, false);
  con->pushKey('b');
  EXPECT_EQ(showHint(0, "Ende"), 'b');
  // Bottom line of the window (row 11), ending at its right edge (column 39).
  EXPECT_EQ(con->capturedRow(1, 11, 36, 4), "Ende");
  EXPECT_EQ(con->capturedRow(2, 11, 36, 4), "Ende");
  EXPECT_EQ(currentWindow, w);
  closeWindow(w);
}

TEST_F(MessageTest, StatusBoxStaysOpenUntilClosed) {
  paintPattern();
  const std::vector<Cell> before = bufferCells();
  Window* status = nullptr;
  // Opening does not wait for a key, so the box is checked on the live screen instead of in
  // captured frames.
  ASSERT_EQ(openStatus(&status, " Drucke... \n Abbruch mit ESC "), 0);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(currentWindow, status);
  // Two lines: 30 x 4 at (25,15), single frame, info colour.
  EXPECT_EQ(status->col, 24);
  EXPECT_EQ(status->row, 14);
  EXPECT_EQ(status->width, 30);
  EXPECT_EQ(status->height, 4);
  EXPECT_EQ(shownText(15, 24, 14), "│ Drucke...   ");
  EXPECT_EQ(shownText(16, 25, 16), " Abbruch mit ESC");
  EXPECT_EQ(con->shownAt(30, 15).attr, colorSlots[COLOR_INFO]);
  closeStatus(status);
  closeStatus(nullptr);
  EXPECT_EQ(bufferCells(), before);
}

TEST_F(MessageTest, FlashStatusShowsForTenTicks) {
  FakeClock clock;
  // The flash waits on the installed clock, so 320 ms, ten ticks of 32 ms, pass without real
  // delay.
  setClock(&clock);
  const uint64_t start = clock.nowMs();
  flashStatus("Macro %s", "Anfang");
  EXPECT_EQ(clock.nowMs() - start, 320u);
  // The fake clock is a local object and has to be uninstalled before the test returns.
  setClock(nullptr);
  EXPECT_EQ(currentWindow, nullptr);
  EXPECT_EQ(rowText(15, 25, 12), std::string(12, ' '));
}

TEST_F(MessageTest, TitledYesNoBoxDiffersOnlyInItsTopFrameLine) {
  con->pushKey('n');
  EXPECT_EQ(askYesNo(0, "Weiter ?"), ANSWER_NO);
  con->pushKey('j');
  EXPECT_EQ(askYesNoTitled(" Verzeichnisfehler", 0, "Weiter ?"), ANSWER_YES);
  ASSERT_EQ(con->shownAtInput.size(), 2u);
  // The box stands at 0-based (24,14), 30 wide, in both.
  for (int r = 0; r < screenRows; ++r) {
    // Row 14 is the top frame line, where the title stands.
    if (r == 14) continue;
    EXPECT_EQ(con->capturedRow(0, r), con->capturedRow(1, r)) << r;
  }
  EXPECT_EQ(con->capturedRow(0, 14).find("Verzeichnisfehler"), std::string::npos);
  std::string top = con->capturedRow(1, 14, 24, 30);
  EXPECT_NE(top.find("Verzeichnisfehler"), std::string::npos) << top;
  EXPECT_EQ(con->capturedRow(1, 14, 24, 1), con->capturedRow(0, 14, 24, 1)) << "the same frame corner";
}

}  // namespace
}  // namespace kx
