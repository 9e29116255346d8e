/*
 * Checks the one-line input boxes, the prompt and command lines and the forms with several fields,
 * all driven by keys and clicks queued before the call. A box is gone when its function returns,
 * so its looks are read from the pictures the console takes at each input (capturedRow, numbered
 * from 0), while shownText reads the screen as it is now. Positions passed to the boxes count from
 * 1 and name the frame; the checks count from 0, so a box at (10,5) has its frame at column 9, row
 * 4 and its contents from column 10, row 5. Typing into a field just entered replaces its stored
 * text.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_support/tui_input_fixture.h"

namespace kx {
namespace {

using BoxTest = TuiInputTest;
using FormTest = TuiInputTest;

TEST_F(BoxTest, InputBoxShowsPromptFieldAndButtonsAndReturnsTheKey) {
  std::string text = "alt";
  con->pushKeys({'n', 'e', 'u', KEY_ENTER});
  EXPECT_EQ(inputBox(text, "Suche :", 10, 5, 30, 40), KEY_ENTER);
  EXPECT_EQ(text, "neu");
  // 30 x 5 at (10,5): prompt and field, separator, buttons.
  ASSERT_FALSE(con->shownAtInput.empty());
  // The first picture is taken before any key is read, so it still shows the old text "alt" that
  // the typed "neu" replaces afterwards.
  EXPECT_EQ(con->capturedRow(0, 5, 10, 12), "Suche : alt ");
  EXPECT_EQ(con->capturedRow(0, 6, 9, 3), "├──");
  EXPECT_EQ(con->capturedRow(0, 7, 10, 22), " < OK >   < ABBRUCH > ");
  EXPECT_EQ(con->capturedCell(0, 10, 5).attr, colorSlots[COLOR_EDITOR]);
  // Closed again, insert mode off, cursor hidden.
  EXPECT_EQ(shownText(5, 10, 12), std::string(12, ' '));
  EXPECT_FALSE(insertMode());
  EXPECT_EQ(con->cursorShape, CursorShape::Hidden);
}

TEST_F(BoxTest, BoxButtonsAnswerToTheMouseAndTheCallersTableComesBack) {
  // The caller's table covers the whole screen of 80 x 25 cells and would answer a click with 'c'.
  // None of the cases expects 'c', so the box must put its own table in front while it is open.
  MouseRegion callers[] = {{0, 0, 79, 24, 'c', 0, REGION_NORMAL}, REGION_TERMINATOR};
  setMouseRegions(callers);
  // The button line starts at column 10. "< OK >" takes columns 11 to 16, and the blank before it
  // answers too; "< ABBRUCH >" takes 20 to 30. Both ends of each button are clicked. A click at
  // column 15 on the prompt's row gives UP instead.
  struct Case {
    int col;
    int row;
    KeyCode want;
  } cases[] = {{10, 7, KEY_ENTER}, {16, 7, KEY_ENTER}, {20, 7, KEY_ESC}, {30, 7, KEY_ESC}, {15, 5, UP}};
  for (const Case& c : cases) {
    std::string text;
    con->pushMouse(c.col, c.row, MOUSE_BUTTON_LEFT);
    con->pushMouse(c.col, c.row, 0);
    EXPECT_EQ(inputBox(text, "Name :", 10, 5, 30, 40), c.want) << c.col;
    clock.advance(1000);
  }
  // Compares addresses: the very table that was set before has to be active again, not just one
  // with the same contents.
  EXPECT_EQ(activeMouseRegions(), callers);
}

TEST_F(BoxTest, BoxesMoveToFitOnTheScreen) {
  std::string text;
  con->pushKey(KEY_ESC);
  // Asked for at row 24 with width 10, the box ends up in rows 21 to 24 counted from 0. That is
  // frame, prompt, buttons, frame: unlike inputBox, there is no separator line.
  EXPECT_EQ(inputBoxSmall(text, "Datei :", 5, 24, 10, 20, 0), KEY_ESC);
  // At least 27 wide, 4 high, moved up so that its last row is row 25.
  ASSERT_FALSE(con->shownAtInput.empty());
  EXPECT_EQ(
      con->capturedRow(0, 21, 4, 27), "┌" + std::string() + [] {
        std::string line;
        for (int i = 0; i < 25; ++i) line += "─";
        return line;
      }() + "┐");
  EXPECT_EQ(con->capturedRow(0, 23, 5, 22), " < OK >   < ABBRUCH > ");
  con->pushKey(KEY_ESC);
  // 30 columns fit on a screen of 80 only from column 50 on, counted from 0, so the prompt stands
  // at 51 behind the frame. Picture 1 is meant because the numbering goes on from the call before.
  inputBox(text, "Datei :", 70, 5, 30, 20);
  EXPECT_EQ(con->capturedRow(1, 5, 51, 7), "Datei :") << "moved left to fit";
}

TEST_F(BoxTest, PromptLineAndCommandLineWrappers) {
  std::string text = "x";
  // The last argument decides which keys end the line: UP does so with kind 0, while DOWN is
  // passed over there and ends it only with kind 1.
  con->pushKeys({UP});
  EXPECT_EQ(promptLine(text, "Maske :", 5, 10, 30, 80, 0), UP);
  con->pushKeys({DOWN, KEY_ESC});
  EXPECT_EQ(promptLine(text, "Maske :", 5, 10, 30, 80, 0), KEY_ESC) << "kind 0 ignores DOWN";
  con->pushKeys({DOWN});
  EXPECT_EQ(promptLine(text, "Maske :", 5, 10, 30, 80, 1), DOWN);

  // The command line keeps its window and its cursor between calls.
  std::string cmd = "ls -l";
  con->pushKeys({RIGHT, LEFT});
  EXPECT_EQ(editCommandLine(cmd, "C:", 1, 24, 0, 200, 3), RIGHT) << "kind 3 ends on editing keys";
  // The call above ended on RIGHT, so LEFT must still be waiting in the queue. Reading it here
  // proves that and empties the queue for the next step.
  EXPECT_EQ(readKey(), LEFT);
  cmd = "make";
  // With kind 2 the same sort of key stays inside the line: End moves the cursor behind "make" and
  // the '!' is added there.
  con->pushKeys({END, '!', KEY_ENTER});
  EXPECT_EQ(editCommandLine(cmd, "C:", 1, 24, 0, 200, 2), KEY_ENTER);
  EXPECT_EQ(cmd, "make!");
  EXPECT_EQ(shownText(23, 0, 8), "C:>make!");
  cmd = "abc";
  // The cursor was left at 5, behind "make!", but "abc" has only 3 characters. The 'Z' lands right
  // behind the c, so the remembered position is cut back to the end of the new text and no blanks
  // are filled in.
  con->pushKeys({'Z', KEY_ENTER});
  editCommandLine(cmd, "C:", 1, 24, 0, 200, 3);
  EXPECT_EQ(cmd, "abcZ") << "kind 3 keeps the text and starts at the remembered position";
}

TEST_F(BoxTest, InputWithTextShowsTheFormattedText) {
  std::string text;
  con->pushKeys({'4', '2', KEY_ENTER});
  // The text is a printf-style format whose line break starts a second row. The field position
  // (14,2) counts from the frame, which is at column 4, row 4 from 0, so typing appears at column
  // 4 + 14 = 18, row 4 + 2 = 6.
  EXPECT_EQ(inputWithText(text, 5, 5, 10, 10, 14, 2, "Datei %s\nGröße :", "a.txt"), KEY_ENTER);
  EXPECT_EQ(text, "42");
  EXPECT_EQ(con->capturedRow(0, 5, 5, 12), "Datei a.txt ");
  EXPECT_EQ(con->capturedRow(0, 6, 5, 7), "Größe :");
  EXPECT_EQ(con->capturedRow(1, 6, 18, 2), "4 ") << "typed into the field at (14,2)";
}

// --- forms ---

struct FormFixture {
  // The fields below point at these members and the form writes straight into them, so a test
  // reads its results here. A copy of the fixture would still point into the one it was copied
  // from.
  std::string a = "a";
  std::string b = "b";
  std::string digits = "7";
  int flag = 0;
  FormField fa{"Erstes :", &a, nullptr, nullptr, 20, FIELD_TEXT, 101};
  FormField caption{"Überschrift", nullptr, nullptr, nullptr, 0, FIELD_CAPTION, 0};
  FormField fb{"Zweites :", &b, nullptr, nullptr, 20, FIELD_TEXT, 102};
  FormField line{"", nullptr, nullptr, nullptr, 0, FIELD_SEPARATOR, 0};
  FormField yesNo{"Mit Sekunden", nullptr, &flag, nullptr, 0, FIELD_YES_NO, 103};
  FormField number{"Zahl :", &digits, nullptr, nullptr, 5, FIELD_DIGITS, 104};
  // The order is both the order of the rows and the way TAB goes; the null pointer ends the list.
  FormField* fields[7] = {&fa, &caption, &fb, &line, &yesNo, &number, nullptr};
  Form form{10, 5, 30, 15, " Test ", fields};
};

TEST_F(FormTest, TabAndShiftTabWrapAndSkipCaptionsAndSeparators) {
  FormFixture f;
  // TAB: a -> b (caption skipped) -> flag -> digits -> a (wraps); then q.
  con->pushKeys({KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, 'q', KEY_ENTER});
  EXPECT_EQ(runForm(&f.form), KEY_ENTER);
  EXPECT_EQ(f.a, "q");
  EXPECT_EQ(f.b, "b");
  // SHIFT_TAB from the first field goes to the last, then back past the
  // separator to the flag and past the caption to a.
  FormFixture g;
  con->pushKeys({SHIFT_TAB, '3', SHIFT_TAB, ' ', SHIFT_TAB, 'z', SHIFT_TAB, 'y', KEY_ENTER});
  EXPECT_EQ(runForm(&g.form), KEY_ENTER);
  EXPECT_EQ(g.digits, "3");
  EXPECT_EQ(g.flag, 1);
  EXPECT_EQ(g.b, "z");
  EXPECT_EQ(g.a, "y");
}

TEST_F(FormTest, YesNoTogglesByBlankAndByClickOnItsRow) {
  FormFixture f;
  // The window: 10 columns from col 10, fields from row 6 (0-based 5+1).
  con->pushKeys({KEY_TAB, KEY_TAB, ' '});
  // The change of the shift state must not toggle anything. The three blanks take the flag from 0
  // to 1, 0 and 1 again, and Esc leaves the last value in place rather than restoring the first.
  con->pushKey(KEY_SHIFT_CHANGE);
  con->pushKey(' ');
  con->pushKey(' ');
  con->pushKey(KEY_ESC);
  EXPECT_EQ(runForm(&f.form), KEY_ESC);
  EXPECT_EQ(f.flag, 1);
  // The capture before the second blank shows " JA ".
  bool sawYes = false, sawNo = false;
  // Looks through all pictures, since it only matters that both states were visible at some time.
  // Row 9 is the flag's: the first field is on row 5 and the flag is the fifth entry, 5 + 4.
  for (size_t n = 0; n < con->shownAtInput.size(); ++n) {
    std::string row = con->capturedRow(n, 9);
    sawYes =
        sawYes || (row.find("Mit Sekunden") != std::string::npos && row.find("[ JA ]") != std::string::npos);
    sawNo = sawNo || row.find("[NEIN]") != std::string::npos;
  }
  EXPECT_TRUE(sawYes);
  EXPECT_TRUE(sawNo);

  FormFixture g;
  // A click on the flag's row (window row 5 = screen row 9) toggles it.
  con->pushMouse(20, 9, MOUSE_BUTTON_LEFT);
  con->pushMouse(20, 9, 0);
  con->pushKey(KEY_ENTER);
  EXPECT_EQ(runForm(&g.form), KEY_ENTER);
  EXPECT_EQ(g.flag, 1);
  EXPECT_TRUE(shownText(9).find("[ JA ]") == std::string::npos) << "the form is closed";
}

TEST_F(FormTest, DigitFieldsTakeOnlyDigitsAndHelpTopicFollowsTheField) {
  FormFixture f;
  // SHIFT_TAB wraps to the digit field; 'x' and 'y' are refused, '1' replaces the 7 and '2'
  // follows it. F1 opens the help for topic 104, the number in that field's entry. The Esc closes
  // the help and not the form, which goes on until Enter.
  con->pushKeys({SHIFT_TAB, 'x', '1', 'y', '2', F1, KEY_ESC, KEY_ENTER});
  EXPECT_EQ(runForm(&f.form), KEY_ENTER);
  EXPECT_EQ(f.digits, "12");
  // The restriction to digits belongs to the field and must be lifted again when the form ends.
  EXPECT_EQ(charRange(), CHARS_TEXT);
  EXPECT_TRUE(everShown("HELP 104"));
}

// The form takes a plain function pointer, which cannot carry any state, so the count and the
// result to return are globals. The test sets them before it relies on them.
int g_buttonCalls = 0;
int g_buttonResult = 0;
int buttonRoutine(const char*) {
  ++g_buttonCalls;
  return g_buttonResult;
}

TEST_F(FormTest, ButtonResultsCancelRestartOrTakeTheNextKey) {
  std::string text = "t";
  FormField field{"Name :", &text, nullptr, nullptr, 20, FIELD_TEXT, 0};
  FormField button{"Weiter", nullptr, nullptr, buttonRoutine, 0, FIELD_BUTTON, 0};
  FormField* fields[] = {&field, &button, nullptr};
  Form form{10, 5, 30, 10, nullptr, fields};

  g_buttonCalls = 0;
  g_buttonResult = BUTTON_CANCEL_FORM;
  // TAB goes to the button and Enter calls its routine. The cancelling result makes the form
  // return Esc although no Esc was pressed.
  con->pushKeys({KEY_TAB, KEY_ENTER});
  EXPECT_EQ(runForm(&form), KEY_ESC);
  EXPECT_EQ(g_buttonCalls, 1);
  EXPECT_TRUE(everShown("<Weiter>"));

  // 9 restarts at the first field.
  g_buttonResult = BUTTON_RESTART_FORM;
  // After the restart the focus is on the first field again, so 'r' replaces "t" there. The
  // counter is not reset between the steps, hence 2 calls in all.
  con->pushKeys({KEY_TAB, KEY_ENTER, 'r', KEY_ENTER});
  EXPECT_EQ(runForm(&form), KEY_ENTER);
  EXPECT_EQ(text, "r");
  EXPECT_EQ(g_buttonCalls, 2);

  // Anything else: the next key is the field's result (TAB moves on).
  g_buttonResult = 1;
  // The second TAB is read after the routine returns and acts as if pressed on the button: it
  // wraps to the first field, where 's' replaces "r".
  con->pushKeys({KEY_TAB, KEY_ENTER, KEY_TAB, 's', KEY_ENTER});
  EXPECT_EQ(runForm(&form), KEY_ENTER);
  EXPECT_EQ(text, "s");
  EXPECT_EQ(g_buttonCalls, 3);
}

TEST_F(FormTest, ClicksOnTheButtonLineGiveEnterTabShiftTabAndEsc) {
  std::string first = "1";
  std::string second = "2";
  FormField a{"Eins :", &first, nullptr, nullptr, 10, FIELD_TEXT, 0};
  FormField b{"Zwei :", &second, nullptr, nullptr, 10, FIELD_TEXT, 0};
  FormField buttons{
      "< RETURN > < TAB > < SHIFT TAB > < ESC >", nullptr, nullptr, nullptr, 0, FIELD_CAPTION, 0};
  FormField* fields[] = {&a, &b, &buttons, nullptr};
  Form form{5, 5, 45, 10, nullptr, fields};
  // The window's left frame is at screen column 4, its last inner line at
  // row 7. "< TAB >" moves to the second field, "< SHIFT TAB >" back.
  auto clickAt = [this](int col) {
    con->pushMouse(4 + col, 7, MOUSE_BUTTON_LEFT);
    con->pushMouse(4 + col, 7, 0);
    clock.advance(1000);
  };
  // The clicks and letters run in queue order: to the second field, 'x', back to the first, 'y',
  // then Enter. Each letter shows which field had the focus after the click before it.
  clickAt(14);
  con->pushKey('x');
  clickAt(25);
  con->pushKey('y');
  clickAt(5);
  EXPECT_EQ(runForm(&form), KEY_ENTER);
  EXPECT_EQ(second, "x");
  EXPECT_EQ(first, "y");
  clickAt(38);
  EXPECT_EQ(runForm(&form), KEY_ESC);
}

TEST_F(FormTest, WindowWidthFollowsLabelsAndText) {
  std::string text(30, 'x');
  FormField field{"Kommando :", &text, nullptr, nullptr, 80, FIELD_TEXT, 0};
  FormField* fields[] = {&field, nullptr};
  // value column 5 is raised to label length + 3 = 13.
  Form form{70, 3, 10, 5, " T ", fields};
  con->pushKey(KEY_ESC);
  EXPECT_EQ(runForm(&form), KEY_ESC);
  // Width = 10 + 13 + 30 + 3 = 56, moved left to fit: starts at column 25.
  EXPECT_EQ(con->capturedRow(0, 3, 25, 10), "Kommando :");
  // The window of 56 columns starts at 80 - 56 = 24, counted from 0. The value column 13 counts
  // from that frame, which puts the text at 24 + 13 = 37.
  EXPECT_EQ(con->capturedRow(0, 3, 37, 5), "xxxxx");
}

}  // namespace
}  // namespace kx
