// The setup dialogs in the running panel loop: a change that needs the
// screen rebuilt ends the loop with 170 in every emulation, and the panels
// come back on the same directories and cursor entries; a sort change only
// sorts again.
#include "shell/w_select_setup.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/w_system.h"
#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "platform/drives.h"
#include "platform/keycodes.h"
#include "shell/w_select.h"
#include "shell/w_select_codes.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

struct Seen {
  std::string path;
  std::string cursor;
  int layout;
  std::vector<std::string> names;  // the list in its order
};

class SetupInLoopTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    resetInput();
    resetLoopForTesting();
    startMouse();
    gSetup = SetupData{};
    gSetup.userLevel = LEVEL_PROFESSIONAL;
    savedCwd_ = std::filesystem::current_path().string();
    setTreeFileDirectory(treeFiles.root());
    setDriveTable({DriveMapping{'C', "/", "", ""}});
    loopServices().askCurrentOrSelection = [] { return 'A'; };
    dialogs.noAnswer = Answer::Yes;  // Esc ends the program at any user level
    // The pull-down: the menu key runs one setup command with the keys
    // scripted for its dialog.
    loopServices().menuBar = [this](KeyCode key) {
      if (key != menuKey || setupKeys.empty()) return key;
      for (KeyCode k : setupKeys.front()) con->pushKey(k);
      setupKeys.pop_front();
      int command = setupCommands.front();
      setupCommands.pop_front();
      setupAction(host, command);
      return KeyCode(0);
    };
    loopServices().beforeKey = [this](const Panel& p, const FileNode* cursor) {
      std::vector<std::string> names;
      for (const FileNode* n = p.list.first; n; n = n->next)
        if (n->entry && n->entry->name) names.push_back(n->entry->name);
      seen.push_back(Seen{p.path, cursor && cursor->entry && cursor->entry->name ? cursor->entry->name : "",
                          p.layoutKind, names});
      if (!script.empty()) {
        con->pushKey(script.front());
        script.pop_front();
      }
    };
    for (const char* name : {"a1", "a2", "a3"}) tmp.writeFile(std::string("a/") + name, "x");
    for (const char* name : {"b1", "b2"}) tmp.writeFile(std::string("b/") + name, "x");
  }
  void TearDown() override {
    keyEmulation = EMULATION_OWN;
    std::filesystem::current_path(savedCwd_);
    setTreeFileDirectory("");
    resetLoopForTesting();
    resetInput();
    reloadDriveTable();
    gSetup = SetupData{};
    TuiScreenTest::TearDown();
  }
  // Runs the panels as the restart loop does until a run ends otherwise
  // than with 170; the results of the runs.
  std::vector<int> runUntilEnd() {
    std::vector<int> results;
    for (int pass = 0; pass < 5; ++pass) {
      int result = runPanels(0, 0, int(gSetup.panelLayout), tmp.path("a"), tmp.path("b"));
      results.push_back(result);
      if (result != cmd::PANELS_RESTART) break;
    }
    return results;
  }

  TempDir tmp;
  TempDir treeFiles;
  LoopSetupHost host;
  KeyCode menuKey = ALT_T;
  std::deque<std::vector<KeyCode>> setupKeys;
  std::deque<int> setupCommands;
  std::deque<KeyCode> script;
  std::vector<Seen> seen;
  RecordingDialogs dialogs;
  DialogsInUse dialogsInUse{dialogs};
  std::string savedCwd_;
};

TEST_F(SetupInLoopTest, ALayoutChangeRebuildsThePanelsOnTheSameDirectoriesAndEntries) {
  gSetup.panelLayout = LAYOUT_TWO_LISTS;
  // Cursor to a2 on the left, b2 on the right; then one list; then two again.
  script = {DOWN, DOWN, KEY_TAB, DOWN, DOWN, KEY_TAB, ALT_T, ALT_T, KEY_ESC};
  setupCommands = {SETUP_LAYOUT, SETUP_LAYOUT};
  setupKeys = {{'e'}, {'z'}};
  EXPECT_EQ(runUntilEnd(), (std::vector<int>{170, 170, 0}));
  EXPECT_EQ(gSetup.panelLayout, LAYOUT_TWO_LISTS);
  // The cycles after each rebuild: the same directory and entry, the new layout.
  ASSERT_GE(seen.size(), 9u);
  EXPECT_EQ(seen[6].path, tmp.path("a"));
  EXPECT_EQ(seen[6].cursor, "a2");
  EXPECT_EQ(seen[6].layout, LAYOUT_TWO_LISTS);
  EXPECT_EQ(seen[7].cursor, "a2");
  EXPECT_EQ(seen[7].layout, LAYOUT_ONE_LIST);
  EXPECT_EQ(seen[8].path, tmp.path("a"));
  EXPECT_EQ(seen[8].cursor, "a2");
  EXPECT_EQ(seen[8].layout, LAYOUT_TWO_LISTS);
}

// Emulation 1 keeps a pending letter for its quick search, but the rebuild
// a setup change asks for comes at once there too.
TEST_F(SetupInLoopTest, TheRebuildComesInTheCommanderLayoutToo) {
  gSetup.emulation = EMULATION_COMMANDER;
  keyEmulation = EMULATION_COMMANDER;
  gSetup.panelLayout = LAYOUT_TWO_LISTS;
  menuKey = ALT_A;  // F9 opens the bar at its first menu
  script = {DOWN, F9, KEY_ESC};
  setupCommands = {SETUP_LAYOUT};
  setupKeys = {{'e'}};
  std::vector<int> results = runUntilEnd();
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.front(), cmd::PANELS_RESTART);
  EXPECT_EQ(gSetup.panelLayout, LAYOUT_ONE_LIST);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[2].cursor, "a1");
  EXPECT_EQ(seen[2].layout, LAYOUT_ONE_LIST);
}

TEST_F(SetupInLoopTest, ASortChangeSortsAgainWithoutARebuild) {
  gSetup.panelLayout = LAYOUT_ONE_LIST;
  // Sizes apart from the names' order, whichever way the sizes run.
  tmp.writeFile("a/a2", "the biggest of them");
  tmp.writeFile("a/a3", "medium");
  script = {ALT_T, KEY_ESC};
  setupCommands = {SETUP_SORT};
  setupKeys = {{'g'}};  // by size
  EXPECT_EQ(runUntilEnd(), std::vector<int>{0});
  EXPECT_EQ(gSetup.sortOrder, SORT_SIZE);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].names, (std::vector<std::string>{"..", "a1", "a2", "a3"}));
  // Sorted again in place: a3 between the other two.
  ASSERT_EQ(seen[1].names.size(), 4u);
  EXPECT_EQ(seen[1].names[2], "a3");
  EXPECT_EQ(seen[1].path, tmp.path("a"));
}

// In the commander layout the request is taken once: the list is read
// again after the change, not on every key after it.
TEST_F(SetupInLoopTest, TheCommanderLayoutReadsAgainOnceAfterAChange) {
  gSetup.emulation = EMULATION_COMMANDER;
  keyEmulation = EMULATION_COMMANDER;
  gSetup.panelLayout = LAYOUT_ONE_LIST;
  menuKey = ALT_A;
  script = {F9, DOWN, DOWN, KEY_ESC};
  setupCommands = {SETUP_USER_LEVEL};
  setupKeys = {{'f'}};
  auto watch = loopServices().beforeKey;
  loopServices().beforeKey = [&](const Panel& p, const FileNode* cursor) {
    watch(p, cursor);
    // After the reading the change asked for, a file comes that only a
    // further reading would show.
    if (seen.size() == 2) tmp.writeFile("a/a9", "x");
  };
  runUntilEnd();
  EXPECT_EQ(gSetup.userLevel, LEVEL_ADVANCED);
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[1].names, (std::vector<std::string>{"..", "a1", "a2", "a3"}));
  EXPECT_EQ(seen[3].names, seen[1].names);
}

// Choosing the own layout in the commander layout gives the panels their
// rows back and reaches the input layer at once.
TEST_F(SetupInLoopTest, TheOwnEmulationEndsTheHalfScreen) {
  gSetup.emulation = EMULATION_COMMANDER;
  keyEmulation = EMULATION_COMMANDER;
  loopState().halfScreen = true;
  gSetup.panelLayout = LAYOUT_ONE_LIST;
  menuKey = ALT_A;
  script = {F9, KEY_ESC};
  setupCommands = {SETUP_EMULATION};
  setupKeys = {{'k'}};
  std::vector<int> results = runUntilEnd();
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.front(), cmd::PANELS_RESTART);
  EXPECT_EQ(keyEmulation, EMULATION_OWN);
  EXPECT_EQ(gSetup.emulation, EMULATION_OWN);
  EXPECT_FALSE(loopState().halfScreen);
}

// The text configuration files open in the built-in editor; without one
// and without a usable editor program nothing opens.
TEST_F(SetupInLoopTest, TextConfigurationFilesGoToTheBuiltInEditor) {
  gSetupPath = tmp.path("kx2.SET");
  std::vector<std::string> edited;
  auto savedEdit = internalPrograms().edit;
  internalPrograms().edit = [&](const std::string& path) { edited.push_back(path); };
  setupAction(host, SETUP_PREFERENCES);
  setupAction(host, SETUP_USER_MENU);
  setupAction(host, SETUP_ARCHIVERS);
  EXPECT_EQ(edited,
            (std::vector<std::string>{tmp.path("kx2.pre"), tmp.path("kx2.dat"), tmp.path("kx2.ASE")}));
  internalPrograms().edit = nullptr;
  setSetupText(gSetup.editor, "kx-no-such-editor");
  setupAction(host, SETUP_PREFERENCES);
  EXPECT_TRUE(dialogs.log.empty());
  internalPrograms().edit = savedEdit;
  gSetupPath.clear();
}

}  // namespace
}  // namespace kx
