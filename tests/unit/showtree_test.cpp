// The tree window on an in-memory console: drawing, keys, making and
// removing directories, and the tree panel that the list follows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "disp/showtree.h"
#include "fileops/w_mdsub.h"
#include "fileops/w_rdsub.h"
#include "panels/w_sellst.h"
#include "platform/drives.h"
#include "platform/system.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

class TreeWindowTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    char buf[4096];
    oldCwd = ::getcwd(buf, sizeof buf) ? buf : "/";
    drive.makeDir("alpha");
    drive.makeDir("programme/sub/deeper");
    drive.writeFile("programme/own.txt", "stays");
    drive.makeDir("src");
    setDriveTable({{'C', "/", "ext4", ""}, {'D', drive.root(), "ext4", ""}});
    setTreeFileDirectory(treeDir.root());
    scanState() = ScanState{};
    ASSERT_EQ(changeDirectory(drive.root()), 0);
    setClock(&clock);
  }
  void TearDown() override {
    setClock(nullptr);
    keyEmulation = EMULATION_OWN;
    gSetup.commandWindow = 0;
    closeTreePanelHint();  // a panel-mode run may have kept it
    EXPECT_EQ(changeDirectory(oldCwd), 0);
    reloadDriveTable();
    TuiScreenTest::TearDown();
  }
  // Runs the window with the keys given; the keys are pushed first.
  bool run(int mode, int placement, std::initializer_list<KeyCode> keys) {
    con->pushKeys(keys);
    return showTree(drive.root(), mode, placement, window, outKey, tree, 1, chosen);
  }
  std::vector<std::string> treeNames() {
    std::vector<std::string> v;
    for (TreeNode* n = tree.root()->next; n; n = n->next) v.push_back(std::to_string(n->level) + n->name);
    return v;
  }
  bool captureShows(const std::string& text) {
    for (size_t n = 0; n < con->shownAtInput.size(); ++n)
      for (int r = 0; r < screenRows; ++r)
        if (con->capturedRow(n, r).find(text) != std::string::npos) return true;
    return false;
  }

  // The message boxes and questions of the screen, answered by the keys.
  ScreenDialogs dialogs;
  DialogsInUse dialogsInUse{dialogs};
  TempDir drive;
  TempDir treeDir;
  std::string oldCwd;
  FakeClock clock;
  Tree tree;
  Window* window = nullptr;
  KeyCode outKey = 0;
  std::string chosen;
};

TEST_F(TreeWindowTest, SpeedSearchAndEnterChangeTheDirectory) {
  EXPECT_TRUE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {'p', 'R', 'o', KEY_ENTER}));
  EXPECT_EQ(chosen, drive.path("programme"));
  EXPECT_EQ(currentDirectory(), drive.path("programme"));
  // A found directory goes to row 2, below the one before it.
  EXPECT_TRUE(captureShows("║  ├─programme ") || captureShows("║  └─programme "));
  EXPECT_TRUE(captureShows("Suche : pRo"));
  EXPECT_TRUE(captureShows("F2=Anlegen F3=Lesen F4=Weiter"));
  EXPECT_EQ(window, nullptr) << "a window of its own is closed";
}

TEST_F(TreeWindowTest, FirstPictureShowsTheRootAndOneLevel) {
  // (The first key waiting is seen by the scan's look for Esc and kept.)
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {HOME, KEY_ESC}));
  EXPECT_TRUE(captureShows("║──" + drive.root() + " "));
  EXPECT_TRUE(captureShows("║  ├─alpha ") || captureShows("║  └─alpha "));
  EXPECT_FALSE(captureShows("sub")) << "only one level after the first scan";
  EXPECT_TRUE(captureShows(drive.root() + "   ")) << "the cursor path in the hint window";
}

TEST_F(TreeWindowTest, DirectoryOutsideTheTreeAsksWhetherToReadItAgain) {
  // The current directory lies on another drive than the tree shown.
  ASSERT_EQ(changeDirectory("/"), 0);
  EXPECT_TRUE(run(TREE_MODE_CHOOSE, TREE_PLACE_FULL, {HOME, 'N', KEY_ESC}));
  EXPECT_TRUE(captureShows("/, Soll Baum neu eingelesen werden ?"));
  EXPECT_EQ(chosen, drive.root()) << "Esc in the choose mode gives the cursor's path: the root";
  EXPECT_EQ(currentDirectory(), "/");
}

TEST_F(TreeWindowTest, CallersMouseZonesComeBack) {
  MouseRegion callers[] = {screenRegion(0, 0, 5, 0, 'q'), REGION_TERMINATOR};
  setMouseRegions(callers);
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {HOME, KEY_ESC}));
  EXPECT_EQ(activeMouseRegions(), callers);
  setMouseRegions(nullptr);
}

TEST_F(TreeWindowTest, EscInNavigateModeChoosesNothing) {
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {DOWN, KEY_ESC}));
  EXPECT_EQ(currentDirectory(), drive.root());
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_RIGHT, {KEY_ESC}));
  EXPECT_EQ(outKey, KEY_ESC);
}

TEST_F(TreeWindowTest, ChooseModeGivesThePathAndKeepsTheDirectory) {
  EXPECT_TRUE(run(TREE_MODE_CHOOSE, TREE_PLACE_FULL, {'s', KEY_ENTER}));
  EXPECT_EQ(chosen, drive.path("src"));
  EXPECT_EQ(outKey, KEY_TAB);
  EXPECT_EQ(currentDirectory(), drive.root());
}

TEST_F(TreeWindowTest, F2MakesADirectoryRightBelowItsParent) {
  con->pushKeys({'p', F2});
  con->pushText("neu");
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {KEY_ENTER, KEY_ESC}));
  EXPECT_TRUE(drive.exists("programme/neu"));
  // Right after programme, at the next level.
  Tree fromFile;
  fromFile.drive = 'D';
  fromFile.rootPath = drive.root();
  ASSERT_TRUE(readTreeFile(fromFile));
  TreeNode* parent = findNode(fromFile, drive.path("programme"));
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(parent->next, nullptr);
  EXPECT_EQ(parent->next->name, "neu");
  EXPECT_EQ(parent->next->level, 2);
}

TEST_F(TreeWindowTest, F2RefusesAPathAndAnExistingName) {
  for (const char* name : {"alpha/inner", "src"}) {
    con->shownAtInput.clear();
    con->pushKeys({HOME, F2});
    con->pushText(name);
    EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {KEY_ENTER, KEY_ENTER, KEY_ESC})) << name;
    EXPECT_TRUE(captureShows("Verzeichnisfehler")) << name;
  }
  EXPECT_FALSE(drive.exists("alpha/inner"));
  Tree fromFile;
  fromFile.drive = 'D';
  fromFile.rootPath = drive.root();
  EXPECT_TRUE(readTreeFile(fromFile));
}

TEST_F(TreeWindowTest, DelRemovesTheSubdirectoriesAfterBothQuestions) {
  // Expand programme first so that its subdirectories are in the tree.
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {'p', '*', DEL, 'J', 'J', KEY_ENTER, KEY_ESC}));
  EXPECT_TRUE(captureShows("Wollen Sie alle Verzeichnisse unter ' " + drive.path("programme")));
  EXPECT_TRUE(captureShows("ACHTUNG, ALLE DATEIEN UND VERZEICHNISSE AB"));
  EXPECT_TRUE(captureShows("0 Dateien und 2 Verzeichnisse gelöscht !"));
  EXPECT_FALSE(drive.exists("programme/sub"));
  EXPECT_EQ(drive.readFile("programme/own.txt"), "stays");
}

TEST_F(TreeWindowTest, DelAnsweredNoKeepsEverything) {
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {'p', DEL, 'J', 'N', KEY_ESC}));
  EXPECT_TRUE(drive.exists("programme/sub/deeper"));
}

TEST_F(TreeWindowTest, PlusAndMinusExpandAndCollapse) {
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {'p', '+', KEY_ESC}));
  EXPECT_TRUE(captureShows("sub"));
  Tree fromFile;
  fromFile.drive = 'D';
  fromFile.rootPath = drive.root();
  ASSERT_TRUE(readTreeFile(fromFile));
  EXPECT_NE(findNode(fromFile, drive.path("programme/sub")), nullptr);
  EXPECT_EQ(findNode(fromFile, drive.path("programme/sub/deeper")), nullptr) << "+ reads one level";

  con->shownAtInput.clear();
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {'p', '-', KEY_ESC}));
  size_t last = con->shownAtInput.size() - 1;
  bool subShown = false;
  for (int r = 0; r < screenRows; ++r)
    if (con->capturedRow(last, r).find("sub") != std::string::npos) subShown = true;
  EXPECT_FALSE(subShown);
}

TEST_F(TreeWindowTest, PanelModeFollowsTheCursorAfterAPause) {
  // Mode 6: after a key, no further key within 320 ms makes the cursor
  // directory current and ends with F3 for the list.
  EXPECT_TRUE(run(TREE_MODE_PANEL_WORK, TREE_PLACE_PANEL, {'s'}));
  EXPECT_EQ(outKey, F3);
  EXPECT_EQ(chosen, drive.path("src"));
  EXPECT_EQ(currentDirectory(), drive.path("src"));
  ASSERT_NE(window, nullptr) << "the panel's tree window stays";
  EXPECT_EQ(window->col, 80 / 2 + 11 - 1);

  // Tab leaves the panel without changing directory.
  ASSERT_EQ(changeDirectory(drive.root()), 0);
  EXPECT_FALSE(run(TREE_MODE_PANEL_WORK, TREE_PLACE_PANEL, {KEY_TAB}));
  EXPECT_EQ(outKey, KEY_TAB);
  EXPECT_EQ(currentDirectory(), drive.root());
}

TEST_F(TreeWindowTest, DriveSwitchShowsThatDrivesTree) {
  // E: is not mapped; C: is "/".
  EXPECT_FALSE(
      run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {HOME, CTRL_A + ('E' - 'A'), KEY_ENTER, CTRL_A + 2, KEY_ESC}));
  EXPECT_TRUE(captureShows("Laufwerk nicht bereit"));
  EXPECT_TRUE(captureShows("║──/ "));
  EXPECT_TRUE(treeDir.exists("KX_C.TRE"));
  EXPECT_EQ(tree.drive, 'C');
}

TEST_F(TreeWindowTest, PanelModeHandsUnknownKeysToTheList) {
  EXPECT_FALSE(run(TREE_MODE_PANEL_WORK, TREE_PLACE_PANEL, {HOME, '.'}));
  EXPECT_EQ(outKey, '.');
  EXPECT_EQ(currentDirectory(), drive.root());
}

TEST_F(TreeWindowTest, PanelTreeIsShownAndUpdatedAfterAChange) {
  Panel panel;
  panel.path = drive.root();
  Tree& panelOwn = panelTree(panel);
  EXPECT_EQ(panel.tree, panelOwn.root());
  // Mode 5 draws and returns at once, keeping the panel's window.
  con->pushKey(HOME);  // seen by the scan's look for Esc, then left alone
  showTree(panel.path, TREE_MODE_PANEL_SHOW, TREE_PLACE_PANEL, window, outKey, panelOwn, 1, chosen);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(findNode(panelOwn, drive.path("programme/sub")), nullptr);
  drive.makeDir("programme/made");
  updateTreeAfterChange(panel, drive.path("programme"), window, 1);
  EXPECT_NE(findNode(panelOwn, drive.path("programme/made")), nullptr);
  EXPECT_NE(findNode(panelOwn, drive.path("programme/sub")), nullptr);
  bool shown = false;
  // Its children (made, sub, in the order the disk gives) follow it.
  for (int r = 0; r + 2 < screenRows; ++r) {
    if (rowText(r).find("─programme") == std::string::npos) continue;
    shown = rowText(r + 1).find("─made") != std::string::npos ||
            rowText(r + 2).find("─made") != std::string::npos;
  }
  EXPECT_TRUE(shown) << "the panel's tree is drawn again with the new directory";
  releasePanelTree(panel);
  EXPECT_EQ(panel.tree, nullptr);
}

TEST_F(TreeWindowTest, AltPWritesTheTreeAsText) {
  // The name offered is the drive's root and "_kx_.tre".
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {ALT_P, KEY_ENTER, KEY_ESC}));
  std::string text = drive.readFile("_kx_.tre");
  EXPECT_EQ(text.rfind("──" + drive.root() + "\n", 0), 0u) << text;
  EXPECT_NE(text.find("  ├─"), std::string::npos) << text;
  EXPECT_NE(text.find("  └─"), std::string::npos) << text;
}

TEST_F(TreeWindowTest, ReadAgainQuestionCarriesTheDirectoryErrorTitle) {
  ASSERT_EQ(changeDirectory("/"), 0);
  EXPECT_TRUE(run(TREE_MODE_CHOOSE, TREE_PLACE_FULL, {HOME, 'N', KEY_ESC}));
  // The title stands in the top frame line, the row above the question.
  bool titled = false;
  for (size_t n = 0; n < con->shownAtInput.size(); ++n)
    for (int r = 1; r < screenRows; ++r)
      if (con->capturedRow(n, r).find("/, Soll Baum neu eingelesen werden ?") != std::string::npos)
        titled = titled || con->capturedRow(n, r - 1).find("Verzeichnisfehler") != std::string::npos;
  EXPECT_TRUE(titled);
}

TEST_F(TreeWindowTest, WithoutTheCommandWindowNoHintIsShown) {
  // The panels then take the bottom rows; the tree window reaches them.
  gSetup.commandWindow = 1;
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {HOME, KEY_ESC}));
  EXPECT_FALSE(captureShows("F2=Anlegen"));
  EXPECT_FALSE(captureShows("Suche :"));
  ASSERT_FALSE(con->shownAtInput.empty());
  EXPECT_EQ(con->capturedRow(con->shownAtInput.size() - 1, screenRows - 1, 0, 1), "╚");

  gSetup.commandWindow = 0;
  con->shownAtInput.clear();
  EXPECT_FALSE(run(TREE_MODE_NAVIGATE, TREE_PLACE_FULL, {HOME, KEY_ESC}));
  EXPECT_TRUE(captureShows("F2=Anlegen"));
}

TEST_F(TreeWindowTest, FirstEmulationHandsThePanelKeysBack) {
  // Grey "+" would read the branch again in the tree; in the first
  // emulation it belongs to the panels (select) and ends the tree.
  keyEmulation = EMULATION_COMMANDER;
  for (KeyCode key : {GREY_PLUS, GREY_STAR, CTRL_PGUP, ALT_D, ALT_F10}) {
    ASSERT_EQ(changeDirectory(drive.root()), 0);
    EXPECT_FALSE(run(TREE_MODE_PANEL_WORK, TREE_PLACE_PANEL, {'p', key})) << key;
    EXPECT_EQ(outKey, key);
    EXPECT_EQ(currentDirectory(), drive.root()) << key;
    EXPECT_EQ(findNode(tree, drive.path("programme/sub")), nullptr) << "no branch was read: " << key;
  }
  // The tree's own keys go on working: F7 makes a directory there.
  ASSERT_EQ(changeDirectory(drive.root()), 0);
  con->pushKeys({'a', F7});
  con->pushText("neu");
  EXPECT_TRUE(run(TREE_MODE_PANEL_WORK, TREE_PLACE_PANEL, {KEY_ENTER}));
  EXPECT_TRUE(drive.exists("alpha/neu"));
  EXPECT_EQ(outKey, CTRL_R) << "after the pause the list follows with the emulation's F3";
}

TEST_F(TreeWindowTest, KeptPanelHintClosesWithThePanelWindows) {
  EXPECT_FALSE(run(TREE_MODE_PANEL_WORK, TREE_PLACE_PANEL, {HOME, '.'}));
  ASSERT_EQ(outKey, '.');
  bool hintAtBottom = false;
  for (int r = screenRows - 2; r < screenRows; ++r)
    hintAtBottom = hintAtBottom || shownText(r).find("F2=Anlegen") != std::string::npos;
  EXPECT_TRUE(hintAtBottom) << "kept for the next call";
  closeTreePanelHint();
  for (int r = 0; r < screenRows; ++r) EXPECT_EQ(shownText(r).find("F2=Anlegen"), std::string::npos) << r;
  // The next call opens a fresh hint.
  EXPECT_FALSE(run(TREE_MODE_PANEL_WORK, TREE_PLACE_PANEL, {KEY_TAB}));
  EXPECT_TRUE(captureShows("F2=Anlegen"));
}

}  // namespace
}  // namespace kx
