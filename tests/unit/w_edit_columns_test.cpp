/*
 * Checks how text with TABs and wide characters maps to screen columns, and how the line editor
 * behaves when its cursor is such a column rather than a byte position. The first test calls the
 * conversion functions directly. The others queue keys on the fixture's console and then call
 * edit(), which hands editLine a ColumnView as context; columnCallback keeps the scroll offset
 * there and reports it back on request. Keys have to be queued before the call, and the last of
 * them must be one that ends editing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/tui_input_fixture.h"
#include "tui/w_edit.h"
#include "tui/w_edit_text.h"

namespace kx {
namespace {

// TAB stops lie every 8 columns: in "a\tb" the TAB fills columns 1 to 7 and b takes column 8, so
// the width is 9. A TAB that already stands on a stop takes a full 8, from 8 to 16. Bytes do not
// matter: the two-byte ä takes one cell.
TEST(TextColumnsTest, TabsRunToTheNextStopAndWideCharactersTakeTwoCells) {
  struct Case {
    const char* text;
    int columns;
  } cases[] = {
      {"", 0},          {"abc", 3},         {"\t", 8},   {"a\tb", 9},
      {"1234567\t", 8}, {"12345678\t", 16}, {"日本", 4}, {"ä\t", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(textColumns(c.text), c.columns) << c.text;
  // Inside a TAB's stretch a column belongs to the TAB.
  int start = -1;
  EXPECT_EQ(byteAtColumn("a\tb", 5, &start), 1u);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(byteAtColumn("a\tb", 8, &start), 2u);
  EXPECT_EQ(start, 8);
  // Past the end the byte index stops at the length of the text, but the start keeps the column
  // asked for. The difference, 6 - 2 = 4, is the gap behind the text.
  EXPECT_EQ(byteAtColumn("ab", 6, &start), 2u) << "past the end";
  EXPECT_EQ(start, 6);
  EXPECT_EQ(columnOfByte("日本x", 6), 4);
}

// Stands in for the editor around the line: offset is the sum of the scroll requests received so
// far. The fixture keeps one for a whole test, so the offset carries over from one edit() to the
// next.
struct ColumnView {
  int offset = 0;
  std::vector<int> scrolls;
  std::string shown;  // the text of the last request
};

int columnCallback(void* context, const EditEvent& e) {
  auto* v = static_cast<ColumnView*>(context);
  // A request without text leaves the last one seen in place.
  if (e.text) v->shown = *e.text;
  if (e.request == EDIT_SCROLL) {
    v->scrolls.push_back(e.direction);
    v->offset += e.direction;
  }
  return e.request == EDIT_GET_OFFSET ? v->offset : 0;
}

class TextColumnEditTest : public TuiInputTest {
 protected:
  // The column goes in as the starting position of the cursor and comes back as the place where it
  // stopped, so repeated calls go on from there.
  KeyCode edit(std::string& text, int& column, int width = 40) {
    return editLine(1, 1, text, width, 1 << 20, EDIT_EDITOR_LINE | EDIT_START_STORED | EDIT_TEXT_COLUMNS,
                    &column, columnCallback, &view);
  }
  ColumnView view;
};

TEST_F(TextColumnEditTest, TheCursorMovesInColumnsAndTheTextStaysAsItIs) {
  // Some rows to trace: from column 0 in "a\tb" two steps right go to 1 and then over the whole
  // TAB to 8. Column 1 of "日本" lies inside the first character, so editing begins at 0 and one
  // step leads to 2. Moving behind the end adds nothing to the text; only typing there fills the
  // gap, with 5 - 2 = 3 blanks for "ab".
  struct Case {
    const char* text;
    int column;
    std::vector<KeyCode> keys;
    bool insert;
    const char* want;
    int wantColumn;
  } cases[] = {
      {"a\tb", 0, {RIGHT, RIGHT}, true, "a\tb", 8},
      {"a\tb", 8, {LEFT}, true, "a\tb", 1},
      {"a\tb", 5, {}, true, "a\tb", 1},  // inside the TAB: on its first column
      {"a\tb", 8, {'x'}, true, "a\txb", 9},
      {"a\tb", 1, {'x'}, false, "axb", 2},  // overwriting the TAB
      {"a\tb", 8, {KEY_BACKSPACE}, true, "ab", 1},
      {"ab", 5, {'x'}, true, "ab   x", 6},  // beyond the end: blanks up to the cursor
      {"ab", 5, {KEY_BACKSPACE, DEL}, true, "ab", 4},
      {"ab  ", 0, {END}, true, "ab  ", 0},  // trailing blanks stay
      {"äöü", 1, {DEL}, true, "äü", 1},
      {"日本", 1, {RIGHT}, true, "日本", 2},
      {"abcdef", 2, {CTRL_E}, true, "ab", 2},
      {"abc", 0, {'x', 'y', F9}, true, "abc", 2},
      {"ab", 2, {RIGHT, RIGHT}, true, "ab", 4},
      {"abc", 2, {KEY_BACKSPACE}, true, "ac", 1},
      {"abc", 0, {INS, 'x'}, true, "xbc", 1},  // Ins switches to overwriting
      {"Abc", 0, {CTRL_F1}, true, "ABC", 0},
      {"AbC", 1, {CTRL_F2}, true, "abc", 1},
      {"ab", 2, {ALT_V, 1}, true, "ab\x01", 3},  // Alt+V: control characters are typed too
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    int column = c.column;
    // Set anew for each case, because a case may change them while it edits, as the one with Ins
    // does.
    setInsertMode(c.insert);
    setCharRange(CHARS_TEXT);
    for (KeyCode k : c.keys) con->pushKey(k);
    con->pushKey(KEY_ENTER);
    KeyCode last = c.keys.empty() ? KEY_NONE : c.keys.back();
    KeyCode got = edit(text, column);
    // End finishes the first call at once and leaves the queued Enter unread. The second call
    // takes it, so that no key is left over for the next case.
    if (last == END) {
      EXPECT_EQ(got, END) << c.text << ": End belongs to the editor";
      EXPECT_EQ(edit(text, column), KEY_ENTER);
    } else {
      EXPECT_EQ(got, KEY_ENTER) << c.text;
    }
    EXPECT_EQ(text, c.want) << c.text << " from " << c.column;
    EXPECT_EQ(column, c.wantColumn) << c.text << " from " << c.column;
  }
}

TEST_F(TextColumnEditTest, TheViewScrollsByWhatTheCursorNeedsAndEveryRequestCarriesTheText) {
  std::string text = "0123456789abcdef";
  int column = 0;
  for (int i = 0; i < 12; ++i) con->pushKey(RIGHT);
  con->pushKeys({'!', KEY_ESC});
  setInsertMode(true);
  EXPECT_EQ(edit(text, column, 10), KEY_ESC);
  // Column 12 on a field of 10 shows columns 3-12; '!' moves on to 13.
  int total = 0;
  // Only the sum is fixed; the view may get there in one request or several. With the cursor at 13
  // and 10 columns visible, the first one shown is 13 - 9 = 4. The '!' typed before Esc stays in
  // the text.
  for (int d : view.scrolls) total += d;
  EXPECT_EQ(total, 4);
  EXPECT_EQ(view.offset, 4);
  EXPECT_EQ(view.shown, "0123456789ab!cdef");
  EXPECT_EQ(text, "0123456789ab!cdef");
  EXPECT_EQ(column, 13);
  // Home, End, Tab, Up and clicks end editing; the shift state does not.
  for (KeyCode k : {HOME, END, KEY_TAB, UP, ALT_D}) {
    // Pressing and releasing shift comes first in the queue, so a call that ended on either would
    // not return k.
    con->pushModifiers(true, false);
    con->pushModifiers(false, false);
    con->pushKey(k);
    EXPECT_EQ(edit(text, column, 10), k);
  }
}

}  // namespace
}  // namespace kx
