/*
 * Feeds scripted keys to the line editor through a fake console and compares the key that ended
 * the edit, the text, the stored cursor index and the cells on screen with what is wanted. The
 * keys are queued before editLine runs, so a script needs a last key that ends the edit. Insert
 * mode, character range and key emulation live outside a single edit, and for this reason tests
 * set them first and some put them back. The later tests pass a callback, through which editLine
 * asks a small editor model to scroll, redraw and report its offset. The string helpers at the end
 * are tested without a console.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/tui_input_fixture.h"

namespace kx {
namespace {

// A 60 x 5 framed window at (1,1): the field at window (2,1) is screen
// row 1 from column 2.
class LineEditTest : public TuiInputTest {
 protected:
  void SetUp() override {
    // The base fixture comes first here and last in TearDown, so the window opens and closes while
    // the console of the fixture exists.
    TuiInputTest::SetUp();
    ASSERT_EQ(openWindow(&window, 1, 1, 60, 5, 0x17, 0x17, WIN_SINGLE | WIN_CLEAR, nullptr), 0);
  }
  void TearDown() override {
    closeWindow(window);
    TuiInputTest::TearDown();
  }
  // The window position is given column first. Without pos no start index is handed in and no
  // final one comes back. The capacity counts one more than the characters that fit, so 80 leaves
  // room for 79.
  KeyCode edit(std::string& text, unsigned flags, int width = 20, int capacity = 80, int* pos = nullptr) {
    return editLine(2, 1, text, width, capacity, flags, pos);
  }
  // Row comes first here, the other way round from editLine: this reads the cells of the field
  // that edit() fills.
  std::string field(int width = 20) const { return shownText(1, 2, width); }

  Window* window = nullptr;
};

// Typing 3 over the preset 1 tells the ways apart. Replacing gives "3"; keeping the preset gives
// "31" when inserting at the start and "13" when starting at the end. Keeping it in overwrite mode
// gives "3" again, this time because the 3 lands on the 1.
TEST_F(LineEditTest, FirstTypedCharacterReplacesThePresetUnlessKept) {
  struct Case {
    unsigned flags;
    bool insert;
    const char* want;
  } cases[] = {
      {34, true, "3"},
      {34, false, "3"},
      {34 | EDIT_KEEP_PRESET, true, "31"},
      {34 | EDIT_KEEP_PRESET, false, "3"},
      {EDIT_END_UP | EDIT_KEEP_PRESET | EDIT_START_END, true, "13"},
  };
  for (const Case& c : cases) {
    std::string text = "1";
    setInsertMode(c.insert);
    con->pushKeys({'3', KEY_ENTER});
    EXPECT_EQ(edit(text, c.flags), KEY_ENTER);
    EXPECT_EQ(text, c.want) << c.flags << " insert " << c.insert;
  }
  // A shift change before the first character does not count as a key.
  std::string text = "1";
  // Insert mode is still on from the last case, so "7" proves the preset was replaced; had the
  // shift change counted as a key, the result would be "71".
  con->pushModifiers(true, false);
  con->pushModifiers(false, false);
  con->pushKeys({'7', KEY_ENTER});
  edit(text, 34);
  EXPECT_EQ(text, "7");
  // A cursor movement does.
  text = "1";
  setInsertMode(true);
  con->pushKeys({END, '7', KEY_ENTER});
  edit(text, 34);
  EXPECT_EQ(text, "17");
}

// Each script is the key under test followed by Enter. If the key ends the edit it is returned;
// otherwise editing goes on and Enter is returned. The flag values build on each other: 98 is 34
// plus 64, which makes Tab and F5 end, and 386 is 130 plus 256, which adds LEFT, HOME and F9.
TEST_F(LineEditTest, FlagCombinationsDecideWhichKeysEndEditing) {
  struct Case {
    unsigned flags;
    KeyCode key;
    bool ends;
  } cases[] = {
      // 34: simple prompts and input boxes.
      {34, UP, true},
      {34, DOWN, false},
      {34, KEY_TAB, false},
      {34, F5, false},
      {34, LEFT, false},
      {34, MOUSE_LEFT, false},
      {34, KEY_SHIFT_CHANGE, false},
      // 98: form fields.
      {98, KEY_TAB, true},
      {98, SHIFT_TAB, true},
      {98, F5, true},
      {98, KEY_MENU_CLICK + 2, true},
      {98, UP, true},
      {98, HOME, false},
      {98, F9, false},
      // 130: prompts inside lists.
      {130, DOWN, true},
      {130, PGUP, true},
      {130, PGDN, true},
      {130, KEY_TAB, true},
      {130, CTRL_S, true},
      {130, DEL, false},
      // 386 (0x182): the editing keys end too.
      {386, LEFT, true},
      {386, HOME, true},
      {386, F9, true},
      {386, ALT_V, true},
      {386, KEY_SHIFT_CHANGE, true},
      {386, MOUSE_LEFT, true},
      {386, KEY_BACKSPACE, false},
      // 901 (0x385).
      {901, RIGHT, true},
      {901, DOWN, true},
      // 1157 (0x485): the shift change, F9, CTRL_F1, CTRL_F2 end; other
      // editing keys do not.
      {1157, KEY_SHIFT_CHANGE, true},
      {1157, F9, true},
      {1157, CTRL_F1, true},
      {1157, CTRL_F2, true},
      {1157, LEFT, false},
      {1157, PGDN, true},
  };
  for (const Case& c : cases) {
    std::string text = "abc";
    con->pushKeys({c.key, KEY_ENTER});
    KeyCode got = edit(text, c.flags);
    EXPECT_EQ(got, c.ends ? c.key : KEY_ENTER) << "flags " << c.flags << " key " << c.key;
    // When the tested key ended the edit, its Enter is still queued and would end the next case
    // before its own key was read.
    flushKeys();
  }
}

// Whether the line is empty is decided at the moment of each key, not at the start: after 'x' END
// merely moves, while "a" followed by Backspace is empty again and END ends. EDIT_START_END puts
// the cursor behind the "a", since Backspace at the start has nothing to delete.
TEST_F(LineEditTest, EditingKeysEndOnlyAnEmptyLineWhenAskedSo) {
  struct Case {
    const char* text;
    std::vector<KeyCode> keys;
    KeyCode ends;
  } cases[] = {
      {"", {LEFT}, LEFT},
      {"", {INS}, INS},
      {"", {DEL}, DEL},
      {"abc", {HOME, KEY_ENTER}, KEY_ENTER},
      {"", {'x', END, KEY_ENTER}, KEY_ENTER},  // typed text keeps the key
      {"a", {KEY_BACKSPACE, END}, END},        // emptied again: it ends
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    for (KeyCode k : c.keys) con->pushKey(k);
    EXPECT_EQ(edit(text, EDIT_END_MOVES | EDIT_END_EDIT_KEYS_WHEN_EMPTY | EDIT_START_END), c.ends)
        << "text '" << c.text << "'";
    flushKeys();
  }
}

// The typed X marks where the cursor began. EDIT_START_END goes to the end although the stored
// index is 0, whereas 901 takes the stored index and limits it to the length, so 99 becomes 6.
// With 901 the X is also inserted instead of replacing the text.
TEST_F(LineEditTest, CursorStartsWhereTheFlagsSay) {
  struct Case {
    unsigned flags;
    int stored;
    const char* want;
  } cases[] = {
      {34 | EDIT_KEEP_PRESET, 0, "Xabcdef"},
      {EDIT_END_UP | EDIT_KEEP_PRESET | EDIT_START_END, 0, "abcdefX"},
      {901, 3, "abcXdef"},
      {901, 99, "abcdefX"},
  };
  for (const Case& c : cases) {
    std::string text = "abcdef";
    int pos = c.stored;
    setInsertMode(true);
    con->pushKeys({'X', KEY_ENTER});
    edit(text, c.flags, 20, 80, &pos);
    EXPECT_EQ(text, c.want) << c.flags;
  }
  // The final cursor index is stored.
  std::string text = "abcdef";
  int pos = 0;
  con->pushKeys({RIGHT, RIGHT, KEY_ENTER});
  edit(text, 34, 20, 80, &pos);
  EXPECT_EQ(pos, 2);
}

// The cursor always needs a cell inside the field. With 20 cells, 25 steps right put it at index
// 25 in the last cell, so the first visible character is 25 - 19 = 6. At END it stands at index
// 50, behind the text, and the field starts at 31: 19 characters and one blank.
TEST_F(LineEditTest, LongTextScrollsThroughANarrowField) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += static_cast<char>('A' + i % 26);
  const std::string original = text;
  // The field shows the start first.
  con->pushKey(KEY_ENTER);
  edit(text, 34);
  EXPECT_EQ(field(), original.substr(0, 20));
  // Moving right past the edge scrolls by one character each step.
  for (int i = 0; i < 25; ++i) con->pushKey(RIGHT);
  con->pushKey(KEY_ENTER);
  edit(text, 34);
  EXPECT_EQ(field(), original.substr(6, 20));
  // END shows the tail with the cursor cell after it.
  con->pushKeys({END, KEY_ENTER});
  edit(text, 34);
  EXPECT_EQ(field(), original.substr(31, 19) + " ");
  con->pushKeys({END, HOME, KEY_ENTER});
  edit(text, 34);
  EXPECT_EQ(field(), original.substr(0, 20));
  EXPECT_EQ(text, original) << "display never cuts the text";
}

// Cursor keys stop at both ends of the text, and Backspace at the start deletes nothing. CTRL_E
// cuts from the cursor to the end, ALT_D empties the line, and F9 brings back the preset even
// after both clearing and typing. Changing case keeps ß as one character.
TEST_F(LineEditTest, EditingKeysChangeTheTextAsExpected) {
  struct Case {
    const char* preset;
    std::vector<KeyCode> keys;
    const char* want;
  } cases[] = {
      {"abcdef", {END, KEY_BACKSPACE, KEY_BACKSPACE}, "abcd"},
      {"abcdef", {HOME, KEY_BACKSPACE, DEL, DEL}, "cdef"},
      {"abcdef", {RIGHT, RIGHT, CTRL_E}, "ab"},
      {"abcdef", {RIGHT, ALT_D, 'z'}, "z"},
      {"abcdef", {RIGHT, 'x', INS, 'y'}, "axycdef"},  // starts in overwrite
      {"abcdef", {END, 'g', 'h', ALT_D, 'q', F9}, "abcdef"},
      {"Größe", {CTRL_F1}, "GRÖßE"},
      {"GRÖSSE Ä", {CTRL_F2}, "grösse ä"},
      {"ab", {END, RIGHT, RIGHT, 'c'}, "abc"},
      {"ab", {LEFT, LEFT, HOME, 'c'}, "cb"},
  };
  for (const Case& c : cases) {
    std::string text = c.preset;
    // Set anew for each case because INS changes a mode that outlives the edit. Left in insert
    // mode by the "axycdef" case, the last case would give "cab" instead of "cb".
    setInsertMode(false);
    for (KeyCode k : c.keys) con->pushKey(k);
    con->pushKey(KEY_ENTER);
    edit(text, 34 | EDIT_KEEP_PRESET);
    EXPECT_EQ(text, c.want) << c.preset;
  }
}

// Capacity is counted in characters, not bytes: "äöü" takes six bytes in UTF-8 yet fits into 4.
// Overwriting at the end would lengthen the text and is refused like an insert, while overwriting
// the first character keeps the length and is allowed.
TEST_F(LineEditTest, CapacityBoundsInsertAndOverwrite) {
  std::string text = "äöü";
  setInsertMode(true);
  con->pushKeys({END, 'x', KEY_ENTER});
  edit(text, 34 | EDIT_KEEP_PRESET, 20, 4);
  EXPECT_EQ(text, "äöü") << "capacity 4 holds three characters";
  setInsertMode(false);
  con->pushKeys({END, 'x', HOME, 'y', KEY_ENTER});
  edit(text, 34 | EDIT_KEEP_PRESET, 20, 4);
  EXPECT_EQ(text, "yöü");
}

TEST_F(LineEditTest, AltVSwitchesToTheAnyRangeAndBack) {
  std::string text;
  // The first 1 is refused, ALT_V lets 1 and 2 in, and the second ALT_V shuts out the 3.
  con->pushKeys({1, ALT_V, 1, 2, ALT_V, 3, KEY_ENTER});
  edit(text, 34);
  EXPECT_EQ(text, "\x01\x02");
  setCharRange(CHARS_DIGITS);
  text.clear();
  con->pushKeys({'a', '4', 0xE4, KEY_UNICODE_BASE + 0x65E5, '2', KEY_ENTER});
  edit(text, 34);
  EXPECT_EQ(text, "42");
  // The range is not tied to one edit, so digits alone would still be accepted in later tests
  // without this.
  setCharRange(CHARS_TEXT);
}

TEST_F(LineEditTest, UmlautsAndWideCharactersAreEditedByCharacterAndCell) {
  std::string text = "Grüße";
  setInsertMode(true);
  // Step by step: "Grüß" after the first Backspace, cursor before the ß, "Grß" after the second,
  // then code 0xF6 puts ö in the gap. Each deletion removes a whole two-byte or one-byte
  // character.
  con->pushKeys({END, KEY_BACKSPACE, LEFT, KEY_BACKSPACE, 0xF6, KEY_ENTER});
  edit(text, 34 | EDIT_KEEP_PRESET);
  EXPECT_EQ(text, "Größ");

  // Wide characters take two cells: a 5-cell field shows two of them and
  // the cursor cell.
  text = "日本語";
  con->pushKeys({END, KEY_ENTER});
  edit(text, 34, 5);
  EXPECT_EQ(shownText(1, 2, 5), "本語 ");
  int col = 0, row = 0;
  con->cursorPos(col, row);
  EXPECT_EQ(col, 2 + 4) << "the cursor stands after the two visible wide characters";
  // Characters outside the byte range arrive as KEY_UNICODE_BASE plus the code point. The narrow
  // field limits what is visible, not how much can be typed.
  con->pushKeys({END, KEY_UNICODE_BASE + 0x6587, KEY_ENTER});
  edit(text, 34 | EDIT_KEEP_PRESET, 5);
  EXPECT_EQ(text, "日本語文");

  // A byte that is not UTF-8 stays as it is unless it is edited.
  text =
      "a\x81"
      "b";
  con->pushKeys({END, 'c', KEY_ENTER});
  edit(text, 34 | EDIT_KEEP_PRESET);
  // The literals are split after \x81 because a directly following b would be read as another hex
  // digit.
  EXPECT_EQ(text,
            "a\x81"
            "bc");
  // On screen the stray byte takes one cell and appears as ü, although the string still holds the
  // single byte 0x81.
  EXPECT_EQ(field(4), "aübc");
}

TEST_F(LineEditTest, InsertKeyTogglesTheCursorShape) {
  std::string text = "abc";
  setInsertMode(false);
  con->pushKeys({INS, 'x'});
  con->pushKey(KEY_ENTER);
  edit(text, 34 | EDIT_KEEP_PRESET);
  EXPECT_TRUE(insertMode());
  EXPECT_EQ(con->cursorShape, CursorShape::Hidden) << "hidden on leaving";
  // The mode is already on from INS, but the shape was hidden on leaving, so setInsertMode has to
  // set the shape even when the mode does not change.
  setInsertMode(true);
  EXPECT_EQ(con->cursorShape, CursorShape::Insert);
  setInsertMode(false);
  EXPECT_EQ(con->cursorShape, CursorShape::Normal);
}

TEST_F(LineEditTest, EmulationOneMovesWithCtrlSAndCtrlD) {
  keyEmulation = 1;
  std::string text = "abc";
  setInsertMode(true);
  // From index 3, two CTRL_S lead to 1 and x gives "axbc" with the cursor at 2; CTRL_D moves to 3
  // and y gives "axbyc".
  con->pushKeys({END, CTRL_S, CTRL_S, 'x', CTRL_D, 'y', KEY_ENTER});
  edit(text, 34 | EDIT_KEEP_PRESET);
  EXPECT_EQ(text, "axbyc");
  // Back to 0 both for the tests that follow and for the check below, where CTRL_S ends the edit
  // instead of moving left.
  keyEmulation = 0;
  con->pushKeys({CTRL_S, KEY_ENTER});
  EXPECT_EQ(edit(text, 130), CTRL_S);
}

// The editor side of editor-line mode: records the requests.
struct EditorView {
  // Index of the first visible column. EDIT_SCROLL moves it and EDIT_GET_OFFSET hands it back, so
  // editLine and the model agree on what is in view.
  int offset = 0;
  bool inBlock = false;
  std::vector<int> requests;
  std::vector<int> scrolls;
  std::string lastRedraw;
  int clickLine = 0;
  int clickColumn = 0;
};

// The context is the view given as the last argument of editLine. The return value carries an
// answer for EDIT_GET_OFFSET and EDIT_IN_BLOCK; the other requests return 0.
int editorCallback(void* context, const EditEvent& e) {
  auto* v = static_cast<EditorView*>(context);
  v->requests.push_back(e.request);
  switch (e.request) {
    case EDIT_SCROLL:
      v->scrolls.push_back(e.direction);
      v->offset += e.direction;
      return 0;
    case EDIT_REDRAW:
      // A copy, so the padded text can still be examined after editLine has trimmed the caller's
      // line.
      v->lastRedraw = *e.text;
      return 0;
    case EDIT_CLICK:
      v->clickLine = e.line;
      v->clickColumn = e.column;
      return 0;
    case EDIT_GET_OFFSET:
      return v->offset;
    case EDIT_IN_BLOCK:
      return v->inBlock ? 1 : 0;
    default:
      return 0;
  }
}

// The stored column is an index into the line and goes in and out: y at 4 moves it to 5, two steps
// right make it 7. Four keys mean four passes and so four status requests.
TEST_F(LineEditTest, EditorLineModePadsCallsBackAndTrims) {
  EditorView view;
  std::string line = "int x;";
  int column = 4;
  setInsertMode(true);
  // The first typed character does not clear the line here.
  con->pushKeys({'y', RIGHT, RIGHT, KEY_ESC});
  KeyCode key = editLine(1, 1, line, 10, 1000, 21, &column, editorCallback, &view);
  EXPECT_EQ(key, KEY_ESC);
  EXPECT_EQ(line, "int yx;");
  EXPECT_EQ(column, 7);
  ASSERT_FALSE(view.lastRedraw.empty());
  EXPECT_EQ(view.lastRedraw.size(), 999u) << "padded with blanks to capacity - 1";
  EXPECT_EQ(view.lastRedraw.substr(0, 7), "int yx;");
  int statusCount = 0;
  for (int r : view.requests) statusCount += r == EDIT_STATUS;
  EXPECT_EQ(statusCount, 4) << "one status request per pass";

  // Moving past the right edge asks the editor to scroll by one.
  view = EditorView{};
  line = "abcdefghijklmnop";
  column = 8;
  // From column 8 in a field of 10, the first RIGHT reaches the last cell, 9, without scrolling.
  // The next two go to 10 and 11 and scroll once each; LEFT returns to 10, which is still visible,
  // so no further scroll is asked for.
  con->pushKeys({RIGHT, RIGHT, RIGHT, LEFT, UP});
  EXPECT_EQ(editLine(1, 1, line, 10, 1000, 21, &column, editorCallback, &view), UP);
  EXPECT_EQ(view.scrolls, (std::vector<int>{1, 1}));
  EXPECT_EQ(column, 10);
  // Home, End and ALT_D belong to the editor.
  for (KeyCode k : {HOME, END, ALT_D, F5}) {
    con->pushKey(k);
    EXPECT_EQ(editLine(1, 1, line, 10, 1000, 21, &column, editorCallback, &view), k);
  }
}

TEST_F(LineEditTest, EditorLineModeReportsClicksAndDrawsBlocksInTheCurrentLineColour) {
  EditorView view;
  view.inBlock = true;
  std::string line = "marked";
  int column = 0;
  // The key code carries no position; editLine takes it from these globals, so they are set before
  // the click is read.
  mouseRow = 3;
  mouseCol = 7;
  con->pushKey(MOUSE_LEFT);
  EXPECT_EQ(editLine(2, 1, line, 20, 1000, 21, &column, editorCallback, &view), MOUSE_LEFT);
  // The reported line is one more than the distance from the window's row, while the column is the
  // plain distance.
  EXPECT_EQ(view.clickLine, 3 - window->row + 1);
  EXPECT_EQ(view.clickColumn, 7 - window->col);
  EXPECT_EQ(shownText(1, 2, 6), "marked");
  // The view says the line is in a block, yet the cell has the colour of the current line. Here
  // the column comes before the row.
  EXPECT_EQ(con->shownAt(2, 1).attr, colorSlots[COLOR_CURRENT]);
  // A full padded line drops a trailing blank to make room.
  line = std::string(5, 'a');
  column = 0;
  setInsertMode(true);
  con->pushKeys({'b', KEY_ESC});
  // Capacity 10 pads the line to nine characters, five letters and four blanks. Inserting b pushes
  // out one blank instead of being refused, and the rest is trimmed on leaving.
  editLine(2, 1, line, 20, 10, 21, &column, editorCallback, &view);
  EXPECT_EQ(line, "baaaaa");
}

// Positions count characters, so index 2 in "aßöb" is the ö. Deleting at the length fails, but
// inserting beyond it appends. A string of 2000 characters accepts no more, and trimRight removes
// blanks but stops at a tab.
TEST(StringHelpersTest, InsertDeleteAndTrimWorkOnCharacters) {
  std::string s = "aöb";
  EXPECT_TRUE(insertChar(s, 1, U'ß'));
  EXPECT_EQ(s, "aßöb");
  EXPECT_TRUE(deleteChar(s, 2));
  EXPECT_EQ(s, "aßb");
  EXPECT_FALSE(deleteChar(s, 3));
  EXPECT_TRUE(insertChar(s, 9, U'!'));
  EXPECT_EQ(s, "aßb!");
  std::string full(2000, 'x');
  EXPECT_FALSE(insertChar(full, 0, U'y'));
  s = "name  \t ";
  trimRight(s);
  EXPECT_EQ(s, "name  \t");
  s = "   ";
  trimRight(s);
  EXPECT_EQ(s, "");
}

}  // namespace
}  // namespace kx
