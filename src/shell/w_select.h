// The panel command loop: one panel (two in the two-list layout) on the
// screen, one key per cycle dispatched to its command, nested loops for
// further lists.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "panels/w_sellst.h"
#include "platform/keycodes.h"

namespace kx {

// Reads the panels' directories and runs the command loop on them.
// columnWidth 0 lets the layout choose; flags are passed on unchanged.
int runPanels(int columnWidth, int flags, int layout, const std::string& firstPath,
              const std::string& secondPath);

// Runs one loop on `panel` (whose list is `head`); also the nested loops of
// F4, of global lists and of archives.
int commandLoop(int columnWidth, const std::string& mask, FileList& head, Panel& panel);

// Shows a global list (the found files of findFiles) in a loop of its own
// with the long column width; the caller keeps and frees the list.
int runGlobalList(Panel& list);

// The deepest nesting of loops (ordinary and global-list loops together).
inline constexpr int MAX_LOOP_NESTING = 20;

struct LoopState {
  int ordinaryNesting = 0;
  int globalNesting = 0;
  std::string lastTargetPath;
  std::string searchText;  // the quick-search mask list
  // A rebuild of the screen (result 170) keeps each panel's directory and
  // cursor entry: the loop that ends leaves them here for the next run.
  bool keepPanels = false;
  std::array<std::string, 2> keptPath;
  std::array<std::string, 2> keptCursor;
  // Emulation 1: the panels use the upper half of the screen (Ctrl+Q).
  bool halfScreen = false;
  // The last view was hexadecimal (h, H; z and Z clear it): the autoview
  // and the preview show in hex then.
  bool viewHex = false;
  // The panel the setup dialogs talk to (its pending state and key): the
  // active panel of the innermost running loop, null between loops.
  Panel* setupPanel = nullptr;
  // The video mode chosen in the setup since the screen was last built, -1
  // for none.
  int chosenVideoMode = -1;
  int nesting() const { return ordinaryNesting + globalNesting; }
};
LoopState& loopState();

// The menus and the tree the loop takes from outside, which tests replace;
// its messages and questions go through the dialogs in force
// (tui/dialogs.h).
struct LoopServices {
  // The pop-up " ^Aktuelle Datei " / " ^Selektierte Dateien ": 'A' or 'S'.
  std::function<int()> askCurrentOrSelection;
  // The pull-down menu bar: the code of a chosen item, the key itself when
  // it opens no menu.
  std::function<KeyCode(KeyCode key)> menuBar;
  // The directory tree window choosing a directory (t); empty: no tree.
  std::function<std::string(const std::string& startPath, int placement)> chooseDirectory;
  // Called before each key is read, with the active panel and the cursor
  // entry (tests watch the loop through it).
  std::function<void(const Panel& panel, const FileNode* cursor)> beforeKey;
};
LoopServices& loopServices();
// Back to the built-in services and a fresh loop state (tests).
void resetLoopForTesting();

}  // namespace kx
