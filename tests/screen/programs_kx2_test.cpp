// Running programs from kx2: a user menu chosen among the menu files, an
// entry's output captured into the
// window with the key prompt after it, a parameter asked for first, a
// command on the terminal's own screen in cooked mode with the panels back
// afterwards, and a terminal resized while a child runs.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

class ProgramsInKx2 : public ::testing::Test {
 protected:
  void SetUp() override {
    work_.writeFile("alpha.txt", "a");
    home_.writeFile("kx2.dat",
                    "P> Werkzeuge\n"
                    "E> Zeigen\n"
                    "D> WAIT=1\n"
                    "echo captured-output && echo second-line\n"
                    "E> Mit Parameter\n"
                    "D> PARAMETER=1\n"
                    "D> WAIT=1\n"
                    "echo given: %\n");
  }
  void start(test::Terminal& term) {
    ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
    ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));
    ASSERT_TRUE(term.waitForText("alpha"));
  }
  void quit(test::Terminal& term) { test::quitThroughTheQuestion(term); }
  TempDir home_;
  TempDir work_;
};

TEST_F(ProgramsInKx2, UserMenuEntryOutputIsCapturedAndWaitsForAKey) {
  test::Terminal term(test::kx2Options(home_, work_));
  start(term);
  term.sendKey(test::functionKey(7), VTERM_MOD_ALT);
  // First the menu files beside the setup file to choose from.
  ASSERT_TRUE(term.waitForText("kx2     .dat")) << term.dump();
  term.sendKey(VTERM_KEY_END);
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitForText("Werkzeuge")) << term.dump();
  ASSERT_TRUE(term.waitForText("Zeigen"));
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitForText("Beliebige Taste betätigen !")) << term.dump();
  EXPECT_TRUE(term.contains("captured-output")) << term.dump();
  EXPECT_TRUE(term.contains("second-line"));
  EXPECT_TRUE(term.altScreen());  // captured: drawn inside our own screen
  term.send(" ");
  // The menu stays open after its entry ran; Esc closes it.
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("captured-output"); }, "the screen given back"))
      << term.dump();
  ASSERT_TRUE(term.waitForText("Mit Parameter"));
  term.sendKey(VTERM_KEY_DOWN);
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitForText("Parameter eingeben :")) << term.dump();
  term.send("it's $(id)\r");
  ASSERT_TRUE(term.waitForText("given: it's $(id)")) << term.dump();
  term.send(" ");
  ASSERT_TRUE(term.waitSettled());
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("Werkzeuge"); }, "the menu closed")) << term.dump();
  quit(term);
}

TEST_F(ProgramsInKx2, ConsoleCommandGetsTheRealTerminalAndThePanelsComeBack) {
  test::Terminal term(test::kx2Options(home_, work_));
  start(term);
  const int mouseMode = term.mouseMode();
  term.send("o");
  ASSERT_TRUE(term.waitForText("Befehl :")) << term.dump();
  // A ";" would part the line into commands of their own: "&&" keeps it one.
  term.send("echo console-$((1+1))run && read line && echo got:$line\r");
  ASSERT_TRUE(term.waitForText("console-2run")) << term.dump();
  EXPECT_FALSE(term.altScreen());
  EXPECT_EQ(term.mouseMode(), 0);  // no mouse reports while the child has the terminal
  // While the child runs, the terminal grows: the panels come back at the new size.
  ASSERT_TRUE(term.resize(100, 30));
  term.send("typed by hand\r");  // cooked mode: the child reads a whole line
  ASSERT_TRUE(term.waitForText("got:typed by hand")) << term.dump();
  ASSERT_TRUE(term.waitForText("Beliebige Taste betätigen !")) << term.dump();
  term.send(" ");
  ASSERT_TRUE(term.waitUntil([&] { return term.altScreen() && term.contains("alpha"); }, "the panels back"))
      << term.dump();
  // The panels are laid out again for the size the terminal has now.
  ASSERT_TRUE(term.waitUntil([&] { return term.text(99, 2, 1) == "┐"; }, "the panels at 100 columns"))
      << term.dump();
  ASSERT_TRUE(term.waitSettled());
  EXPECT_EQ(term.mouseMode(), mouseMode);
  quit(term);
}

}  // namespace
}  // namespace kx
