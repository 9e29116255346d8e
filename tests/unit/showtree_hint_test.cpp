// The tree panel's hint window in the command loop: it is kept while the
// tree has the keys and goes with the panel windows.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "disp/showtree.h"
#include "platform/drives.h"
#include "platform/keycodes.h"
#include "shell/w_select.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

const char* const HINT_TEXT = "F2=Anlegen F3=Lesen F4=Weiter";

class TreeHintLoopTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    resetInput();
    resetLoopForTesting();
    gSetup = SetupData{};
    gSetup.userLevel = LEVEL_PROFESSIONAL;
    savedCwd_ = std::filesystem::current_path().string();
    tmp.makeDir("work/alpha");
    tmp.writeFile("work/file", "x");
    setTreeFileDirectory(treeFiles.root());
    setDriveTable({DriveMapping{'C', tmp.root(), "", ""}});
    scanState() = ScanState{};
    loopServices().menuBar = [](KeyCode key) { return key; };
    // One key each time the loop asks for its next command: the tree's
    // scan looks at the keyboard for Esc meanwhile.
    loopServices().beforeKey = [this](const Panel&, const FileNode*) {
      ++cycles;
      if (onCycle) onCycle(cycles);
      if (!script.empty()) {
        con->pushKey(script.front());
        script.pop_front();
      }
    };
  }
  void TearDown() override {
    std::filesystem::current_path(savedCwd_);
    closeTreePanelHint();
    setTreeFileDirectory("");
    resetLoopForTesting();
    resetInput();
    reloadDriveTable();
    TuiScreenTest::TearDown();
  }
  bool screenShows(const std::string& text) const {
    for (int r = 0; r < screenRows; ++r)
      if (rowText(r).find(text) != std::string::npos) return true;
    return false;
  }

  TempDir tmp;
  TempDir treeFiles;
  std::deque<KeyCode> script;
  std::function<void(int)> onCycle;
  int cycles = 0;
  std::string savedCwd_;
};

TEST_F(TreeHintLoopTest, TheHintGoesWhenTheLoopEndsFromTheTree) {
  // Esc in the tree goes to the loop, which ends: the hint that the tree
  // keeps for its next call must not stay behind on the screen.
  script = {KEY_TAB, KEY_ESC};
  EXPECT_EQ(runPanels(0, 0, LAYOUT_LIST_AND_TREE, tmp.path("work"), tmp.path("work")), 0);
  bool hintShown = false;
  for (size_t n = 0; n < con->shownAtInput.size(); ++n)
    for (int r = 0; r < screenRows; ++r)
      if (con->capturedRow(n, r).find(HINT_TEXT) != std::string::npos) hintShown = true;
  EXPECT_TRUE(hintShown) << "the tree had the keys";
  EXPECT_FALSE(screenShows(HINT_TEXT));
  EXPECT_EQ(currentWindow, nullptr) << "no window of the loop is left open";
}

TEST_F(TreeHintLoopTest, ShiftF3FromTheTreeLeavesTheNewLayoutClean) {
  // Down, then a pause: the tree ends for the list to follow and keeps its
  // hint; SHIFT_F3 in the next call closes it with the tree layout.
  script = {KEY_TAB, DOWN, SHIFT_F3, KEY_ESC};
  std::vector<std::string> bottomRows;
  int layoutAtFourth = -1;
  onCycle = [&](int cycle) {
    if (cycle != 4) return;
    layoutAtFourth = int(gSetup.panelLayout);
    for (int r = screenRows - 3; r < screenRows; ++r) bottomRows.push_back(rowText(r));
  };
  runPanels(0, 0, LAYOUT_LIST_AND_TREE, tmp.path("work"), tmp.path("work"));
  EXPECT_EQ(layoutAtFourth, LAYOUT_TWO_LISTS);
  ASSERT_EQ(bottomRows.size(), 3u);
  for (const std::string& row : bottomRows) EXPECT_EQ(row.find(HINT_TEXT), std::string::npos) << row;
  EXPECT_NE(bottomRows[1].find("F1=HILFE ESC=Beenden"), std::string::npos) << bottomRows[1];
  EXPECT_FALSE(screenShows(HINT_TEXT));
}

}  // namespace
}  // namespace kx
