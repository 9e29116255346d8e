// The tree file of a drive ("KX_<letter>.TRE" in the tree directory beside
// the setup file) and loading the tree from it or from a scan.
#pragma once

#include <string>

#include "disp/dispdirs.h"

namespace kx {

inline constexpr int LOAD_TREE_USE_FILE = 0;  // the tree file when valid, else scan
inline constexpr int LOAD_TREE_SCAN = 1;      // always scan
inline constexpr int LOAD_TREE_WRITE = 4;     // only write the tree file

// The directory that holds the tree files: the one set, else "KAVOREX.TRE"
// beside the setup file (gSetupPath), else none (no tree file is used).
void setTreeFileDirectory(const std::string& dir);
const std::string& treeFileDirectory();
// The tree file of a drive: the pattern "KX_#.TRE" with "#" replaced by the
// drive letter, in the tree directory.
std::string treeFilePath(char drive);

// Encodes the tree as records (nameSize, level, NUL-terminated name; little
// endian) from the root on.
std::string encodeTreeFile(const Tree& tree);
// Decodes records into tree (replacing what it held). Fails (false, tree
// unchanged) on an empty file, a name size above 257, a cut-off record, a
// first record that is not the drive root at level 0, a level that jumps
// more than one deeper, or a name holding "/" or NUL.
bool decodeTreeFile(const std::string& bytes, Tree& tree);

// Reads the tree file of tree.drive into tree; false when it is missing or
// invalid.
bool readTreeFile(Tree& tree);
// Writes the tree file through a temporary file and a rename. On failure
// "Datei %s kann nicht geöffnet werden\n" is shown; returns 0 or -errno.
int writeTreeFile(const Tree& tree, Dialogs& dialogs);

// Fills tree (mode 0 or 1) or writes its file (mode 4). layout is the
// caller's panel layout: layout 0 forces a scan on the diskette drives. A
// scan shows the notice " Lese Verzeichnisbaum" with its count.
int loadTree(int mode, Tree& tree, int layout, Dialogs& dialogs);

// Reads the directories below node again (recursive scan limited by
// scanState().depthLimit, which the caller sets and which is reset to 0
// afterwards), writes the tree file and returns the node in node's place.
TreeNode* rescanSubtree(Tree& tree, TreeNode* node, int layout, Dialogs& dialogs);

}  // namespace kx
