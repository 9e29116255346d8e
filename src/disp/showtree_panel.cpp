// The tree's services around the window: the keys of the first emulation,
// the text picture, the trees the panels own, and the tree command.
#include <map>
#include <memory>

#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "disp/showtree.h"
#include "disp/showtree_dialogs.h"
#include "panels/w_sellst.h"
#include "platform/fs.h"
#include "platform/drives.h"

namespace kx {

// --- keys of the first emulation ---

namespace {

bool isAltLetter(KeyCode key) {
  return (key >= ALT_Q && key <= ALT_P) || (key >= ALT_A && key <= ALT_L) || (key >= ALT_Z && key <= ALT_M);
}

// The keys that the emulation's general key table turns into other
// commands while the panels are shown. In the tree they belong to the
// panels: the window ends and the command loop translates them. DEL and
// the cursor keys change only with a selection or with the panels hidden,
// so the tree keeps them.
bool generalTableChanges(KeyCode key) {
  if (key >= CTRL_F1 && key <= CTRL_F1 + 9) return true;
  switch (key) {
    case ALT_F7:
    case ALT_F10:
    case CTRL_PGUP:
    case CTRL_E:
    case CTRL_X:
    case CTRL_O:
    case CTRL_Q:
    case GREY_STAR:
    case GREY_MINUS:
    case GREY_PLUS:
      return true;
    default:
      return isAltLetter(key);
  }
}

}  // namespace

KeyCode translateTreeKeyForCommander(KeyCode key, KeyCode& endKey) {
  endKey = 0;
  switch (key) {
    case F7:
      return F2;
    case F8:
      return DEL;
    case F2:
      return 366;
    case ALT_F1:
    case ALT_F1 + 1:
      return ',';
    case ALT_F9:
      return '.';
    case CTRL_R:
      return F3;
    case F3:
    case F4:
    case F5:
    case F6:
    case F9:
    case F10:
    case CTRL_J:
      endKey = key;
      return 0;
    case KEY_ENTER:
    case INS:
    case KEY_ESC:
      return key;
    default:
      break;
  }
  if (generalTableChanges(key)) {
    endKey = key;
    return 0;
  }
  return key;
}

// --- text picture ---

int writeTreePicture(const Tree& tree, const std::string& path) {
  std::string text;
  for (const TreeNode* n = tree.root(); n; n = n->next) {
    text += n->prefix;
    text += n->name;
    text += '\n';
  }
  return writeFileAtomically(path, text);
}

// --- panel trees ---

namespace {

// The tree of a tree panel, kept by the panel itself.
struct TreeStore : PanelAttachment {
  Tree tree;
};

}  // namespace

Tree& panelTree(Panel& panel) {
  if (!panel.treeStore) panel.treeStore = std::make_unique<TreeStore>();
  Tree& tree = static_cast<TreeStore&>(*panel.treeStore).tree;
  panel.tree = tree.root();
  return tree;
}

void releasePanelTree(Panel& panel) {
  panel.treeStore.reset();
  panel.tree = nullptr;
}

void updateTreeAfterChange(Panel& panel, const std::string& changedDir, Window*& window, int layout) {
  Tree& tree = panelTree(panel);
  if (tree.drive != driveOfPath(changedDir) || !tree.root()) return;
  TreeNode* node = findNearestAncestor(tree, changedDir);
  if (!node) return;
  scanState().depthLimit = node == tree.root() ? 2 : 1;
  TreeWorkDialogs dialogs(activeDialogs());
  rescanSubtree(tree, node, layout, dialogs);
  if (!window) return;
  KeyCode outKey = 0;
  std::string chosen;
  showTree(panel.path, TREE_MODE_PANEL_SHOW, TREE_PLACE_PANEL, window, outKey, tree, layout, chosen);
}

bool runTreeCommand(const std::string& panelPath, int placement, int layout, std::string& chosen) {
  Tree tree;
  Window* window = nullptr;
  KeyCode outKey = 0;
  return showTree(panelPath, TREE_MODE_NAVIGATE, placement, window, outKey, tree, layout, chosen);
}

std::string chooseDirectoryByTree(const std::string& startPath, int placement) {
  std::string chosen;
  if (!runTreeCommand(startPath, placement, int(gSetup.panelLayout), chosen)) chosen.clear();
  return chosen;
}

}  // namespace kx
