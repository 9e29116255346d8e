// The tree window in a real terminal: opening, moving, speed search,
// Enter, making and removing directories, and the tree panel that the list
// follows.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Runs the kx_treeshow program on a small directory tree and checks what it draws, what it reports
// on ending and what changed on disk. options() makes drive the D drive and the working directory,
// and start() passes treeDir as the program's first argument. Without --panel the tree closes with
// a "gewählt:" line, which names the chosen path, or "-" after Esc.
class TreeScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    drive.makeDir("alpha");
    drive.makeDir("programme/sub");
    // A file directly in programme, beside sub: removing the directories below programme must
    // leave it alone.
    drive.writeFile("programme/own.txt", "stays");
    drive.makeDir("zeta");
  }
  test::TerminalOptions options() {
    test::TerminalOptions o;
    o.env = {{"KAVOREX_DRIVES", "D=" + drive.root()}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
    o.workingDir = drive.root();
    return o;
  }
  ::testing::AssertionResult start(test::Terminal& term, bool panel = false) {
    std::vector<std::string> argv = {KX_TOOLS_DIR "/kx_treeshow", treeDir.root()};
    if (panel) argv.push_back("--panel");
    return term.start(argv);
  }
  TempDir drive;
  TempDir treeDir;
};

TEST_F(TreeScreen, TreeOpensArrowsAndSearchMoveAndEnterChangesDirectory) {
  test::Terminal term(options());
  ASSERT_TRUE(start(term));
  ASSERT_TRUE(term.waitForText("──" + drive.root()));
  ASSERT_TRUE(term.waitForText("F2=Anlegen F3=Lesen F4=Weiter"));
  ASSERT_TRUE(term.waitForText("─alpha"));
  ASSERT_TRUE(term.waitForText("─zeta"));
  term.sendKey(VTERM_KEY_DOWN);
  // Moving the cursor brings up no new text to wait for, so the test waits for a quiet screen
  // before it types.
  ASSERT_TRUE(term.waitSettled());
  // Capitals find the lower-case "programme", so the search ignores case, while the search line
  // keeps the letters as typed.
  term.send("PRO");
  ASSERT_TRUE(term.waitForText("Suche : PRO"));
  // The hint window shows the cursor's path.
  ASSERT_TRUE(term.waitForText(drive.path("programme")));
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitForText("gewählt: " + drive.path("programme")));
  // The program started in the drive's root, so this path shows that Enter really changed the
  // directory.
  ASSERT_TRUE(term.waitForText("cwd: " + drive.path("programme")));
  term.send("x");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
}

TEST_F(TreeScreen, F2MakesADirectoryShownRightBelowItsParent) {
  test::Terminal term(options());
  ASSERT_TRUE(start(term));
  ASSERT_TRUE(term.waitForText("─zeta"));
  term.send("pro");
  ASSERT_TRUE(term.waitForText("Suche : pro"));
  term.sendKey(test::functionKey(2));
  ASSERT_TRUE(term.waitForText("Dirname :"));
  term.send("neu\r");
  ASSERT_TRUE(term.waitForText("─neu"));
  // The new directory stands on the row right below its parent.
  int parentRow = -1, newRow = -1;
  for (int r = 0; r < term.rows(); ++r) {
    if (term.rowText(r).find("─programme") != std::string::npos) parentRow = r;
    if (term.rowText(r).find("─neu") != std::string::npos) newRow = r;
  }
  // If neither name is found, both rows stay -1 and the check fails, since -1 is not 0.
  EXPECT_EQ(newRow, parentRow + 1) << term.screenText();
  EXPECT_TRUE(drive.exists("programme/neu"));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("gewählt: -"));
}

TEST_F(TreeScreen, DelRemovesTheSubdirectoriesAfterBothQuestions) {
  test::Terminal term(options());
  ASSERT_TRUE(start(term));
  ASSERT_TRUE(term.waitForText("─zeta"));
  term.send("pro");
  ASSERT_TRUE(term.waitForText("Suche : pro"));
  term.sendKey(VTERM_KEY_DEL);
  ASSERT_TRUE(term.waitForText("Wollen Sie alle Verzeichnisse unter"));
  term.send("J");
  ASSERT_TRUE(term.waitForText("ACHTUNG, ALLE DATEIEN UND VERZEICHNISSE AB"));
  EXPECT_TRUE(drive.exists("programme/sub")) << "nothing goes before the second answer";
  term.send("J");
  // Only programme/sub counts, hence one directory; own.txt lies in programme itself, hence no
  // files.
  ASSERT_TRUE(term.waitForText("0 Dateien und 1 Verzeichnisse gelöscht !"));
  EXPECT_FALSE(drive.exists("programme/sub"));
  EXPECT_EQ(drive.readFile("programme/own.txt"), "stays");
  // The blank dismisses the result message first, so that the Esc below reaches the tree.
  term.send(" ");
  ASSERT_TRUE(term.waitSettled());
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("gewählt: -"));
}

TEST_F(TreeScreen, TreePanelBesideTheListWhichFollowsTheCursor) {
  test::Terminal term(options());
  ASSERT_TRUE(start(term, true));
  ASSERT_TRUE(term.waitForText("Liste: " + drive.root()));
  ASSERT_TRUE(term.waitForText("─zeta"));
  // The tree stands in the right part of the screen, from column C/2 + 11.
  int zetaRow = -1;
  for (int r = 0; r < term.rows(); ++r)
    if (term.rowText(r).find("─zeta") != std::string::npos) zetaRow = r;
  ASSERT_GE(zetaRow, 0);
  // Column 80 / 2 + 11 = 51 counted from 1 is index 50 here. find() counts bytes, and a
  // line-drawing character takes three in UTF-8, so the index can exceed the column.
  EXPECT_GE(static_cast<int>(term.rowText(zetaRow).find("─zeta")), 80 / 2 + 10) << term.screenText();
  term.send("z");
  // After the 320 ms pause the list reads the directory under the cursor.
  ASSERT_TRUE(term.waitForText("Liste: " + drive.path("zeta")));
  // No directory starts with "za", so reaching alpha shows that this letter began a new search.
  term.send("a");
  ASSERT_TRUE(term.waitForText("Liste: " + drive.path("alpha")));
  term.sendKey(VTERM_KEY_TAB);
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
}

}  // namespace
}  // namespace kx
