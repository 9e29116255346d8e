// The tree's keys in the first key emulation against the panels' own key
// table of that emulation: a key that the panels' table turns into another
// command ends the tree (and is translated by the command loop), unless
// the tree has a meaning of its own for it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "disp/showtree.h"
#include "platform/keycodes.h"
#include "shell/w_selalg_commander.h"

namespace kx {
namespace {

// Answers no pop-up and records nothing: only the key that comes back
// matters here.
class SilentHost : public CommanderHost {
 public:
  int askCurrentOrSelection() override { return 0; }
  int askRenameOrMove() override { return 0; }
  void historyPrevious() override {}
  void historyNext() override {}
  void setSortOrder(int) override {}
  void setPendingState(Refresh) override {}
  void setPendingKey(KeyCode) override {}
  void toggleSetupLayout() override {}
  void hidePanels() override {}
  void showPanels() override {}
  void toggleHalfScreen() override {}
};

TEST(TreeCommanderKeys, EveryKeyThePanelTableChangesEndsTheTree) {
  // The keys the tree translates itself, or keeps as they are.
  const std::set<KeyCode> treeOwn = {F2, F7, F8, ALT_F1, ALT_F1 + 1, ALT_F9,    CTRL_R, F3,     F4,
                                     F5, F6, F9, F10,    CTRL_J,     KEY_ENTER, INS,    KEY_ESC};
  SilentHost host;
  CommanderState panelsShown;  // no selection, no function-key set
  panelsShown.cursorName = "datei.txt";
  for (int code = 0; code <= 0xFFFF; ++code) {
    KeyCode key = KeyCode(code);
    if (treeOwn.count(key)) continue;
    std::string commandLine;
    KeyCode general = translateCommanderKey({key, false}, commandLine, panelsShown, host);
    KeyCode ends = -1;
    KeyCode tree = translateTreeKeyForCommander(key, ends);
    if (general != key) {
      EXPECT_EQ(ends, key) << "key " << code << " becomes " << general << " in the panels";
      EXPECT_EQ(tree, 0) << code;
    } else {
      EXPECT_EQ(ends, 0) << "key " << code << " is the panels' own as well";
      EXPECT_EQ(tree, key) << code;
    }
  }
}

}  // namespace
}  // namespace kx
