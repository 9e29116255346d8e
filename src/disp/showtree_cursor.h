// The cursor model of the tree window: the node under the cursor, the page
// shown, and the speed search; nothing here draws.
#pragma once

#include <string>

#include "disp/dispdirs.h"

namespace kx {

inline constexpr int TREE_PLACE_FULL = 0;   // a window of its own, whole width
inline constexpr int TREE_PLACE_PANEL = 1;  // the panel's tree window
inline constexpr int TREE_PLACE_RIGHT = 2;  // own window, right half (two-list layout)
inline constexpr int TREE_PLACE_LEFT = 4;   // own window, left half (two-list layout)

// Cursor, page and speed search over a tree (the part of the window that
// does not draw).
struct TreeView {
  Tree* tree = nullptr;
  TreeNode* current = nullptr;
  TreeNode* top = nullptr;  // node on the first row
  int cursorRow = 1;        // 1-based row of current
  int rows = 1;             // rows of the window's text area
  int placement = TREE_PLACE_FULL;
  std::string searchText;

  // current = node, on row `row` (fewer when the tree begins earlier).
  void place(TreeNode* node, int row);
  // current = node, keeping the page when node is on it.
  void moveTo(TreeNode* node);
  // The row a found node goes to: kept in the panel placements, else 2
  // (1 for the root).
  int rowForFound(const TreeNode* node) const;

  void down();
  void up();
  void toParent();
  void pageDown();
  void pageUp();
  void home();
  void end();
  void nextAtSameLevel();
  void previousAtSameLevel();

  // Appends letter to the search text and moves to the first node at or
  // after current (else from the root) whose name matches text + "*"
  // without regard to case. false (letter taken off again) when none does.
  bool typeLetter(char letter);
  // The next match after current, else the first from the root; false
  // when there is none.
  bool searchNext();
  void clearSearch() { searchText.clear(); }
  void dropLastLetter() {
    if (!searchText.empty()) searchText.pop_back();
  }
  // The node on row (1-based) of the page, or null.
  TreeNode* nodeOnRow(int row) const;
};

// True when name matches pattern ("*", "?", sets) with a-z and A-Z alike.
bool treeNameMatches(const std::string& pattern, const std::string& name);

}  // namespace kx
