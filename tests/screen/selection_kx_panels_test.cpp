// Moving, renaming, sizes and the operations on the selection on a real
// terminal: the two-list layout with directory one on the left and two on
// the right.
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "harness/terminal.h"
#include "test_support/temp_dir.h"
#include "tool_terminal.h"

namespace kx::test {
namespace {

// Each test starts kx_panels in an emulated terminal on fresh temporary directories, sends keys,
// and checks the outcome on the screen and, where files change, on the disk too. The program reads
// its keys on its own time, so a step waits for the text or state it depends on before the next
// key goes out. launch() returns once the lists have settled, and finish() has to come last
// because it ends the process.
class SelectionScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each of these files holds its own name, so a later read shows which file a copy, move or
    // rename really carried.
    for (const char* name : {"alpha", "beta", "gamma"}) tmp.writeFile(std::string("one/") + name, name);
    // The fourth file stays outside the three that selectFirstThree() marks, so tests can check
    // that an operation spared it.
    tmp.writeFile("one/zeta", "z");
    tmp.writeFile("two/delta", "x");
    // These five bytes are the total that the F2 test expects for the directory sub.
    tmp.writeFile("two/sub/inner", "12345");
  }

  std::unique_ptr<Terminal> launch(const std::string& left, const std::string& right,
                                   const std::string& drives) {
    TerminalOptions options = toolOptions("xterm-256color", 80, 25);
    options.env.push_back({"KAVOREX_DRIVES", drives});
    options.env.push_back({"KX_TREE_DIR", trees.root()});
    options.env.push_back({"KX_LAYOUT", "3"});
    auto term = std::make_unique<Terminal>(options);
    // EXPECT is used because the ASSERT macros return without a value and so can't stand in a
    // function that returns the terminal.
    EXPECT_TRUE(term->start({toolPath("kx_panels"), left, right}));
    // The left directory must therefore hold a file alpha, whatever paths a test passes.
    EXPECT_TRUE(term->waitForText("alpha"));
    EXPECT_TRUE(term->waitSettled());
    return term;
  }
  std::unique_ptr<Terminal> launch() { return launch(tmp.path("one"), tmp.path("two"), "C=" + tmp.root()); }

  // Ends the program: Esc, the quit question, the final key.
  void finish(Terminal& term) {
    term.send("\x1b");
    // The program may ask first or go straight to its end, so both are awaited and "J" is sent
    // only to a visible question.
    ASSERT_TRUE(
        term.waitUntil([&] { return term.contains(kQuit) || term.contains("Ende"); }, "the question"));
    if (term.contains(kQuit)) term.send("J");
    EXPECT_TRUE(term.waitForText("Ende")) << term.dump();
    term.send("q");
    ExitStatus status;
    EXPECT_TRUE(term.waitExit(status));
  }

  // The left panel's cursor starts on ".."; "!" selects and moves down.
  void selectFirstThree(Terminal& term) {
    term.sendKey(VTERM_KEY_DOWN);
    // With the cursor on alpha after the Down key, the three presses mark alpha, beta and gamma.
    for (int i = 0; i < 3; ++i) term.send("!");
    ASSERT_TRUE(term.waitSettled());
  }

  // The left list's column (the first 39 cells of a row).
  bool leftShows(Terminal& term, const std::string& name) {
    // The rows searched are 3 to 19, counted from 0. Row 22 is left out because the status line
    // there names the cursor's file and would match even if the list did not.
    for (int row = 3; row < 20; ++row)
      if (term.text(0, row, 39).find(name) != std::string::npos) return true;
    return false;
  }
  bool rightShows(Terminal& term, const std::string& name) {
    for (int row = 3; row < 20; ++row)
      if (term.text(40, row, 39).find(name) != std::string::npos) return true;
    return false;
  }

  static constexpr const char* kQuit = "Wollen Sie das Programm beenden ?";
  TempDir tmp;
  TempDir trees;
};

TEST_F(SelectionScreen, AltCCopiesTheSelectionIntoTheOtherPanel) {
  auto term = launch();
  selectFirstThree(*term);
  // Esc and the letter go out in one write so that they arrive as Alt+C. The literal is split
  // because c is a hex digit and would otherwise be read as part of the \x escape.
  term->send(
      "\x1b"
      "c");
  ASSERT_TRUE(term->waitForText("Zielpfad :")) << term->dump();
  // Enter takes the offered target path, which has to be the other panel's directory for the
  // checks below to hold.
  term->send("\r");
  ASSERT_TRUE(term->waitForText("Mit Einzelbestätigung ?")) << term->dump();
  term->send("N");
  ASSERT_TRUE(term->waitUntil([&] { return rightShows(*term, "gamma"); }, "the copies in the right panel"))
      << term->dump();
  EXPECT_TRUE(rightShows(*term, "alpha") && rightShows(*term, "beta"));
  EXPECT_EQ(tmp.readFile("two/beta"), "beta");
  EXPECT_TRUE(leftShows(*term, "alpha"));
  finish(*term);
}

TEST_F(SelectionScreen, AltMMovesAcrossFileSystems) {
  std::string mnt = tmp.path("mnt");
  std::filesystem::create_directory(mnt);
  // A tmpfs is a file system of its own, so a plain rename() from one/ into it fails and the data
  // has to be copied and the source removed. Mounting needs privileges, hence the skip.
  if (::mount("kxtest", mnt.c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  // Declared before the terminal, this is destroyed after it, also when an ASSERT returns early.
  // The mount is then gone before the fixture removes its temporary directory.
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mnt};
  auto term = launch(tmp.path("one"), mnt, "C=" + tmp.root() + ";D=" + mnt);
  selectFirstThree(*term);
  term->send(
      "\x1b"
      "m");
  ASSERT_TRUE(term->waitForText("Zielpfad :")) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitForText("Mit Einzelbestätigung ?")) << term->dump();
  term->send("N");
  // Both halves are needed: a copy alone would show gamma on the right but leave it on the left.
  ASSERT_TRUE(term->waitUntil([&] { return rightShows(*term, "gamma") && !leftShows(*term, "gamma"); },
                              "the files moved to the other drive"))
      << term->dump();
  EXPECT_TRUE(leftShows(*term, "zeta"));
  EXPECT_FALSE(tmp.exists("one/alpha"));
  EXPECT_EQ(tmp.readFile("mnt/alpha"), "alpha");
  finish(*term);
}

TEST_F(SelectionScreen, RenameToAnUmlautName) {
  auto term = launch();
  term->sendKey(VTERM_KEY_DOWN);
  term->send("r");
  ASSERT_TRUE(term->waitForText("Neuer Name")) << term->dump();
  // The field starts with the old name, the cursor in front of it.
  term->sendKey(VTERM_KEY_END);
  // Five backspaces from the end of the field remove the five letters of "alpha".
  for (int i = 0; i < 5; ++i) term->sendKey(VTERM_KEY_BACKSPACE);
  term->send("Größe.txt\r");
  // The list shows name and extension in columns of their own.
  ASSERT_TRUE(term->waitUntil([&] { return leftShows(*term, "Größe") && !leftShows(*term, "alpha"); },
                              "the new name"))
      << term->dump();
  // The old content under the new name shows that the file was renamed, not created anew.
  EXPECT_EQ(tmp.readFile("one/Größe.txt"), "alpha");
  EXPECT_FALSE(tmp.exists("one/alpha"));
  finish(*term);
}

TEST_F(SelectionScreen, F2ShowsTheSizeOfADirectory) {
  auto term = launch();
  term->send("\t");
  ASSERT_TRUE(term->waitSettled());
  // Right panel: "..", then the directory sub before the files.
  term->sendKey(VTERM_KEY_DOWN);
  term->sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(2)));
  // Only inner lies below sub, so the count is 1 and the size 5; delta beside it must not be
  // added.
  ASSERT_TRUE(term->waitForText("1 Dateien gefunden, Gesamtgröße 5 Bytes")) << term->dump();
  term->send("\r");
  // The message has to be gone before finish(), or its Esc could go to the message instead of the
  // panels.
  ASSERT_TRUE(term->waitUntil([&] { return !term->contains("Dateien gefunden"); }, "the message closed"));
  finish(*term);
}

// " ^Dateien vergleichen" of the Sonder menu against the other panel: an
// identical file loses its mark, one without a counterpart gets "-".
TEST_F(SelectionScreen, CompareMarksTheSelection) {
  tmp.writeFile("two/alpha", "alpha");
  // Writing the file gives it a new time, so the time of one/alpha is copied over to make the two
  // match in time as well as in content.
  std::filesystem::last_write_time(tmp.path("two/alpha"),
                                   std::filesystem::last_write_time(tmp.path("one/alpha")));
  auto term = launch();
  term->sendKey(VTERM_KEY_DOWN);
  term->send("!!");
  ASSERT_TRUE(term->waitForText("SEL-AZ:          2")) << term->dump();
  term->send(
      "\x1b"
      "s");
  ASSERT_TRUE(term->waitForText("Dateien vergleichen")) << term->dump();
  term->send("d");
  ASSERT_TRUE(term->waitForText("Zielpfad :")) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitForText("Mit Einzelbestätigung ?")) << term->dump();
  term->send("N");
  // The count falls from 2 to 1 as alpha loses its mark, while beta, which is missing in two,
  // keeps its own.
  ASSERT_TRUE(term->waitForText("SEL-AZ:          1")) << term->dump();
  int col = -1, row = -1;
  ASSERT_TRUE(term->find("beta", col, row));
  // Reading just the first 39 cells keeps the right list's entry on the same row out of the check.
  EXPECT_NE(term->text(0, row, 39).find("-"), std::string::npos) << term->dump();
  ASSERT_TRUE(term->find("alpha", col, row));
  EXPECT_EQ(term->text(0, row, 39).find("-"), std::string::npos) << term->dump();
  finish(*term);
}

// " ^Befehl rekursiv": the form, then the command for every matching file
// below the directory, each line shown before its output.
TEST_F(SelectionScreen, CommandOnATree) {
  auto term = launch();
  term->send(
      "\x1b"
      "s");
  ASSERT_TRUE(term->waitForText("Befehl rekursiv")) << term->dump();
  term->send("b");
  ASSERT_TRUE(term->waitForText("Rekursive Befehle")) << term->dump();
  ASSERT_TRUE(term->waitForText("< RETURN > < TAB > < SHIFT TAB > < ESC >"));
  // Tab leaves the form's first field as it was preset and moves on to the command.
  term->sendKey(VTERM_KEY_TAB);
  term->send("cat\r");
  ASSERT_TRUE(term->waitForText("Beliebige Taste")) << term->dump();
  EXPECT_TRUE(term->contains("cat 'alpha'")) << term->dump();
  EXPECT_TRUE(term->contains("cat 'zeta'"));
  int col = -1, row = -1;
  ASSERT_TRUE(term->find("cat 'gamma'", col, row));
  // The name already stands in the command line itself, so cat's output is looked for one row
  // below.
  EXPECT_NE(term->rowText(row + 1).find("gamma"), std::string::npos) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitUntil([&] { return !term->contains("cat 'alpha'"); }, "the window closed"));
  finish(*term);
}

// ALT_X runs the typed command once for each selected file, the file's
// name appended (here a command whose effect stays on the disk).
TEST_F(SelectionScreen, AltXRunsTheCommandForEachFile) {
  auto term = launch();
  term->sendKey(VTERM_KEY_DOWN);
  term->send("!!");
  ASSERT_TRUE(term->waitForText("SEL-AZ:          2")) << term->dump();
  term->send(
      "\x1b"
      "x");
  ASSERT_TRUE(term->waitForText("Befehl :")) << term->dump();
  // With the name appended this runs rm on alpha and then on beta; gamma is not selected and must
  // survive.
  term->send("rm\r");
  ASSERT_TRUE(term->waitForText("Mit Einzelbestätigung ?")) << term->dump();
  term->send("N");
  ASSERT_TRUE(term->waitForText("Beliebige Taste")) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitUntil([&] { return !leftShows(*term, "alpha") && !leftShows(*term, "beta"); },
                              "the list read again"))
      << term->dump();
  EXPECT_FALSE(tmp.exists("one/alpha") || tmp.exists("one/beta"));
  EXPECT_TRUE(tmp.exists("one/gamma"));
  finish(*term);
}

TEST_F(SelectionScreen, AltDDeletesTheSelection) {
  auto term = launch();
  selectFirstThree(*term);
  term->send(
      "\x1b"
      "d");
  ASSERT_TRUE(term->waitForText("Wollen Sie 'alle selektierten Dateien' löschen ?")) << term->dump();
  term->send("J");
  ASSERT_TRUE(term->waitForText("Mit Einzelbestätigung ?")) << term->dump();
  term->send("N");
  // The screen is awaited before the disk is checked, since the deletion runs in the other
  // process.
  ASSERT_TRUE(term->waitUntil([&] { return !leftShows(*term, "beta"); }, "the selection gone"))
      << term->dump();
  EXPECT_TRUE(leftShows(*term, "zeta"));
  EXPECT_FALSE(tmp.exists("one/alpha") || tmp.exists("one/beta") || tmp.exists("one/gamma"));
  finish(*term);
}

}  // namespace
}  // namespace kx::test
