// The tree window: shows the directory tree of a drive, moves through it,
// searches it by typing, switches drives, makes and removes directories,
// expands and collapses branches, and hands the chosen directory back.
#pragma once

#include <string>

#include "disp/dispdirs.h"
#include "disp/showtree_cursor.h"
#include "platform/keycodes.h"

namespace kx {

struct Window;
struct Panel;

inline constexpr int TREE_MODE_NAVIGATE = 2;    // Enter makes the chosen directory current
inline constexpr int TREE_MODE_CHOOSE = 3;      // choose a directory for a path field
inline constexpr int TREE_MODE_PANEL_SHOW = 5;  // the tree panel, drawn only
inline constexpr int TREE_MODE_PANEL_WORK = 6;  // the tree panel; the list follows the cursor

// Translation of the keys of the first key emulation inside the tree:
// returns the key to act on, or 0 with endKey set when the key ends the
// window at once.
KeyCode translateTreeKeyForCommander(KeyCode key, KeyCode& endKey);

// Writes the tree as text, one "%s%s\n" line (prefix and name) per node.
int writeTreePicture(const Tree& tree, const std::string& path);

// The tree window. panelPath's drive is the drive shown; window is the
// panel's tree window for placement 1 (created on first use and kept),
// else made and closed here. outKey: the key that ended the window.
// Returns true with chosen = the chosen directory's full path.
bool showTree(const std::string& panelPath, int mode, int placement, Window*& window, KeyCode& outKey,
              Tree& tree, int layout, std::string& chosen);

// Where the panel's tree window (placement 1) stands, in screen columns and
// rows from 1; the command loop sets it for its layout. A width of 0 puts it
// beside the list of the tree layout.
struct TreeArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
void setPanelTreeArea(const TreeArea& area);

// Closes the tree panel's hint window kept between the calls of the
// working panel mode; for the command loop when it closes the windows of
// its layout.
void closeTreePanelHint();

// The tree a panel owns (made on first use; panel.tree points at its
// root) and its release when the panel goes.
Tree& panelTree(Panel& panel);
void releasePanelTree(Panel& panel);

// After directories were made or removed at changedDir while the tree
// panel is shown: reads the tree below the nearest directory of it that the
// tree holds again (one level; two at the root) and redraws the panel's
// tree window (mode 5) when it exists.
void updateTreeAfterChange(Panel& panel, const std::string& changedDir, Window*& window, int layout);

// The tree command `t` of a panel: the navigate mode with a fresh tree in a
// window of its own at placement; true when a directory was chosen (it is
// then current).
bool runTreeCommand(const std::string& panelPath, int placement, int layout, std::string& chosen);

// runTreeCommand in the panel layout in force, as the command loop's hook
// for `t` wants it: the chosen directory, or "" for none.
std::string chooseDirectoryByTree(const std::string& startPath, int placement);

}  // namespace kx
