// The setup dialogs in kx2: the layout changed from the " Se^tup" pull-down
// and back with the panels rebuilt in place, a colour changed and seen on
// the screen, F5 defined in the function-key form and run, and the setup
// saved and found again at the next start.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

class SetupInKx2 : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"alpha", "beta", "gamma"}) work_.writeFile(name, "x");
  }
  void start(test::Terminal& term) {
    ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
    ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));
    ASSERT_TRUE(term.waitForText("alpha"));
    ASSERT_TRUE(term.waitSettled());
  }
  void quit(test::Terminal& term) { test::quitThroughTheQuestion(term); }
  // Alt+T opens " Se^tup"; the letter picks its item.
  void setupItem(test::Terminal& term, char letter) {
    term.sendChar('t', VTERM_MOD_ALT);
    ASSERT_TRUE(term.waitForText("Setup sichern")) << term.dump();
    term.send(std::string(1, letter));
  }
  // Esc leaves the pull-down; the panels are built again after it.
  void closeSetup(test::Terminal& term) {
    term.sendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.waitUntil([&] { return !term.contains("Setup sichern"); }, "the pull-down closed"))
        << term.dump();
    ASSERT_TRUE(term.waitSettled(300));
  }
  static bool twoLists(const test::Terminal& term) { return term.contains("GES-AZ:"); }
  static bool oneList(const test::Terminal& term) { return term.text(66, 3, 9) == "  DATEIEN"; }
  void chooseLayout(test::Terminal& term, char item) {
    setupItem(term, 'z');  // " An^zeigemode"
    ASSERT_TRUE(term.waitForText("Zwei Dateilisten")) << term.dump();
    term.send(std::string(1, item));
    ASSERT_TRUE(term.waitUntil([&] { return !term.contains("Zwei Dateilisten"); }, "the layout menu closed"))
        << term.dump();
    closeSetup(term);
  }
  TempDir home_;
  TempDir work_;
};

TEST_F(SetupInKx2, TheLayoutChangesToOneListAndBackOnTheSameDirectoryAndEntry) {
  test::Terminal term(test::kx2Options(home_, work_));
  start(term);
  ASSERT_TRUE(twoLists(term)) << term.dump();
  term.sendKey(VTERM_KEY_DOWN);
  term.sendKey(VTERM_KEY_DOWN);
  ASSERT_TRUE(term.waitForText(work_.root() + "/beta")) << term.dump();

  chooseLayout(term, 'e');  // "^Eine Dateiliste"
  ASSERT_TRUE(term.waitUntil([&] { return oneList(term); }, "one list")) << term.dump();
  EXPECT_FALSE(twoLists(term)) << term.dump();
  EXPECT_TRUE(term.contains(work_.root() + "/beta")) << term.dump();
  // The cursor bar (white on red) still stands on beta.
  int col = 0, row = 0;
  ASSERT_TRUE(term.find("beta", col, row)) << term.dump();
  EXPECT_EQ(term.cell(col, row).bg, 1) << term.dump();

  chooseLayout(term, 'z');  // "^Zwei Dateilisten"
  ASSERT_TRUE(term.waitUntil([&] { return twoLists(term); }, "two lists")) << term.dump();
  EXPECT_FALSE(oneList(term)) << term.dump();
  EXPECT_TRUE(term.contains(work_.root() + "/beta")) << term.dump();
  quit(term);
}

TEST_F(SetupInKx2, AChangedColourShowsOnTheRebuiltScreen) {
  test::Terminal term(test::kx2Options(home_, work_));
  start(term);
  int col = 0, row = 0;
  ASSERT_TRUE(term.find("gamma", col, row)) << term.dump();
  EXPECT_EQ(term.cell(col, row).bg, 4) << "the panel is white on blue";

  setupItem(term, 'f');  // " ^Farben"
  ASSERT_TRUE(term.waitForText("Hauptfenster Rahmen")) << term.dump();
  term.send("h");  // "^Hauptfenster": the panel's interior
  ASSERT_TRUE(term.waitForText("VG : Hellgrau")) << term.dump();
  ASSERT_TRUE(term.waitForText("HG : Blau")) << term.dump();
  term.sendKey(VTERM_KEY_RIGHT);
  ASSERT_TRUE(term.waitForText("HG : Grün")) << term.dump();
  // The box shows its text in the colours being chosen: white on green.
  int boxCol = 0, boxRow = 0;
  ASSERT_TRUE(term.find("HG : Grün", boxCol, boxRow));
  EXPECT_EQ(term.cell(boxCol, boxRow).bg, 2) << term.dump();
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("HG : Grün"); }, "the colour box closed"))
      << term.dump();
  // The colour menu stays for the next slot; Esc closes it, then the pull-down.
  ASSERT_TRUE(term.contains("Hauptfenster Rahmen")) << term.dump();
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("Hauptfenster Rahmen"); }, "the colour menu closed"))
      << term.dump();
  closeSetup(term);
  ASSERT_TRUE(term.waitUntil([&] { return term.find("gamma", col, row) && term.cell(col, row).bg == 2; },
                             "the panel on green"))
      << term.dump();
  EXPECT_EQ(term.cell(col, row).fg, 7) << term.dump();
  quit(term);
}

TEST_F(SetupInKx2, F5DefinedInTheFormRunsAfterInsert) {
  test::Terminal term(test::kx2Options(home_, work_));
  start(term);
  term.sendKey(VTERM_KEY_DOWN);  // alpha
  ASSERT_TRUE(term.waitForText(work_.root() + "/alpha")) << term.dump();

  setupItem(term, 'k');  // " Fun^ktionstasten"
  ASSERT_TRUE(term.waitForText("Funktionstasten definieren")) << term.dump();
  ASSERT_TRUE(term.waitForText("Nächste Funktionstastenleiste"));
  term.send("Notiz\t");
  // The cursor file's name is put at the end of the command.
  term.send("echo ran >f5.out\r");
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("Funktionstasten definieren"); }, "the form closed"))
      << term.dump();
  closeSetup(term);

  term.sendKey(VTERM_KEY_INS);
  ASSERT_TRUE(term.waitForText("Funktionstaste 1:")) << term.dump();
  ASSERT_TRUE(term.waitForText("Notiz")) << term.dump();
  term.sendKey(test::functionKey(5));
  ASSERT_TRUE(term.waitUntil([&] { return work_.readFile("f5.out") == "ran alpha\n"; }, "F5's command ran"))
      << term.dump() << "f5.out: " << work_.readFile("f5.out");
  ASSERT_TRUE(term.waitForText("alpha"));
  ASSERT_TRUE(term.waitSettled());
  quit(term);
}

TEST_F(SetupInKx2, ASavedSetupIsFoundAtTheNextStartAndAnUnsavedOneIsNot) {
  {
    test::Terminal term(test::kx2Options(home_, work_));
    start(term);
    chooseLayout(term, 'e');
    ASSERT_TRUE(term.waitUntil([&] { return oneList(term); }, "one list")) << term.dump();
    setupItem(term, 's');  // " ^Setup sichern "
    ASSERT_TRUE(term.waitSettled(300));
    EXPECT_FALSE(term.contains("Schreibfehler")) << term.dump();
    closeSetup(term);
    quit(term);
  }
  const std::string saved = home_.readFile("kx2.SET");
  ASSERT_EQ(saved.size(), 3066u);
  EXPECT_EQ(saved.substr(0x480, 2), std::string("\0\0", 2));  // layout 0: one list
  {
    test::Terminal term(test::kx2Options(home_, work_));
    start(term);
    ASSERT_TRUE(term.waitUntil([&] { return oneList(term); }, "one list at the start")) << term.dump();
    // Two lists again, this time not saved.
    chooseLayout(term, 'z');
    ASSERT_TRUE(term.waitUntil([&] { return twoLists(term); }, "two lists")) << term.dump();
    quit(term);
  }
  test::Terminal term(test::kx2Options(home_, work_));
  start(term);
  ASSERT_TRUE(term.waitUntil([&] { return oneList(term); }, "still one list")) << term.dump();
  quit(term);
}

}  // namespace
}  // namespace kx
