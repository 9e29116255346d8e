// Runs the tree window on the terminal for the screen tests.
//   kx_treeshow <tree-file-dir> [--panel]
// Without --panel: the navigate mode in a window of its own; afterwards row
// 0 shows "gewählt: <path>" (or "gewählt: -") and "cwd: <dir>" until a key.
// With --panel: the tree panel beside a stand-in for the file list (the
// left half shows "Liste: <current directory>"); the tree runs in mode 6 in
// a loop, the list is redrawn whenever the tree ends with F3, and Tab ends
// the program.
#include <clocale>
#include <cstring>
#include <string>

#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "disp/showtree.h"
#include "platform/drives.h"
#include "tool_console.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx::tools {
namespace {

void showListStandIn() {
  std::string line = "Liste: " + currentDirectory();
  putText(line, 1, 1, screenCols / 2 - 1, PUT_ABSOLUTE | PUT_PAD);
}

int runNavigate() {
  std::string chosen;
  bool ok = runTreeCommand(currentDirectory(), TREE_PLACE_FULL, LAYOUT_ONE_LIST, chosen);
  putText("gewählt: " + (ok ? chosen : std::string("-")), 1, 0, screenCols - 1, PUT_ABSOLUTE | PUT_PAD);
  putText("cwd: " + currentDirectory(), 1, 1, screenCols - 1, PUT_ABSOLUTE | PUT_PAD);
  readKey();
  return 0;
}

int runPanel() {
  Tree tree;
  Window* window = nullptr;
  KeyCode outKey = 0;
  std::string chosen;
  showListStandIn();
  for (;;) {
    showTree(currentDirectory(), TREE_MODE_PANEL_WORK, TREE_PLACE_PANEL, window, outKey, tree,
             LAYOUT_LIST_AND_TREE, chosen);
    if (outKey == F3) showListStandIn();
    if (outKey == KEY_TAB || outKey == KEY_ESC) break;
  }
  return 0;
}

}  // namespace
}  // namespace kx::tools

int main(int argc, char** argv) {
  using namespace kx;
  std::setlocale(LC_ALL, "");
  if (argc < 2) return 2;
  bool panel = argc > 2 && std::strcmp(argv[2], "--panel") == 0;
  auto con = tools::openTerminalConsole();
  if (!con) return 1;
  setConsole(con.get());
  initScreen(1);
  setTreeFileDirectory(argv[1]);
  ScreenDialogs dialogs;
  DialogsInUse dialogsInUse(dialogs);
  (void)changeDirectory(currentDirectory());  // the drive's directory is the one we are in
  int rc = panel ? tools::runPanel() : tools::runNavigate();
  endScreen();
  setConsole(nullptr);
  con->close();
  return rc;
}
