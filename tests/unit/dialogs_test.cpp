/*
 * Tests the dialogs drawn on the screen, the recording dialogs other tests use in their place, and
 * the nesting that decides which set activeDialogs() returns. Screen tests push the keys before
 * the call, because a dialog reads its answer before it returns. Window tests compare the whole
 * cell buffer from before opening with the one after closing.
 */
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "test_support/recording_dialogs.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/dialogs.h"

namespace kx {
namespace {

using ScreenDialogsTest = TuiScreenTest;

TEST_F(ScreenDialogsTest, AskMapsTheAnswerKeys) {
  struct Case {
    KeyCode key;
    Answer want;
  };
  const Case cases[] = {{'J', Answer::Yes},
                        {'j', Answer::Yes},
                        {'N', Answer::No},
                        {'n', Answer::No},
                        {KEY_ESC, Answer::Cancel}};
  ScreenDialogs dialogs;
  for (const Case& c : cases) {
    con->pushKey(c.key);
    EXPECT_EQ(dialogs.ask(" Wollen Sie abbrechen ? ", false), c.want) << c.key;
  }
}

TEST_F(ScreenDialogsTest, ProgressWindowShowsItsLinesAndGivesTheScreenBack) {
  // The pattern makes a cell that is not restored stand out; on a blank screen a window that
  // merely cleared its area could pass.
  paintPattern();
  const std::vector<Cell> before = bufferCells();
  ScreenDialogs dialogs;
  {
    // The window closes when this pointer leaves the block, so the comparison after the block sees
    // the screen without it.
    std::unique_ptr<ProgressWindow> progress = dialogs.openProgress(" Kopieren ", 42, 2);
    progress->setLine(1, "Datei a.txt");
    progress->setLine(2, "12345 Bytes");
    bool found = false;
    for (int row = 0; row < 25; ++row)
      if (rowText(row).find("Datei a.txt") != std::string::npos) found = true;
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(bufferCells(), before);
}

TEST_F(ScreenDialogsTest, InputLineReturnsTheTypedTextOnEnterAndFalseOnEsc) {
  ScreenDialogs dialogs;
  std::string text;
  for (char c : std::string("neu.txt")) con->pushKey(static_cast<KeyCode>(c));
  con->pushKey(KEY_ENTER);
  ASSERT_TRUE(dialogs.inputLine("Neuer Name :", text, 80));
  EXPECT_EQ(text, "neu.txt");
  // The text still holds "neu.txt" here; only the return value after Esc is checked, not what the
  // text becomes.
  con->pushKey(KEY_ESC);
  EXPECT_FALSE(dialogs.inputLine("Neuer Name :", text, 80));
}

TEST(RecordingDialogsTest, AnswersFromTheScriptAndLogsInOrder) {
  RecordingDialogs dialogs;
  dialogs.answers = {Answer::Yes, Answer::No};
  // Calls are counted from 1, so the first escapePending() is false and the second true.
  dialogs.escapeAtCall = {2};
  EXPECT_EQ(dialogs.ask("a ?", true), Answer::Yes);
  EXPECT_EQ(dialogs.ask("b ?", true), Answer::No);
  // The script holds two answers; the third question gets the fallback, which is Cancel as long as
  // noAnswer is not set.
  EXPECT_EQ(dialogs.ask("c ?", true), Answer::Cancel);
  EXPECT_FALSE(dialogs.escapePending());
  EXPECT_TRUE(dialogs.escapePending());
  {
    auto progress = dialogs.openProgress("t", 40, 2);
    EXPECT_EQ(dialogs.openProgressWindows, 1);
    progress->setLine(1, "x");
  }
  EXPECT_EQ(dialogs.openProgressWindows, 0);
  EXPECT_EQ(dialogs.entries("ask: ").size(), 3u);
  EXPECT_EQ(dialogs.log.back(), "progress closed");
}

TEST_F(ScreenDialogsTest, NoticeShowsItsTextAndLinesAndGivesTheScreenBack) {
  paintPattern();
  const std::vector<Cell> before = bufferCells();
  ScreenDialogs dialogs;
  {
    // The 30 blanks form a second line in the notice, which setLine(2, ...) then fills.
    std::unique_ptr<ProgressWindow> notice =
        dialogs.openNotice(" Lese Verzeichnisbaum\n" + std::string(30, ' '));
    notice->setLine(2, "12 Verzeichnisse");
    bool title = false, line = false;
    for (int row = 0; row < 25; ++row) {
      title = title || rowText(row).find("Lese Verzeichnisbaum") != std::string::npos;
      line = line || rowText(row).find("12 Verzeichnisse") != std::string::npos;
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(line);
  }
  EXPECT_EQ(bufferCells(), before);
}

TEST_F(ScreenDialogsTest, TitledQuestionMapsTheAnswerKeys) {
  ScreenDialogs dialogs;
  con->pushKey('j');
  EXPECT_EQ(dialogs.askTitled(" Verzeichnisfehler", " /x, Soll Baum neu eingelesen werden ? ", false),
            Answer::Yes);
  con->pushKey(KEY_ESC);
  EXPECT_EQ(dialogs.askTitled(" Verzeichnisfehler", " /x, Soll Baum neu eingelesen werden ? ", false),
            Answer::Cancel);
}

TEST(DialogsInUseTest, TheInnermostInUseAnswersAndTheOuterComesBack) {
  // Without any in use the silent set answers: nothing shown, Cancel.
  EXPECT_EQ(activeDialogs().ask("q ?", true), Answer::Cancel);
  EXPECT_FALSE(activeDialogs().escapePending());
  RecordingDialogs outer, inner;
  // Each set gets an answer of its own, so the reply shows who gave it: No is the inner set, Yes
  // the outer, Cancel the silent one.
  outer.noAnswer = Answer::Yes;
  inner.noAnswer = Answer::No;
  {
    // A set is in use for the lifetime of its DialogsInUse object, and the end of that object
    // brings back the set before it. Such objects must therefore end in the reverse order of their
    // creation, which nested blocks ensure.
    DialogsInUse useOuter(outer);
    {
      DialogsInUse useInner(inner);
      EXPECT_EQ(activeDialogs().ask("inner ?", false), Answer::No);
    }
    EXPECT_EQ(activeDialogs().ask("outer ?", false), Answer::Yes);
  }
  EXPECT_EQ(activeDialogs().ask("none ?", false), Answer::Cancel);
  EXPECT_EQ(inner.texts("ask: "), std::vector<std::string>{"inner ?"});
  EXPECT_EQ(outer.texts("ask: "), std::vector<std::string>{"outer ?"});
}

}  // namespace
}  // namespace kx
