/*
 * Checks the message and yes/no boxes: first the arithmetic that sizes and places them, then whole
 * dialogs on an in-memory console. A dialog test queues its keys before the call, because the box
 * reads them until it has an answer. The console keeps a picture of the screen for each input it
 * is asked for, and the tests compare these pictures after the call has returned. Box positions
 * count from 1, the captured rows and columns from 0.
 */
#include <gtest/gtest.h>

#include "test_support/tui_screen_fixture.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

using MessageTest = TuiScreenTest;

// The measured width is the text plus one cell. Up to 30 the box stays 30 wide; above that it gets
// two more cells, so 30 characters measure 31 and give 33, placed at (80 - 33) / 2 = 23. Eight
// line feeds give height 12 and row (25 - 12) / 2 = 6.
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
  for (const Case& c : cases) {
    // boxGeometry takes the screen height from this global. The test runs without the fixture, so
    // it puts 25 back itself at the end.
    screenRows = c.screenRowsFor;
    BoxGeometry g = boxGeometry(c.kind, measureText(c.text));
    EXPECT_EQ(g.col, c.want.col) << c.text;
    EXPECT_EQ(g.row, c.want.row) << c.text;
    EXPECT_EQ(g.width, c.want.width) << c.text;
    EXPECT_EQ(g.height, c.want.height) << c.text;
  }
  screenRows = 25;
}

// lines counts line feeds, not rows of text. The width is that of the longest line plus one, and a
// closing line feed adds another: "abc" gives 4, "abc\n" gives 5.
TEST(TextMeasureTest, ClosingLineFeedCountsAsACell) {
  EXPECT_EQ(measureText("abc").width, 4);
  EXPECT_EQ(measureText("abc").lines, 0);
  EXPECT_EQ(measureText("abc\n").width, 5);
  EXPECT_EQ(measureText("abc\n").lines, 1);
  EXPECT_EQ(measureText("ab\nlonger").width, 7);
}

TEST_F(MessageTest, MessageBoxShowsTextAndPromptAndWaitsPastACtrlPress) {
  paintPattern();
  const std::vector<Cell> before = bufferCells();
  // The two modifier changes and the key make three inputs, hence three pictures of the same box.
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
    // Nothing left over shows that each case read all of its keys, so the 'x' was skipped and did
    // not end the dialog.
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
  // Offset 12 is the "<" of Nein and 14 its hotkey letter N. Offset 23 is the blank after the "<"
  // of Ja, chosen so that the hotkey colour does not get in the way.
  EXPECT_EQ(con->capturedCell(0, 24 + 12, 16).attr, colorSlots[COLOR_QUESTION]);
  EXPECT_EQ(con->capturedCell(0, 24 + 14, 16).attr, colorSlots[COLOR_HOTKEY]);
  EXPECT_EQ(con->capturedCell(1, 24 + 12, 16).attr, colorSlots[COLOR_SELECTED_FILE]);
  EXPECT_EQ(con->capturedCell(1, 24 + 23, 16).attr, colorSlots[COLOR_QUESTION]);
  EXPECT_EQ(con->cursorShape, CursorShape::Hidden);
}

}  // namespace
}  // namespace kx
