// The directory tree of one drive: a flat list of directory nodes in
// depth-first order (every node is followed by all its descendants before
// its next sibling), the list operations the tree window needs, and the
// scan that fills the list from the file system.
#pragma once

#include <cstdint>
#include <string>

#include "tui/dialogs.h"

namespace kx {

struct TreeNode {
  TreeNode* prev = nullptr;  // none for the root
  TreeNode* next = nullptr;
  TreeNode* parent = nullptr;  // the root is its own parent
  // A later node at the same level follows before any shallower one (set
  // by computePrefixes); the line-drawing prefix is made from it when the
  // node is drawn (prefixOf), so that a deep tree keeps no text per level.
  bool hasLaterSibling = false;
  uint16_t nameSize = 0;  // length of name + 1, as in the tree file
  uint16_t level = 0;     // 0 for the root
  std::string name;       // own name; the root holds the drive's root path
};

// Owns the root record and every node after it. The root always exists.
class Tree {
 public:
  Tree();
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  TreeNode* root() const { return root_; }
  TreeNode* last() const;

  // Appends a fresh node after `after` (which must belong to this tree).
  TreeNode* insertAfter(TreeNode* after, const std::string& name, uint16_t level);
  // Frees every descendant of node; node is then followed by the next node
  // at its own level or above.
  void removeDescendants(TreeNode* node);
  // Frees everything except the root record.
  void clear();

  // The drive the tree belongs to: its letter, its root directory and
  // whether paths on it compare without regard to case (FAT and HPFS
  // classes; exact on all others).
  char drive = 'C';
  std::string rootPath = "/";
  bool caseInsensitive = false;
  // Names are shown in upper case (file systems that do not keep case).
  bool upperCaseNames = false;

 private:
  TreeNode* root_;
};

void setNodeName(TreeNode& node, const std::string& name);

// Full path of a node: the root's name, then the names below it joined by
// "/" (no "/" at the end; the root's path is its own name).
std::string fullPathOf(const Tree& tree, const TreeNode* node);
// The node whose full path equals path (trailing "/" ignored), or null.
TreeNode* findNode(const Tree& tree, const std::string& path);
// The node of path or of the nearest of its ancestors that is in the tree
// (cutting at the last "/"), or null when not even the root matches.
TreeNode* findNearestAncestor(const Tree& tree, const std::string& path);

// Sets every node's parent from the levels.
void computeParents(Tree& tree);
// Marks for every node whether a later sibling follows (what its prefix is
// made of).
void computePrefixes(Tree& tree);
// The line-drawing characters before a node's name: two cells per level,
// "│ " or "  " for each ancestor level (a line while that ancestor has a
// later sibling), then "├─" or "└─"; the root gets "──" ("└─" alone).
std::string prefixOf(const Tree& tree, const TreeNode* node);
inline void computeParentsAndPrefixes(Tree& tree) {
  computeParents(tree);
  computePrefixes(tree);
}

// Shared scan state (also read and set by the tree window).
struct ScanState {
  uint16_t currentLevel = 0;
  uint16_t startLevel = 0;
  bool recursive = false;  // off when the program starts
  int depthLimit = 0;      // with recursive: levels below startLevel; 0 = all
  int count = 0;
  bool abort = false;
  TreeNode* lastNode = nullptr;
};
ScanState& scanState();

// Scans the directory `path` (a full path) below `under` in tree, appending
// after scanState().lastNode with levels counted from currentLevel. Never
// follows a symbolic link and stays on the file system of `device` (0: the
// one `path` is on). Before each entry an Esc asks whether to stop; the
// directory count goes to line 1 of counter when given. Returns 0, or
// -errno when path cannot be opened.
int scanDirectory(Tree& tree, const std::string& path, uint64_t device, Dialogs& dialogs,
                  ProgressWindow* counter = nullptr);

// Opens a directory by full path component by component (OPEN_NO_FOLLOW below
// rootPath), so that paths longer than PATH_MAX work. Returns fd or -errno.
int openDirectoryPath(const std::string& rootPath, const std::string& path);

}  // namespace kx
