// Tree files and loading the tree.
#include "disp/loadtree.h"

#include <memory>

#include <cerrno>
#include <cstring>

#include "config/w_setup.h"

#include "platform/fs.h"
#include "platform/paths.h"

namespace kx {

namespace {

constexpr size_t RECORD_HEADER = 4;
constexpr uint16_t MAX_NAME_SIZE = 257;
const char* const PROGRESS_TITLE = " Lese Verzeichnisbaum";

std::string& treeDirectory() {
  static std::string dir;
  return dir;
}

// The drive of the previous load: a diskette drive is scanned again when
// the tree was last loaded for another drive.
char& lastLoadedDrive() {
  static char drive = 0;
  return drive;
}

bool isDisketteDrive(char drive) {
  return drive == 'A' || drive == 'B' || drive == 'a' || drive == 'b';
}

void putU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

uint16_t getU16(const std::string& in, size_t pos) {
  return static_cast<uint16_t>(static_cast<uint8_t>(in[pos]) | (static_cast<uint8_t>(in[pos + 1]) << 8));
}

void resetRoot(Tree& tree) {
  tree.clear();
  setNodeName(*tree.root(), tree.rootPath);
  tree.root()->level = 0;
}

uint64_t deviceOf(const std::string& path) {
  FileStat st;
  if (fileSystem().statAt(AT_CWD, path, st, true) != 0) return 0;
  return st.device;
}

// One scan below node (already in the tree), inside the progress box,
// followed by writing the tree file.
void scanBelow(Tree& tree, TreeNode* node, Dialogs& dialogs) {
  ScanState& st = scanState();
  st.count = 0;
  st.abort = false;
  st.lastNode = node;
  {
    // The title, and a line below it for the count.
    std::unique_ptr<ProgressWindow> notice =
        dialogs.openNotice(std::string(PROGRESS_TITLE) + "\n" + std::string(30, ' '));
    scanDirectory(tree, fullPathOf(tree, node), deviceOf(tree.rootPath), dialogs, notice.get());
    writeTreeFile(tree, dialogs);
  }
  st.lastNode = nullptr;
}

}  // namespace

void setTreeFileDirectory(const std::string& dir) {
  treeDirectory() = dir;
}

const std::string& treeFileDirectory() {
  // Unless set, the directory beside the setup file.
  static std::string besideSetup;
  if (!treeDirectory().empty() || gSetupPath.empty()) return treeDirectory();
  size_t slash = gSetupPath.rfind('/');
  std::string setupDir = slash == std::string::npos ? std::string(".") : gSetupPath.substr(0, slash);
  besideSetup = joinPath(setupDir.empty() ? std::string("/") : setupDir, "KAVOREX.TRE");
  return besideSetup;
}

std::string treeFilePath(char drive) {
  const std::string& dir = treeFileDirectory();
  if (dir.empty()) return std::string();  // no setup yet: no tree file
  std::string name = "KX_#.TRE";
  name[3] = drive;
  return joinPath(dir, name);
}

std::string encodeTreeFile(const Tree& tree) {
  std::string out;
  for (const TreeNode* n = tree.root(); n; n = n->next) {
    uint16_t size = static_cast<uint16_t>(n->name.size() + 1);
    putU16(out, size);
    putU16(out, n->level);
    out.append(n->name);
    out.push_back('\0');
  }
  return out;
}

bool decodeTreeFile(const std::string& bytes, Tree& tree) {
  if (bytes.empty()) return false;
  Tree decoded;
  decoded.drive = tree.drive;
  decoded.rootPath = tree.rootPath;
  decoded.caseInsensitive = tree.caseInsensitive;
  TreeNode* last = nullptr;
  size_t pos = 0;
  while (bytes.size() - pos >= RECORD_HEADER) {
    uint16_t nameSize = getU16(bytes, pos);
    uint16_t level = getU16(bytes, pos + 2);
    if (nameSize > MAX_NAME_SIZE) return false;
    if (bytes.size() - pos - RECORD_HEADER < nameSize) break;  // cut off
    if (nameSize < 2) return false;
    std::string name = bytes.substr(pos + RECORD_HEADER, nameSize - 1);
    if (bytes[pos + RECORD_HEADER + nameSize - 1] != '\0') return false;
    if (name.find('\0') != std::string::npos) return false;
    if (!last) {
      // The root record names the drive's root; a file made for another
      // directory would put wrong paths into the tree.
      if (level != 0 || name != tree.rootPath) return false;
      last = decoded.root();
      setNodeName(*last, name);
    } else {
      // "." and ".." would name the parent or the node itself: a removal
      // below such a node would reach outside the tree.
      if (level == 0 || level > last->level + 1 || name.find('/') != std::string::npos || name == "." ||
          name == "..")
        return false;
      last = decoded.insertAfter(last, name, level);
    }
    pos += RECORD_HEADER + nameSize;
  }
  if (pos != bytes.size()) return false;
  // Move the decoded nodes into tree.
  tree.clear();
  setNodeName(*tree.root(), decoded.root()->name);
  tree.root()->level = 0;
  TreeNode* first = decoded.root()->next;
  decoded.root()->next = nullptr;
  tree.root()->next = first;
  if (first) first->prev = tree.root();
  computeParents(tree);
  return true;
}

bool readTreeFile(Tree& tree) {
  std::string bytes;
  std::string path = treeFilePath(tree.drive);
  if (path.empty() || readWholeFile(path, bytes) != 0) return false;
  return decodeTreeFile(bytes, tree);
}

int writeTreeFile(const Tree& tree, Dialogs& dialogs) {
  std::string path = treeFilePath(tree.drive);
  int rc = path.empty() ? -ENOENT : writeFileAtomically(path, encodeTreeFile(tree));
  if (rc != 0) dialogs.message(std::string("Datei ") + path + " kann nicht geöffnet werden\n");
  return rc;
}

int loadTree(int mode, Tree& tree, int layout, Dialogs& dialogs) {
  if (mode == LOAD_TREE_WRITE) return writeTreeFile(tree, dialogs);
  bool forced = mode == LOAD_TREE_SCAN ||
                (isDisketteDrive(tree.drive) && (tree.drive != lastLoadedDrive() || layout == 0));
  lastLoadedDrive() = tree.drive;
  resetRoot(tree);
  ScanState& st = scanState();
  st.currentLevel = 0;
  st.startLevel = 0;
  if (forced || !readTreeFile(tree)) {
    resetRoot(tree);
    scanBelow(tree, tree.root(), dialogs);
  }
  computeParentsAndPrefixes(tree);
  return 0;
}

TreeNode* rescanSubtree(Tree& tree, TreeNode* node, int layout, Dialogs& dialogs) {
  (void)layout;  // a rescan reads the disk anyway; the drive is remembered below
  tree.removeDescendants(node);
  lastLoadedDrive() = tree.drive;
  if (node == tree.root()) setNodeName(*node, tree.rootPath);
  ScanState& st = scanState();
  st.currentLevel = node->level;
  st.startLevel = node->level;
  st.recursive = true;
  scanBelow(tree, node, dialogs);
  st.depthLimit = 0;
  computeParentsAndPrefixes(tree);
  return node;
}

}  // namespace kx
