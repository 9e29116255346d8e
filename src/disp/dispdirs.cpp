// The tree list and the directory scan.
#include "disp/dispdirs.h"

#include <vector>

#include "platform/fs.h"
#include "platform/unicode.h"

namespace kx {

// --- the list ---

void setNodeName(TreeNode& node, const std::string& name) {
  node.name = name;
  node.nameSize = static_cast<uint16_t>(name.size() + 1 > 0xFFFF ? 0xFFFF : name.size() + 1);
}

Tree::Tree() : root_(new TreeNode) {
  root_->parent = root_;
  setNodeName(*root_, rootPath);
}

Tree::~Tree() {
  clear();
  delete root_;
}

TreeNode* Tree::last() const {
  TreeNode* n = root_;
  while (n->next) n = n->next;
  return n;
}

TreeNode* Tree::insertAfter(TreeNode* after, const std::string& name, uint16_t level) {
  TreeNode* node = new TreeNode;
  setNodeName(*node, name);
  node->level = level;
  node->prev = after;
  node->next = after->next;
  if (after->next) after->next->prev = node;
  after->next = node;
  // The parent is the nearest node before it one level up.
  TreeNode* p = after;
  while (p->level >= level && p->parent != p) p = p->parent;
  node->parent = p;
  return node;
}

void Tree::removeDescendants(TreeNode* node) {
  TreeNode* n = node->next;
  while (n && n->level > node->level) {
    TreeNode* following = n->next;
    delete n;
    n = following;
  }
  node->next = n;
  if (n) n->prev = node;
}

void Tree::clear() {
  TreeNode* n = root_->next;
  while (n) {
    TreeNode* following = n->next;
    delete n;
    n = following;
  }
  root_->next = nullptr;
}

// --- paths ---

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string fullPathOf(const Tree& tree, const TreeNode* node) {
  std::vector<const TreeNode*> chain;
  for (const TreeNode* n = node; n && n != tree.root(); n = n->parent) {
    chain.push_back(n);
    if (n->parent == n) break;
  }
  std::string path = tree.root()->name;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path = joinPath(path, (*it)->name);
  return path;
}

namespace {

char foldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(const std::string& a, const std::string& b, bool caseInsensitive) {
  if (!caseInsensitive) return a == b;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

// Splits the part of path below the root into its names; false when path
// does not lie on the tree's root.
bool namesBelowRoot(const Tree& tree, const std::string& path, std::vector<std::string>& names) {
  const std::string& rootName = tree.root()->name;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  std::string base = rootName;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (p.size() < base.size() || !sameName(p.substr(0, base.size()), base, tree.caseInsensitive)) return false;
  std::string rest = p.substr(base.size());
  if (!rest.empty() && base != "/" && rest[0] != '/') return false;
  names.clear();
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t slash = rest.find('/', pos);
    if (slash == std::string::npos) slash = rest.size();
    if (slash > pos) names.push_back(rest.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return true;
}

}  // namespace

TreeNode* findNode(const Tree& tree, const std::string& path) {
  std::vector<std::string> names;
  if (!namesBelowRoot(tree, path, names)) return nullptr;
  if (names.empty()) return tree.root();
  size_t matched = 0;
  for (TreeNode* n = tree.root()->next; n; n = n->next) {
    if (n->level <= matched) return nullptr;  // left the matched branch
    if (n->level == matched + 1 && sameName(n->name, names[matched], tree.caseInsensitive)) {
      if (++matched == names.size()) return n;
    }
  }
  return nullptr;
}

TreeNode* findNearestAncestor(const Tree& tree, const std::string& path) {
  std::string p = path;
  for (;;) {
    if (TreeNode* n = findNode(tree, p)) return n;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos || p.size() <= 1) return nullptr;
    p = slash == 0 ? std::string("/") : p.substr(0, slash);
  }
}

// --- parents and prefixes ---

void computeParents(Tree& tree) {
  std::vector<TreeNode*> lastAtLevel;
  TreeNode* root = tree.root();
  root->parent = root;
  lastAtLevel.push_back(root);
  for (TreeNode* n = root->next; n; n = n->next) {
    size_t level = n->level;
    if (level == 0) level = 1;  // a second root cannot be; hang it below the root
    if (lastAtLevel.size() < level) {
      n->parent = lastAtLevel.back();  // a jump of several levels: the deepest so far
    } else {
      n->parent = lastAtLevel[level - 1];
    }
    lastAtLevel.resize(level);
    lastAtLevel.push_back(n);
  }
}

namespace {

std::string glyph(uint8_t cp850) {
  std::string s;
  appendUtf8(s, cp850ToUnicode(cp850));
  return s;
}

}  // namespace

void computePrefixes(Tree& tree) {
  static const std::string vertical = glyph(0xB3) + " ";
  static const std::string tee = glyph(0xC3) + glyph(0xC4);
  static const std::string corner = glyph(0xC0) + glyph(0xC4);
  static const std::string horizontal = glyph(0xC4) + glyph(0xC4);

  std::vector<TreeNode*> nodes;
  for (TreeNode* n = tree.root(); n; n = n->next) nodes.push_back(n);

  // Backwards: a node has a later sibling when a node of its level follows
  // before any shallower node.
  std::vector<char> hasLater(nodes.size(), 0);
  std::vector<char> seen;
  for (size_t i = nodes.size(); i-- > 0;) {
    size_t level = nodes[i]->level;
    if (seen.size() <= level) seen.resize(level + 1, 0);
    hasLater[i] = seen[level];
    seen.resize(level + 1);
    seen[level] = 1;
  }

  std::vector<char> ancestorHasLater;
  for (size_t i = 0; i < nodes.size(); ++i) {
    TreeNode* n = nodes[i];
    size_t level = n->level;
    ancestorHasLater.resize(level + 1, 0);
    std::string prefix;
    prefix.reserve(level * 4 + 6);
    for (size_t k = 0; k < level; ++k) prefix += ancestorHasLater[k] ? vertical : "  ";
    if (i == 0)
      prefix += nodes.size() == 1 ? corner : horizontal;
    else
      prefix += hasLater[i] ? tee : corner;
    n->prefix = std::move(prefix);
    ancestorHasLater[level] = hasLater[i];
  }
}

// --- scanning ---

ScanState& scanState() {
  static ScanState state;
  return state;
}

int openDirectoryPath(const std::string& rootPath, const std::string& path) {
  FileSystem& fs = fileSystem();
  const int dirFlags = OPEN_READ | OPEN_DIRECTORY;
  std::string base = rootPath.empty() ? std::string("/") : rootPath;
  bool onRoot = path.compare(0, base.size(), base) == 0 &&
                (path.size() == base.size() || base.back() == '/' || path[base.size()] == '/');
  if (!onRoot) return fs.openAt(AT_CWD, path, dirFlags);
  int fd = fs.openAt(AT_CWD, base, dirFlags);
  if (fd < 0) return fd;
  UniqueFd current(fd);
  size_t pos = base.size();
  while (pos < path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    if (slash > pos) {
      std::string name = path.substr(pos, slash - pos);
      int child = fs.openAt(current.get(), name, dirFlags | OPEN_NO_FOLLOW);
      if (child < 0) return child;
      current = UniqueFd(child);
    }
    pos = slash + 1;
  }
  return current.release();
}

namespace {

class Scanner {
 public:
  Scanner(Tree& tree, Dialogs& dialogs, ProgressWindow* counter, uint64_t device)
      : tree_(tree),
        dialogs_(dialogs),
        counter_(counter),
        device_(device),
        state_(scanState()),
        fs_(fileSystem()) {}

  // Reads the entries of the open directory dirFd (whose path is path).
  void scanOpen(int dirFd, const std::string& path) {
    std::vector<DirEntry> entries;
    if (fs_.readDir(dirFd, entries) < 0) {
      message(std::string("Cant change to ") + path);
      return;
    }
    for (const DirEntry& e : entries) {
      if (state_.abort) return;
      if (dialogs_.escapePending() && dialogs_.ask(" Wollen Sie abbrechen ? ", true) == Answer::Yes) {
        state_.abort = true;
        return;
      }
      if (e.name.empty() || e.name[0] == '.') continue;
      if (!isDirectory(dirFd, e)) continue;
      ++state_.currentLevel;
      ++state_.count;
      if (counter_) counter_->setLine(1, " Lese Verzeichnis   " + std::to_string(state_.count));
      state_.lastNode = tree_.insertAfter(state_.lastNode, e.name, state_.currentLevel);
      if (shouldDescend()) descend(dirFd, path, e.name);
      --state_.currentLevel;
    }
  }

 private:
  bool isDirectory(int dirFd, const DirEntry& e) {
    if (e.type == ENTRY_DIRECTORY) return true;
    if (e.type != ENTRY_UNKNOWN) return false;  // links and files
    FileStat st;
    return fs_.statAt(dirFd, e.name, st, false) == 0 && st.isDirectory();
  }

  bool shouldDescend() const {
    if (!state_.recursive) return false;
    return state_.depthLimit == 0 || state_.currentLevel < state_.startLevel + state_.depthLimit;
  }

  void descend(int dirFd, const std::string& path, const std::string& name) {
    std::string childPath = joinPath(path, name);
    int fd = fs_.openAt(dirFd, name, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    if (fd < 0) {
      message(std::string("Cant change to ") + childPath);
      return;
    }
    UniqueFd child(fd);
    FileStat st;
    if (fs_.fstat(fd, st) != 0 || !st.isDirectory()) return;
    if (st.device != device_) return;  // a mount point: another drive's tree
    scanOpen(fd, childPath);
  }

  void message(const std::string& text) { dialogs_.message(text); }

  Tree& tree_;
  Dialogs& dialogs_;
  ProgressWindow* counter_;
  uint64_t device_;
  ScanState& state_;
  FileSystem& fs_;
};

}  // namespace

int scanDirectory(Tree& tree, const std::string& path, uint64_t device, Dialogs& dialogs,
                  ProgressWindow* counter) {
  std::string dir = path;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty()) dir.assign(1, '/');
  int fd = openDirectoryPath(tree.rootPath, dir);
  if (fd < 0) {
    dialogs.message(std::string("Cant change to ") + dir);
    return fd;
  }
  UniqueFd guard(fd);
  if (device == 0) {
    FileStat st;
    if (int rc = fileSystem().fstat(fd, st); rc != 0) return rc;
    device = st.device;
  }
  if (!scanState().lastNode) scanState().lastNode = tree.last();
  Scanner(tree, dialogs, counter, device).scanOpen(fd, dir);
  return 0;
}

}  // namespace kx
