// The tree inside kx2: `t` opens it, speed search and Enter change the
// panel's directory, and the drive's tree file lands beside the setup.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Drives the kx2 program by keys in a terminal and checks the result both on the screen and on
// disk. Each test starts with fresh home_ and work_ directories, which options() hands to the
// program, and waits for the panel's path before the first key. After a key the test waits for the
// text it brings up, so the next key reaches the window meant for it.
class TreeInKx2 : public ::testing::Test {
 protected:
  void SetUp() override {
    work_.writeFile("programme/inside.txt", "x");
    work_.makeDir("alpha");
  }
  test::TerminalOptions options() { return test::kx2Options(home_, work_); }
  TempDir home_;
  TempDir work_;
};

TEST_F(TreeInKx2, TreeCommandChangesThePanelsDirectory) {
  test::Terminal term(options());
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));
  term.send("t");
  ASSERT_TRUE(term.waitForText("F2=Anlegen F3=Lesen F4=Weiter"));
  ASSERT_TRUE(term.waitForText("─programme"));
  term.send("pro");
  ASSERT_TRUE(term.waitForText("Suche : pro"));
  term.sendKey(VTERM_KEY_ENTER);
  // The name is padded to eight columns before the extension: "inside" has six letters, so two
  // blanks follow.
  ASSERT_TRUE(term.waitForText("inside  .txt"));
  ASSERT_TRUE(term.waitForText(work_.path("programme") + "/*.*"));
  // Checked without waiting: the tree file has to be there while kx2 still runs, not only after it
  // ends.
  EXPECT_TRUE(home_.exists("KAVOREX.TRE/KX_D.TRE"));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
}

TEST_F(TreeInKx2, ShiftF5MakesAPathAfterTheQuestion) {
  test::Terminal term(options());
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));
  term.sendKey(test::functionKey(5), VTERM_MOD_SHIFT);
  ASSERT_TRUE(term.waitForText("Pfad anlegen :"));
  term.send("neu/tief\r");
  ASSERT_TRUE(term.waitForText("Pfad '" + work_.path("neu/tief") + "' anlegen ?"));
  EXPECT_FALSE(work_.exists("neu"));
  term.send("J");
  // The question already showed "neu", so that text alone would not prove that J was taken; the
  // directory on disk does.
  ASSERT_TRUE(term.waitUntil([&] { return work_.exists("neu/tief"); }, "the path made"));
  ASSERT_TRUE(term.waitForText("neu"));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
}

}  // namespace
}  // namespace kx
