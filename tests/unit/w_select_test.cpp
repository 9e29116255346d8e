// The command loop on real directories: moving, entering and leaving
// directories, drive memory, nested loops, two lists, clicks, the rebuilt
// screen after a resize, and the panel screen it draws.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "platform/drives.h"
#include "platform/keycodes.h"
#include "shell/w_select.h"
#include "shell/w_select_codes.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/w_help.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

// What the loop showed before each key it read.
struct Seen {
  std::string path;
  std::string cursor;
  int index;
  int row;
  int columnStart;
  int nesting;
  int layout;
  int x;
  uint32_t flags;
  int64_t selected;
  int64_t entries;
  std::string mask;
  bool shared;  // the list holds its nodes together with the other panel
};

class ShellLoopTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    resetInput();
    resetLoopForTesting();
    startMouse();
    gSetup = SetupData{};
    gSetup.userLevel = LEVEL_PROFESSIONAL;
    gSetup.sortOrder = SORT_NAME;
    savedCwd_ = std::filesystem::current_path().string();
    setTreeFileDirectory(treeFiles.root());
    setDriveTable({DriveMapping{'C', "/", "", ""}});
    loopServices().menuBar = [](KeyCode key) { return key; };
    loopServices().askCurrentOrSelection = [] { return 'A'; };
    dialogs.noAnswer = Answer::Yes;
    loopServices().beforeKey = [this](const Panel& p, const FileNode* cursor) {
      seen.push_back(Seen{p.path, cursor && cursor->entry && cursor->entry->name ? cursor->entry->name : "",
                          p.cursorIndex, p.cursorRow, p.columnStart, loopState().nesting(), p.layoutKind, p.x,
                          p.displayFlags, p.selectedCount, p.entryCount, p.mask, sharesNodes(p.list)});
      // Keys given one at a time, when the loop asks for its next command.
      if (!script.empty()) {
        con->pushKey(script.front());
        script.pop_front();
      }
    };
  }
  void TearDown() override {
    std::filesystem::current_path(savedCwd_);
    setTreeFileDirectory("");
    resetLoopForTesting();
    resetInput();
    reloadDriveTable();
    // Later tests expect the screen size they start with.
    startOn(80, 25);
    TuiScreenTest::TearDown();
  }

  int run(int layout, const std::string& first, const std::string& second = "") {
    return runPanels(0, 0, layout, first, second.empty() ? first : second);
  }

  void makeFiles(const std::string& dir, int count) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%03d", i);
      tmp.writeFile(dir + "/" + name, "x");
    }
  }

  TempDir tmp;
  TempDir treeFiles;
  std::deque<KeyCode> script;
  std::vector<Seen> seen;
  int quitQuestions() const {
    return int(dialogs.entries("ask:  Wollen Sie das Programm beenden ? ").size());
  }
  RecordingDialogs dialogs;
  DialogsInUse dialogsInUse{dialogs};
  std::string savedCwd_;
};

TEST_F(ShellLoopTest, OwnLayoutOn80x25DrawsListInfoStatusAndKeyBar) {
  makeFiles("a", 3);
  con->pushKeys({DOWN, KEY_ESC});
  EXPECT_EQ(run(LAYOUT_ONE_LIST, tmp.path("a")), 0);
  ASSERT_GE(con->shownAtInput.size(), 1u);
  // The list window: columns 1-65, rows 3-22 (frame corners at 0-based 0/64, 2/21).
  EXPECT_EQ(con->capturedRow(0, 2, 0, 1), "┌");
  EXPECT_EQ(con->capturedRow(0, 2, 64, 1), "┐");
  EXPECT_EQ(con->capturedRow(0, 21, 0, 1), "└");
  // The information column from column 66.
  EXPECT_EQ(con->capturedRow(0, 3, 66, 12), "  DATEIEN   ");
  EXPECT_EQ(con->capturedRow(0, 6, 66, 12), "GESAMTGRÖSSE");
  // Status line at row 23 with the cursor entry's path.
  EXPECT_EQ(con->capturedRow(0, 22, 0, int(tmp.path("a").size()) + 3), tmp.path("a") + "/..");
  // Key bar at rows 24-25.
  EXPECT_EQ(con->capturedRow(0, 23, 0, 21), " F1=HILFE ESC=Beenden");
  EXPECT_EQ(con->capturedRow(0, 24, 0, 12), "Att Cop Del ");
  // The entries in the first column.
  EXPECT_EQ(con->capturedRow(0, 3, 1, 4), "..  ");
  EXPECT_EQ(con->capturedRow(0, 4, 1, 4), "f000");  // names as the file system keeps them
  ASSERT_GE(con->shownAtInput.size(), 2u);
  EXPECT_EQ(con->capturedRow(1, 22, 0, int(tmp.path("a").size()) + 5), tmp.path("a") + "/f000");
}

TEST_F(ShellLoopTest, WithoutTheCommandWindowTheStatusLineIsTheLastRow) {
  gSetup.commandWindow = 1;
  makeFiles("a", 2);
  con->pushKeys({KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("a"));
  ASSERT_GE(con->shownAtInput.size(), 1u);
  EXPECT_EQ(con->capturedRow(0, 24, 0, int(tmp.path("a").size()) + 3), tmp.path("a") + "/..");
  EXPECT_EQ(con->capturedRow(0, 23, 0, 1), "└");
}

// The loop's click table lives in the loop: once the loop is gone the input
// layer must not point at it (help shown after a restart read it freed).
TEST_F(ShellLoopTest, TheLoopsClickTableGoesWithTheLoop) {
  makeFiles("a", 2);
  MouseRegion caller[] = {screenRegion(0, 0, 5, 0, 'x'), REGION_TERMINATOR};
  setMouseRegions(caller);
  con->pushKeys({KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("a"));
  EXPECT_EQ(activeMouseRegions(), caller);

  setMouseRegions(nullptr);
  con->pushKeys({KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("a"));
  EXPECT_EQ(activeMouseRegions(), nullptr);
}

TEST_F(ShellLoopTest, CursorMovesThroughColumnsAndPages) {
  makeFiles("many", 99);  // with ".." 100 entries; 18 rows per column, 4 columns
  con->pushKeys({PGDN, PGDN, PGDN, PGDN, DOWN, END, HOME, UP, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("many"));
  ASSERT_EQ(seen.size(), 9u);
  struct Expect {
    int index, row, column;
  };
  const Expect expected[] = {{0, 1, 1},   {18, 1, 16},  {36, 1, 31}, {54, 1, 46}, {72, 1, 46},
                             {73, 2, 46}, {99, 10, 46}, {0, 1, 1},   {0, 1, 1}};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].index, expected[i].index) << i;
    EXPECT_EQ(seen[i].row, expected[i].row) << i;
    EXPECT_EQ(seen[i].columnStart, expected[i].column) << i;
  }
  EXPECT_EQ(seen[1].cursor, "f017");
  EXPECT_EQ(seen[6].cursor, "f098");
}

TEST_F(ShellLoopTest, BackspaceLeavesAndPlacesTheCursorOnTheDirectoryLeft) {
  tmp.writeFile("tools/bin/tool", "x");
  tmp.writeFile("tools/aaa", "x");
  tmp.writeFile("tools/zzz", "x");
  con->pushKeys({KEY_BACKSPACE, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("tools/bin"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, tmp.path("tools/bin"));
  EXPECT_EQ(seen[1].path, tmp.path("tools"));
  EXPECT_EQ(seen[1].cursor, "bin");
}

TEST_F(ShellLoopTest, BackspaceAtTheRootStaysOnTheSameEntry) {
  con->pushKeys({DOWN, DOWN, KEY_BACKSPACE, KEY_ESC});
  run(LAYOUT_ONE_LIST, "/");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].path, "/");
  EXPECT_EQ(seen[3].cursor, seen[2].cursor);
  EXPECT_EQ(seen[3].index, seen[2].index);
}

TEST_F(ShellLoopTest, EnterOnDotDotInTwoLists) {
  tmp.writeFile("top/sub/inner", "x");
  tmp.writeFile("top/file", "x");
  con->pushKeys({KEY_ENTER, KEY_ESC});
  run(LAYOUT_TWO_LISTS, tmp.path("top/sub"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].path, tmp.path("top"));
  EXPECT_EQ(seen[1].cursor, "sub");
}

TEST_F(ShellLoopTest, EnterGoesIntoADirectoryAndDotDotComesBack) {
  tmp.writeFile("top/sub/inner", "x");
  tmp.writeFile("top/file", "x");
  // ".." file sub: DOWN twice reaches "sub" (directories first).
  con->pushKeys({DOWN, KEY_ENTER, KEY_ENTER, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("top"));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].cursor, "sub");
  EXPECT_EQ(seen[2].path, tmp.path("top/sub"));
  EXPECT_EQ(seen[2].cursor, "..");
  EXPECT_EQ(seen[3].path, tmp.path("top"));
  EXPECT_EQ(seen[3].cursor, "sub");
}

TEST_F(ShellLoopTest, DriveMemoryBringsTheCursorBackAfterADriveChange) {
  makeFiles("c", 5);
  makeFiles("d", 2);
  setDriveTable({DriveMapping{'C', tmp.path("c"), "", ""}, DriveMapping{'D', tmp.path("d"), "", ""}});
  con->pushKeys({DOWN, DOWN, DOWN, CTRL_A + 3, DOWN, CTRL_A + 2, CTRL_A + 3, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("c"));
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(seen[3].cursor, "f002");
  EXPECT_EQ(seen[4].path, tmp.path("d"));
  EXPECT_EQ(seen[5].cursor, "f000");
  EXPECT_EQ(seen[6].path, tmp.path("c"));
  EXPECT_EQ(seen[6].cursor, "f002");
  EXPECT_EQ(seen[7].path, tmp.path("d"));
  EXPECT_EQ(seen[7].cursor, "f000");
}

TEST_F(ShellLoopTest, ADriveThatIsNotReadyIsReported) {
  makeFiles("c", 1);
  setDriveTable({DriveMapping{'C', tmp.path("c"), "", ""}});
  con->pushKeys({CTRL_A + 6, KEY_ENTER, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("c"));
  bool shown = false;
  for (size_t i = 0; i < con->shownAtInput.size(); ++i)
    for (int row = 0; row < 25; ++row)
      if (con->capturedRow(i, row).find("Laufwerk nicht bereit") != std::string::npos) shown = true;
  EXPECT_TRUE(shown);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().path, tmp.path("c"));
}

TEST_F(ShellLoopTest, NestedLoopsStopAtDepth20AndEscReturnsWithoutAQuestion) {
  gSetup.userLevel = LEVEL_ADVANCED;
  makeFiles("n", 1);
  for (int i = 0; i < 25; ++i) con->pushKey(F4);
  for (int i = 0; i < 19; ++i) con->pushKey(KEY_ESC);
  con->pushKeys({KEY_ESC});  // the top level asks
  dialogs.noAnswer = Answer::Yes;
  EXPECT_EQ(run(LAYOUT_ONE_LIST, tmp.path("n")), 0);
  int deepest = 0;
  for (const Seen& s : seen) deepest = std::max(deepest, s.nesting);
  EXPECT_EQ(deepest, MAX_LOOP_NESTING);
  EXPECT_EQ(quitQuestions(), 1);
  EXPECT_EQ(loopState().nesting(), 0);
  EXPECT_EQ(con->pendingInput(), 0u);
}

TEST_F(ShellLoopTest, TopLevelEscAsksUnlessProfessional) {
  gSetup.userLevel = LEVEL_BEGINNER;
  makeFiles("q", 1);
  dialogs.noAnswer = Answer::No;
  con->pushKeys({KEY_ESC, '/'});
  EXPECT_EQ(run(LAYOUT_ONE_LIST, tmp.path("q")), cmd::PANELS_MENU_RESTART);
  EXPECT_EQ(quitQuestions(), 1);

  gSetup.userLevel = LEVEL_PROFESSIONAL;
  dialogs.log.clear();
  con->pushKeys({KEY_ESC});
  EXPECT_EQ(run(LAYOUT_ONE_LIST, tmp.path("q")), 0);
  EXPECT_EQ(quitQuestions(), 0);
}

TEST_F(ShellLoopTest, TwoListsAre40WideAndTabMovesBetweenThem) {
  makeFiles("left", 2);
  makeFiles("right", 4);
  con->pushKeys({DOWN, KEY_TAB, DOWN, DOWN, KEY_TAB, KEY_ESC});
  run(LAYOUT_TWO_LISTS, tmp.path("left"), tmp.path("right"));
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].x, 1);
  EXPECT_EQ(seen[2].path, tmp.path("right"));
  EXPECT_EQ(seen[2].x, 41);
  EXPECT_EQ(seen[4].cursor, "f001");
  EXPECT_EQ(seen[5].path, tmp.path("left"));
  EXPECT_EQ(seen[5].cursor, "f000");
  // Both frames: left panel columns 1-40, right 41-80.
  EXPECT_EQ(con->capturedRow(0, 2, 39, 2), "╗┌");
  EXPECT_EQ(con->capturedRow(2, 2, 39, 2), "┐╔");
}

// Both panels start on one directory and share its reading: what one
// selects the other does not see, and each keeps its cursor.
TEST_F(ShellLoopTest, TwoListsOnOneDirectorySelectEachOnItsOwn) {
  makeFiles("same", 4);
  con->pushKeys({KEY_TAB, DOWN, DOWN, KEY_TAB, '-', KEY_TAB, '!', KEY_TAB, DOWN, '!', KEY_ESC});
  run(LAYOUT_TWO_LISTS, tmp.path("same"));
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen[4].x, 1);
  EXPECT_EQ(seen[5].selected, 4);  // the left list: every file
  EXPECT_EQ(seen[6].x, 41);
  EXPECT_EQ(seen[6].cursor, "f001");  // the right list's cursor stayed
  EXPECT_EQ(seen[6].selected, 0);
  EXPECT_EQ(seen[7].selected, 1);  // f001 selected in the right list alone
  EXPECT_EQ(seen[7].cursor, "f002");
  EXPECT_EQ(seen[8].x, 1);
  EXPECT_EQ(seen[8].selected, 4);
  EXPECT_EQ(seen[10].selected, 3);  // f000 toggled off in the left list
  EXPECT_EQ(seen[10].cursor, "f001");
}

// A command that changes the directory both panels show reads it once for
// both; the first selection after that is again the one panel's own.
TEST_F(ShellLoopTest, BothListsReadAgainShareOneReading) {
  makeFiles("same", 2);
  dialogs.inputs = {"made"};  // the path typed at "Pfad anlegen :"
  con->pushKeys({SHIFT_F5, DOWN, '!', KEY_TAB, KEY_ESC});
  run(LAYOUT_TWO_LISTS, tmp.path("same"));
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_TRUE(seen[0].shared);
  EXPECT_TRUE(seen[1].shared);  // read again, both at once
  EXPECT_EQ(seen[1].entries, seen[0].entries + 1);
  EXPECT_FALSE(seen[3].shared);
  EXPECT_EQ(seen[3].selected, 1);
  EXPECT_EQ(seen[4].x, 41);
  EXPECT_EQ(seen[4].entries, seen[1].entries);  // "made" in the right list too
  EXPECT_EQ(seen[4].selected, 0);
}

// A menu that changes the sort order leaves the pending state and no key
// (or a cursor key) behind: the other panel keeps its own order.
TEST_F(ShellLoopTest, SortingOneOfTwoListsOnOneDirectoryLeavesTheOtherAlone) {
  tmp.writeFile("same/a", "xx");
  tmp.writeFile("same/b", "xxx");
  tmp.writeFile("same/c", "x");
  loopServices().menuBar = [](KeyCode key) {
    if (key != ALT_F1) return key;
    gSetup.sortOrder = SORT_SIZE;
    loopState().setupPanel->pendingState = int(Refresh::Sort);
    return KeyCode{0};
  };
  con->pushKeys({ALT_F1, DOWN, KEY_TAB, DOWN, KEY_ESC});
  run(LAYOUT_TWO_LISTS, tmp.path("same"));
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[2].cursor, "b");  // the left list by size, the largest first
  EXPECT_EQ(seen[2].x, 1);
  EXPECT_EQ(seen[4].x, 41);
  EXPECT_EQ(seen[4].cursor, "a");  // the right list still by name
}

TEST_F(ShellLoopTest, ClicksMoveTheCursorAndRightClicksSelect) {
  makeFiles("m", 5);
  // Entry 3 (f002) sits in list row 4: screen row 3 + 3, column 1.
  con->pushMouse(2, 6, MOUSE_BUTTON_LEFT);
  con->pushMouse(2, 6, 0);
  con->pushMouse(2, 4, MOUSE_BUTTON_RIGHT);
  con->pushMouse(2, 4, 0);
  con->pushMouse(30, 15, MOUSE_BUTTON_LEFT);  // below the last entry: nothing
  con->pushMouse(30, 15, 0);
  con->pushKeys({KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("m"));
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[1].cursor, "f002");
  EXPECT_EQ(seen[2].cursor, "f002");  // the right click leaves the cursor where it was
  EXPECT_EQ(seen.back().cursor, "f002");
}

TEST_F(ShellLoopTest, ResizeRebuildsWithTheSameDirectoriesAndCursors) {
  makeFiles("r", 30);
  makeFiles("s", 5);
  con->pushKeys({DOWN, DOWN, DOWN, KEY_TAB, DOWN});
  con->pushKey(KEY_SHIFT_CHANGE);  // what the input stream gives for a resize
  auto watch = loopServices().beforeKey;
  loopServices().beforeKey = [&](const Panel& p, const FileNode* cursor) {
    watch(p, cursor);
    if (seen.size() == 6) con->resizeTerminal(100, 40);
  };
  EXPECT_EQ(run(LAYOUT_TWO_LISTS, tmp.path("r"), tmp.path("s")), cmd::PANELS_RESTART);
  EXPECT_EQ(screenCols, 100);
  EXPECT_EQ(screenRows, 40);
  EXPECT_EQ(seen.size(), 6u);
  loopServices().beforeKey = watch;
  seen.clear();
  size_t capturesBefore = con->shownAtInput.size();
  con->pushKeys({KEY_TAB, KEY_ESC});
  EXPECT_EQ(run(LAYOUT_TWO_LISTS, tmp.path("a-dir-that-does-not-exist")), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, tmp.path("r"));
  EXPECT_EQ(seen[0].cursor, "f002");
  EXPECT_EQ(seen[1].path, tmp.path("s"));
  EXPECT_EQ(seen[1].cursor, "f000");
  EXPECT_EQ(seen[1].x, 51);
  // Everything is drawn at the new size: panels 50 wide, 35 rows high.
  size_t n = capturesBefore;
  EXPECT_EQ(con->capturedRow(n, 2, 49, 2), "╗┌");
  EXPECT_EQ(con->capturedRow(n, 36, 99, 1), "┘");
  EXPECT_EQ(con->capturedRow(n, 38, 0, 9), " F1=HILFE");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST_F(ShellLoopTest, AKeyThatArrivesWithAResizeIsKeptForTheRebuiltScreen) {
  makeFiles("r", 3);
  con->pushKeys({DOWN, END});
  auto watch = loopServices().beforeKey;
  loopServices().beforeKey = [&](const Panel& p, const FileNode* cursor) {
    watch(p, cursor);
    if (seen.size() == 1) con->resizeTerminal(100, 40);
  };
  EXPECT_EQ(run(LAYOUT_ONE_LIST, tmp.path("r")), cmd::PANELS_RESTART);
  loopServices().beforeKey = watch;
  EXPECT_EQ(pollKey(), DOWN);
  EXPECT_EQ(pollKey(), END);
  EXPECT_EQ(pollKey(), 0);
}

TEST_F(ShellLoopTest, GlobalListShowsFullPathsAndGoToStartsANestedLoop) {
  tmp.writeFile("tree/a.txt", "x");
  tmp.writeFile("tree/sub/b.txt", "x");
  tmp.writeFile("tree/sub/deeper/c.txt", "x");
  tmp.writeFile("tree/sub/other.dat", "x");
  Panel found;
  ASSERT_EQ(
      findFiles(tmp.path("tree"), "*.txt", nullptr, nullptr, found, listSettingsOf(gSetup, keyEmulation)), 3);
  // DOWN to the second hit, "g" with the preset directory of the cursor
  // entry, Esc back into the list, Esc out.
  con->pushKeys({DOWN, 'g', KEY_ENTER, KEY_ESC, KEY_ESC});
  EXPECT_EQ(runGlobalList(found), 0);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].nesting, 1);
  std::string dir = tmp.path("tree/sub");
  EXPECT_EQ(seen[2].path, dir);
  EXPECT_EQ(seen[2].nesting, 2);
  EXPECT_EQ(seen[2].cursor, "..");
  EXPECT_EQ(seen[3].nesting, 1);
  EXPECT_EQ(seen[3].cursor, seen[1].cursor);
  EXPECT_EQ(loopState().nesting(), 0);
  // The status line holds the full path of the cursor entry.
  bool fullPathShown = false;
  for (size_t i = 0; i < con->shownAtInput.size(); ++i)
    if (con->capturedRow(i, 22).rfind(tmp.path("tree/"), 0) == 0) fullPathShown = true;
  EXPECT_TRUE(fullPathShown);
  clearList(found.list, found);
  freeDirRecords(found.dirRecords);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST_F(ShellLoopTest, BlankStepsThroughTheDisplayFormats) {
  makeFiles("fmt", 3);
  con->pushKeys({' ', ' ', ' ', KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("fmt"));
  ASSERT_EQ(seen.size(), 4u);
  const uint32_t formats[] = {DISPLAY_SHORT, DISPLAY_LONG, DISPLAY_LONG_NO_DATE, DISPLAY_SHORT};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(seen[i].flags & DISPLAY_FORMAT_MASK, formats[i]) << i;
  // The long format shows sizes after the names.
  EXPECT_NE(con->capturedRow(1, 4).find("       1"), std::string::npos) << con->capturedRow(1, 4);
}

TEST_F(ShellLoopTest, SelectionKeys) {
  makeFiles("sel", 4);
  struct Case {
    std::vector<KeyCode> keys;
    int64_t selected;
    std::string cursor;
  };
  const Case cases[] = {
      {{'!'}, 0, "f000"},        // ".." is never selected
      {{DOWN, '!'}, 1, "f001"},  // toggles and moves down
      {{DOWN, KEY_ENTER, KEY_ENTER}, 2, "f002"},
      {{DOWN, '!', UP, '!', DOWN, '!'}, 1, "f003"},
      {{'-'}, 4, ".."},  // every file
      {{DOWN, '!', '-'}, 3, "f001"},
      {{'-', 'u'}, 0, ".."},
      {{END, '!', '!'}, 0, "f003"},  // the last entry toggles in place
  };
  for (const Case& c : cases) {
    seen.clear();
    for (KeyCode k : c.keys) con->pushKey(k);
    con->pushKey(KEY_ESC);
    run(LAYOUT_ONE_LIST, tmp.path("sel"));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().selected, c.selected) << testing::PrintToString(c.keys);
    EXPECT_EQ(seen.back().cursor, c.cursor) << testing::PrintToString(c.keys);
  }
}

TEST_F(ShellLoopTest, QuickSearchFromGoToAndItsRepetition) {
  for (const char* name : {"apple", "banana", "blueberry", "cherry"})
    tmp.writeFile(std::string("fruit/") + name, "x");
  con->pushKey('g');
  con->pushText("b");
  con->pushKeys({KEY_ENTER, ALT_G, ALT_G, 'g'});
  con->pushText("CH*");
  con->pushKeys({KEY_ENTER, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("fruit"));
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].cursor, "banana");     // one letter: names beginning with it
  EXPECT_EQ(seen[2].cursor, "blueberry");  // the search goes on after the cursor
  EXPECT_EQ(seen[3].cursor, "banana");     // and wraps to the first entry
  EXPECT_EQ(seen[4].cursor, "cherry");     // without regard to case
}

TEST_F(ShellLoopTest, MaskLimitsTheListAndGoesIntoTheTitle) {
  for (const char* name : {"a.c", "b.h", "c.c"}) tmp.writeFile(std::string("src/") + name, "x");
  con->pushKeys({'k', END});
  for (int i = 0; i < 3; ++i) con->pushKey(KEY_BACKSPACE);
  con->pushText("*.c");
  con->pushKeys({KEY_ENTER, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("src"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].mask, "*.c");
  EXPECT_EQ(seen[1].entries, seen[0].entries - 1);
  EXPECT_NE(con->capturedRow(con->shownAtInput.size() - 1, 2).find("/src/*.c"), std::string::npos);
}

TEST_F(ShellLoopTest, StoredDirectoriesAndTheDriveRoot) {
  makeFiles("home", 1);
  tmp.writeFile("elsewhere/deep/x", "x");
  setDriveTable({DriveMapping{'C', tmp.root(), "", ""}});
  setSetupText(gSetup.hotlist[2], tmp.path("elsewhere/deep"));
  con->pushKeys({CTRL_F1 + 2, CTRL_BACKSPACE, CTRL_F1 + 5, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("home"));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].path, tmp.path("elsewhere/deep"));
  EXPECT_EQ(seen[2].path, tmp.root());
  EXPECT_EQ(seen[3].path, tmp.root());  // an empty slot changes nothing
}

TEST_F(ShellLoopTest, ShiftF3StepsTheLayoutsAndKeepsTheDirectory) {
  makeFiles("lay", 2);
  setDriveTable({DriveMapping{'C', tmp.root(), "", ""}});
  // The tree of the tree layout is read meanwhile: the keys come one by one.
  script = {SHIFT_F3, SHIFT_F3, KEY_TAB, SHIFT_F3, KEY_ESC};
  run(LAYOUT_ONE_LIST, tmp.path("lay"));
  ASSERT_EQ(seen.size(), 5u);
  const int layouts[] = {0, 1, 3, 3, 0};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i].layout, layouts[i]) << i;
    EXPECT_EQ(seen[i].path, tmp.path("lay")) << i;
  }
  EXPECT_EQ(seen[3].x, 41);  // Tab reached the new second list
  EXPECT_EQ(gSetup.panelLayout, 0u);
}

TEST_F(ShellLoopTest, ComparingTheTwoListsSelectsTheDifferences) {
  tmp.writeFile("l/same", "x");
  tmp.writeFile("l/only", "x");
  tmp.writeFile("r/same", "x");
  std::filesystem::last_write_time(tmp.path("r/same"), std::filesystem::last_write_time(tmp.path("l/same")));
  con->pushKeys({cmd::COMPARE_PANELS, KEY_ESC});
  run(LAYOUT_TWO_LISTS, tmp.path("l"), tmp.path("r"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].selected, 0);
  EXPECT_EQ(seen[1].selected, 1);
}

TEST_F(ShellLoopTest, DeleteAndMakeDirectoryChangeTheDiskAndTheList) {
  makeFiles("work", 3);
  con->pushKeys({DOWN, DOWN, 'd', SHIFT_F5, KEY_ESC});
  dialogs.inputs = {"made/inner"};  // the path typed at "Pfad anlegen :"
  run(LAYOUT_ONE_LIST, tmp.path("work"));
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[2].cursor, "f001");
  EXPECT_EQ(seen[3].cursor, "f002");
  EXPECT_EQ(seen[3].entries, seen[2].entries - 1);
  EXPECT_FALSE(std::filesystem::exists(tmp.path("work/f001")));
  EXPECT_TRUE(std::filesystem::is_directory(tmp.path("work/made/inner")));
  EXPECT_EQ(seen[4].entries, seen[3].entries + 1);  // read again with "made"
}

TEST_F(ShellLoopTest, ACommandsDialogsHaveTheHelpTopicOfItsRow) {
  makeFiles("work", 2);
  gSetup.userLevel = LEVEL_BEGINNER;  // Esc asks before the program ends
  dialogs.answers = {Answer::No};     // keep the file
  // Rename, the path to make and the copy's target are cancelled.
  con->pushKeys({DOWN, 'd', 'r', SHIFT_F5, 'c', KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("work"));
  struct Case {
    const char* shown;
    int topic;
  } cases[] = {
      {"ask:  Wollen Sie 'f000' löschen ? ", 63},
      {"input:  Rename Datei : f000  Neuer Name  :", 68},
      {"input: Pfad anlegen :", 78},
      {"input: Zielpfad :", 62},
      {"ask:  Wollen Sie das Programm beenden ? ", 60},
  };
  std::vector<std::string> asked;
  for (const std::string& e : dialogs.log)
    if (e.rfind("ask: ", 0) == 0 || e.rfind("input: ", 0) == 0) asked.push_back(e);
  ASSERT_EQ(asked.size(), std::size(cases));
  ASSERT_EQ(dialogs.helpTopics.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(asked[i], cases[i].shown);
    EXPECT_EQ(dialogs.helpTopics[i], cases[i].topic) << cases[i].shown;
  }
}

TEST_F(ShellLoopTest, CommanderAltLetterSearchesAndCtrlPgUpLeaves) {
  gSetup.emulation = EMULATION_COMMANDER;
  keyEmulation = EMULATION_COMMANDER;
  for (const char* name : {"apple", "melon", "mango"}) tmp.writeFile(std::string("c/fruit/") + name, "x");
  con->pushKeys({ALT_M, ALT_M, CTRL_PGUP, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("c/fruit"));
  keyEmulation = EMULATION_OWN;
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].cursor, "mango");
  EXPECT_EQ(seen[2].cursor, "melon");
  EXPECT_EQ(seen[3].path, tmp.path("c"));
  EXPECT_EQ(seen[3].cursor, "fruit");
  // The commander's list stands in the right half.
  EXPECT_EQ(seen[0].x, 41);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST_F(ShellLoopTest, AltYWritesTheListBesideTheDriveRoot) {
  makeFiles("list", 2);
  setDriveTable({DriveMapping{'C', tmp.root(), "", ""}});
  con->pushKeys({ALT_Y, KEY_ENTER, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("list"));
  ASSERT_TRUE(std::filesystem::exists(tmp.path("_KX_.LST")));
  std::string text = tmp.readFile("_KX_.LST");
  EXPECT_NE(text.find("f000"), std::string::npos);
  EXPECT_NE(text.find("f001"), std::string::npos);
}

TEST_F(ShellLoopTest, ZAndHShowTheCursorFileAndSetTheHexFlagOfTheAutoview) {
  tmp.writeFile("a/text", "x\n");
  con->pushKeys({DOWN, 'h', KEY_ESC, 'z', KEY_ESC, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("a"));
  // Inputs: DOWN, h, Esc inside the hex view, z, Esc inside the text view.
  ASSERT_GE(con->shownAtInput.size(), 5u);
  EXPECT_EQ(con->capturedRow(2, 1, 0, 12), "00000000 78 ");
  EXPECT_EQ(con->capturedRow(4, 1, 0, 2), "x ");
  EXPECT_NE(con->capturedRow(4, 24).find("Delta      0 Size      2"), std::string::npos);
  EXPECT_FALSE(loopState().viewHex);  // z clears what h set
}

TEST_F(ShellLoopTest, WithTheAutoviewOnLayoutStepsAndTabsToHiddenPanelsAreRefused) {
  makeFiles("a", 2);
  // Keys typed ahead: the preview reads nothing while they wait.
  con->pushKeys({'*', SHIFT_F3, KEY_TAB, '*', SHIFT_F3, KEY_ESC});
  run(LAYOUT_TWO_LISTS, tmp.path("a"));
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[2].layout, LAYOUT_TWO_LISTS);  // SHIFT_F3 did nothing
  EXPECT_EQ(seen[3].x, seen[0].x);              // Tab on ".." did not switch to the panel below
  EXPECT_EQ(seen[5].layout, LAYOUT_ONE_LIST);   // without the preview SHIFT_F3 steps again
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// Emulation 1 reads its keys through the command line: the panel keys of
// its table reach the panel; with text on the line the cursor keys edit it.
class CommanderKeysTest : public ShellLoopTest {
 protected:
  void SetUp() override {
    ShellLoopTest::SetUp();
    gSetup.emulation = EMULATION_COMMANDER;
    keyEmulation = EMULATION_COMMANDER;
    makeFiles("k", 5);  // ".." and f000 … f004
  }
  void TearDown() override {
    keyEmulation = EMULATION_OWN;
    ShellLoopTest::TearDown();
  }
};

TEST_F(CommanderKeysTest, CursorAndSelectionKeysReachThePanelWhileTheLineIsEmpty) {
  con->pushKeys({END, HOME, RIGHT, LEFT, DOWN, INS, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("k"));
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[1].cursor, "f004");  // END
  EXPECT_EQ(seen[2].cursor, "..");    // HOME
  EXPECT_EQ(seen[3].cursor, "f004");  // RIGHT: the next column, here the last entry
  EXPECT_EQ(seen[4].cursor, "..");    // LEFT
  EXPECT_EQ(seen[6].cursor, "f001");  // INS on f000 selects it and moves down
  EXPECT_EQ(seen[6].selected, 1);
}

TEST_F(CommanderKeysTest, TextOnTheLineKeepsTheCursorKeysForIt) {
  con->pushKeys({'x', END, HOME, LEFT, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("k"));
  ASSERT_FALSE(seen.empty());
  for (const Seen& s : seen) EXPECT_EQ(s.cursor, "..");
}

TEST_F(CommanderKeysTest, DelDeletesF9OpensTheMenuCtrlF1TogglesTheLayout) {
  std::vector<KeyCode> menuKeys;
  loopServices().menuBar = [&](KeyCode key) {
    menuKeys.push_back(key);
    return key;
  };
  con->pushKeys({DOWN, DEL, F9, CTRL_F1, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("k"));
  EXPECT_FALSE(std::filesystem::exists(tmp.path("k/f000")));
  EXPECT_NE(std::find(menuKeys.begin(), menuKeys.end(), ALT_A), menuKeys.end());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().layout, LAYOUT_TWO_LISTS);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// What the tree did to the disk shows in the lists when it ends, also when
// it comes back to the directory it started in.
TEST_F(ShellLoopTest, TheListsAreReadAgainAfterTheTree) {
  tmp.makeDir("t/gone");
  tmp.makeDir("t/kept");
  loopServices().chooseDirectory = [&](const std::string& start, int) {
    std::filesystem::remove(tmp.path("t/gone"));
    return start;
  };
  con->pushKeys({'t', KEY_ESC});
  run(LAYOUT_TWO_LISTS, tmp.path("t"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].entries, 3);  // "..", gone, kept
  EXPECT_EQ(seen[1].entries, 2);
  EXPECT_EQ(seen[1].path, tmp.path("t"));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// The panel's directory removed from outside: F3 shows the nearest
// directory above it that still exists, and the process is there too.
TEST_F(ShellLoopTest, ARemovedDirectoryFallsBackToItsNearestExistingAncestor) {
  tmp.writeFile("keep/a/b/file", "x");
  loopServices().beforeKey = [this, first = true](const Panel& p, const FileNode*) mutable {
    seen.push_back(Seen{p.path, "", 0, 0, 0, 0, 0, 0, 0, 0, p.entryCount, ""});
    if (!first) return;
    first = false;
    std::filesystem::remove_all(tmp.path("keep/a"));
  };
  con->pushKeys({F3, KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("keep/a/b"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].path, tmp.path("keep"));
  EXPECT_EQ(seen[1].entries, 1);  // ".."
  EXPECT_EQ(std::filesystem::current_path().string(), tmp.path("keep"));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A directory that cannot be entered says why instead of doing nothing.
TEST_F(ShellLoopTest, ADirectoryThatCannotBeEnteredSaysWhy) {
  tmp.makeDir("e/vanished");
  tmp.makeDir("e/locked");
  bool asRoot = ::geteuid() == 0;  // root enters a directory of mode 000
  if (!asRoot) ::chmod(tmp.path("e/locked").c_str(), 0);
  loopServices().beforeKey = [this, n = 0](const Panel&, const FileNode*) mutable {
    if (n++ == 0) std::filesystem::remove(tmp.path("e/vanished"));
  };
  // Entries: "..", locked, vanished. Enter on vanished; then "Gehe zu :"
  // with a missing directory; then Enter on locked.
  std::vector<KeyCode> keys = {DOWN, DOWN, KEY_ENTER, 'g'};
  for (char c : tmp.path("e/none")) keys.push_back(KeyCode(static_cast<unsigned char>(c)));
  keys.insert(keys.end(), {KEY_ENTER, UP, KEY_ENTER, KEY_ESC});
  for (KeyCode k : keys) con->pushKey(k);
  run(LAYOUT_ONE_LIST, tmp.path("e"));
  if (!asRoot) ::chmod(tmp.path("e/locked").c_str(), 0755);
  std::vector<std::string> want = {"\nVerzeichnis " + tmp.path("e/vanished") + " nicht gefunden",
                                   "\nVerzeichnis " + tmp.path("e/none") + " nicht gefunden"};
  if (!asRoot) want.push_back("\nVerzeichnis " + tmp.path("e/locked") + " : Zugriff verweigert");
  EXPECT_EQ(dialogs.texts("message: "), want);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// " ^Ueber KAVOREX": the help page about the program, then its line; a key
// closes each, and the loop goes on.
TEST_F(ShellLoopTest, AboutShowsItsHelpPageAndTheProgramLine) {
  tmp.makeDir("about");
  con->pushKeys({cmd::PROGRAM_INFO, 'a', 'b', KEY_ESC});
  run(LAYOUT_ONE_LIST, tmp.path("about"));
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(con->pendingInput(), 0u);
  bool found = false;
  for (size_t n = 0; n < con->shownAtInput.size(); ++n)
    for (int row = 0; row < 25; ++row)
      found = found || con->capturedRow(n, row).find(aboutLine()) != std::string::npos;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// Copy and move share the target path dialog: an answer that gives no
// usable path lets the tree choose, on the other panel's side and starting
// at the other panel's directory, and the file goes where it was chosen.
TEST_F(ShellLoopTest, CopyAndMoveLetTheTreeChooseWhenTheTargetIsUnusable) {
  struct Case {
    KeyCode key;
    bool fromRight;
    bool sourceStays;
  };
  const Case cases[] = {{'c', false, true}, {'c', true, true}, {'m', false, false}, {'m', true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.key)) + (c.fromRight ? " from the right" : " from the left"));
    std::filesystem::remove_all(tmp.path("l"));
    std::filesystem::remove_all(tmp.path("r"));
    std::filesystem::remove_all(tmp.path("chosen"));
    makeFiles("l", 1);
    makeFiles("r", 1);
    tmp.makeDir("chosen");
    std::vector<std::pair<std::string, int>> asked;
    loopServices().chooseDirectory = [&](const std::string& start, int placement) {
      asked.emplace_back(start, placement);
      return tmp.path("chosen");
    };
    dialogs.log.clear();
    dialogs.inputs = {"", "f000"};  // "Zielpfad :" emptied; "Neuer Name :" for the copy
    std::vector<KeyCode> keys;
    if (c.fromRight) keys.push_back(KEY_TAB);
    keys.insert(keys.end(), {DOWN, c.key, KEY_ESC});
    for (KeyCode k : keys) con->pushKey(k);
    run(LAYOUT_TWO_LISTS, tmp.path("l"), tmp.path("r"));
    const std::string from = c.fromRight ? "r" : "l";
    const std::string other = c.fromRight ? "l" : "r";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, tmp.path(other));
    EXPECT_EQ(asked[0].second, c.fromRight ? 4 : 2);
    EXPECT_TRUE(tmp.exists("chosen/f000"));
    EXPECT_EQ(tmp.exists(from + "/f000"), c.sourceStays);
    EXPECT_TRUE(tmp.exists(other + "/f000"));
  }
}

}  // namespace
}  // namespace kx
