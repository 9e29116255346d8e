// kxd, the DOS build, with the tree window and the built-in editor: both
// run single-threaded on the hosted PC, their keys come through the BIOS
// keyboard and their screens out of video memory.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Runs kxd in a test terminal and checks its work on the screen and on disk. A test writes any
// further files first, then calls start(), which returns with the panels drawn and quiet, sends
// keys, and ends with quit(), which expects exit code 0 and the alternate screen left. Since keys
// and drawing run apart from the test, it waits for a text or a quiet screen before relying on
// what a key did. A failed ASSERT in start() leaves only start(), so the test body still goes on.
class KxdTreeEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file inside makes the change visible: its name can be listed only once a panel shows
    // programme itself.
    work_.writeFile("programme/inside.txt", "x");
    work_.makeDir("alpha");
    work_.makeDir("zeta");
  }
  void start() {
    ASSERT_TRUE(term_.start({KX_BIN_DIR "/kxd"}));
    ASSERT_TRUE(term_.waitForText("DOS V")) << term_.dump();
    ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
    ASSERT_TRUE(term_.waitSettled());
  }
  void cursorTo(const std::string& name) { test::moveCursorTo(term_, work_.path(name)); }
  void quit() {
    test::ExitStatus status;
    test::quitThroughTheQuestion(term_, &status);
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
    EXPECT_FALSE(term_.altScreen());
  }

  TempDir home_;
  TempDir work_;
  // Declared last because its options are built from both directories; it is also destroyed first,
  // while they still exist.
  test::Terminal term_{test::kx2Options(home_, work_)};
};

TEST_F(KxdTreeEdit, TheTreeMovesAndEnterChangesThePanelsDirectory) {
  start();
  term_.send("t");
  ASSERT_TRUE(term_.waitForText("F2=Anlegen F3=Lesen F4=Weiter")) << term_.dump();
  ASSERT_TRUE(term_.waitForText("─programme")) << term_.dump();
  ASSERT_TRUE(term_.waitForText("─zeta")) << term_.dump();
  // The hint window names the cursor's path; arrows move it down the tree.
  for (int i = 0; i < 6 && !term_.contains(work_.path("programme")); ++i) {
    // At most six steps, each given time to redraw the hint before the loop looks again; if
    // programme is never reached, the wait below fails instead of the loop running on.
    term_.sendKey(VTERM_KEY_DOWN);
    term_.waitSettled(100);
  }
  ASSERT_TRUE(term_.waitForText(work_.path("programme"))) << term_.dump();
  term_.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term_.waitForText("inside  .txt")) << term_.dump();
  ASSERT_TRUE(term_.waitForText(work_.path("programme") + "/*.*")) << term_.dump();
  EXPECT_FALSE(term_.contains("F2=Anlegen F3=Lesen F4=Weiter"));
  EXPECT_TRUE(home_.exists("KAVOREX.TRE/KX_D.TRE"));

  // Esc closes the tree and leaves the directory as it was.
  term_.send("t");
  ASSERT_TRUE(term_.waitForText("F2=Anlegen F3=Lesen F4=Weiter")) << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  // Up comes before Esc so that an Esc acting on the tree's cursor, as Enter does, would show in
  // the panel title below.
  term_.sendKey(VTERM_KEY_UP);
  ASSERT_TRUE(term_.waitSettled());
  term_.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(
      term_.waitUntil([&] { return !term_.contains("F2=Anlegen F3=Lesen F4=Weiter"); }, "the tree closed"))
      << term_.dump();
  ASSERT_TRUE(term_.waitForText(work_.path("programme") + "/*.*")) << term_.dump();
  EXPECT_TRUE(term_.contains("inside  .txt"));
  quit();
}

TEST_F(KxdTreeEdit, FTypingF2SavesAndF3GoesBackToThePanels) {
  const std::string before = "erste Zeile\nzweite Zeile\n";
  work_.writeFile("notiz.txt", before);
  start();
  cursorTo("notiz.txt");
  term_.send("f");
  ASSERT_TRUE(term_.waitForText("DATEIANFANG")) << term_.dump();
  ASSERT_TRUE(term_.waitForText("Zeile 1 ")) << term_.dump();
  EXPECT_EQ(term_.text(0, 2, 11), "erste Zeile") << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  // Umlauts come through the BIOS keyboard as CP850 and are saved as UTF-8.
  term_.send("Neu Ä ");
  ASSERT_TRUE(term_.waitForText("Neu Ä erste Zeile")) << term_.dump();
  // Six characters typed at column 1 put the cursor on column 7; counting the two UTF-8 bytes of
  // the umlaut would give 8.
  ASSERT_TRUE(term_.waitForText("Spalte 7 ")) << term_.dump();
  term_.sendKey(VTERM_KEY_DOWN);
  term_.sendKey(VTERM_KEY_END);
  term_.send("!");
  ASSERT_TRUE(term_.waitForText("zweite Zeile!")) << term_.dump();
  term_.sendKey(test::functionKey(2));
  ASSERT_TRUE(term_.waitForText("Dateiname")) << term_.dump();
  term_.sendKey(VTERM_KEY_ENTER);
  // The save is awaited on disk, as the file is written some time after Enter is sent.
  ASSERT_TRUE(term_.waitUntil([&] { return work_.readFile("notiz.txt") != before; }, "the file saved"))
      << term_.dump();
  EXPECT_EQ(work_.readFile("notiz.txt"), "Neu Ä erste Zeile\nzweite Zeile!\n");
  EXPECT_EQ(work_.readFile("notiz.BAK"), before);
  ASSERT_TRUE(term_.waitSettled());
  term_.sendKey(test::functionKey(3));
  ASSERT_TRUE(term_.waitUntil([&] { return !term_.contains("DATEIANFANG"); }, "the editor closed"))
      << term_.dump();
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
  EXPECT_TRUE(term_.waitForText("notiz   .txt")) << term_.dump();
  quit();
}

}  // namespace
}  // namespace kx
