/*
 * Moves a cursor over the tree's nodes, which prev and next link into one list, and keeps the
 * shown page around it. The moves keep current, top and cursorRow in step: cursorRow - 1 steps
 * along next from top lead to current. Single steps adjust them directly, while longer jumps and
 * search hits go through place or moveTo, which need a node that is not null.
 */
#include "disp/showtree_cursor.h"

#include "platform/unicode.h"
#include "tui/string.h"

namespace kx {

namespace {

constexpr size_t MAX_SEARCH_LETTERS = 40;

std::string folded(std::string s) {
  for (char& c : s) c = asciiLower(c);
  return s;
}

// The first node from `from` on (inclusive) whose name matches.
TreeNode* firstMatchFrom(TreeNode* from, const std::string& pattern) {
  for (TreeNode* n = from; n; n = n->next)
    if (treeNameMatches(pattern, n->name)) return n;
  return nullptr;
}

}  // namespace

bool treeNameMatches(const std::string& pattern, const std::string& name) {
  return matchWildcard(folded(pattern), folded(name), false) != 0;
}

// Walks back from node to find top, so the row shrinks when the list begins too soon: the third
// node, asked onto row 5 of 10, ends on row 3 with the first node as top.
void TreeView::place(TreeNode* node, int row) {
  current = node;
  if (row < 1) row = 1;
  if (row > rows) row = rows;
  TreeNode* t = node;
  int r = 1;
  while (r < row && t->prev) {
    t = t->prev;
    ++r;
  }
  top = t;
  cursorRow = r;
}

TreeNode* TreeView::nodeOnRow(int row) const {
  TreeNode* n = top;
  for (int r = 1; n && r < row; ++r) n = n->next;
  return n;
}

void TreeView::moveTo(TreeNode* node) {
  TreeNode* n = top;
  for (int r = 1; n && r <= rows; ++r, n = n->next) {
    if (n == node) {
      current = node;
      cursorRow = r;
      return;
    }
  }
  // Off the page: before it the node goes to row 1, after it to the last.
  for (TreeNode* p = top; p; p = p->prev) {
    if (p == node) {
      place(node, 1);
      return;
    }
  }
  // Neither on the page nor before it, so the node lies further down and goes to the last row.
  place(node, rows);
}

int TreeView::rowForFound(const TreeNode* node) const {
  if (placement == TREE_PLACE_PANEL || placement == TREE_PLACE_RIGHT) return cursorRow;
  return node == tree->root() ? 1 : 2;
}

void TreeView::down() {
  if (!current->next) return;
  current = current->next;
  if (cursorRow < rows)
    ++cursorRow;
  else
    top = top->next;
}

void TreeView::up() {
  if (!current->prev) return;
  current = current->prev;
  if (cursorRow > 1)
    --cursorRow;
  else
    top = current;
}

void TreeView::toParent() {
  if (current->parent && current->parent != current) moveTo(current->parent);
}

void TreeView::pageDown() {
  TreeNode* n = current;
  for (int i = 0; i < rows && n->next; ++i) n = n->next;
  place(n, cursorRow);
}

void TreeView::pageUp() {
  TreeNode* n = current;
  for (int i = 0; i < rows && n->prev; ++i) n = n->prev;
  place(n, cursorRow);
}

void TreeView::home() {
  place(tree->root(), 1);
}

void TreeView::end() {
  place(tree->last(), rows);
}

void TreeView::nextAtSameLevel() {
  if (current == tree->root()) return;
  for (TreeNode* n = current->next; n; n = n->next) {
    if (n->level == current->level) {
      moveTo(n);
      return;
    }
  }
}

void TreeView::previousAtSameLevel() {
  // Falls back to the root when no earlier node has this level, whereas nextAtSameLevel stays put.
  TreeNode* found = tree->root();
  for (TreeNode* n = current->prev; n; n = n->prev) {
    if (n->level == current->level) {
      found = n;
      break;
    }
  }
  place(found, 1);
}

bool TreeView::typeLetter(char letter) {
  std::string before = searchText;
  if (searchText.size() >= MAX_SEARCH_LETTERS) searchText.pop_back();
  searchText.push_back(letter);
  std::string pattern = searchText + "*";
  // Starts at current itself, so a longer text can stay on the node it already matches.
  TreeNode* match = firstMatchFrom(current, pattern);
  if (!match) match = firstMatchFrom(tree->root(), pattern);
  if (!match) {
    searchText = before;
    return false;
  }
  place(match, rowForFound(match));
  return true;
}

bool TreeView::searchNext() {
  std::string pattern = searchText + "*";
  // Skips current at first, but the pass from the root can return to it when nothing else matches.
  TreeNode* match = current->next ? firstMatchFrom(current->next, pattern) : nullptr;
  if (!match) match = firstMatchFrom(tree->root(), pattern);
  if (!match) return false;
  place(match, rowForFound(match));
  return true;
}

}  // namespace kx
