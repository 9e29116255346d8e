// The tree list and the directory scan.
#include "disp/dispdirs.h"

#include <vector>

#include "platform/fs.h"
#include "platform/paths.h"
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

bool sameName(const std::string& a, const std::string& b, bool caseInsensitive) {
  if (!caseInsensitive) return a == b;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

// Splits the part of path below the root into its names; false when path
// does not lie on the tree's root.
bool namesBelowRoot(const Tree& tree, const std::string& path, std::vector<std::string>& names) {
  const std::string& rootName = tree.root()->name;
  std::string p = withoutTrailingSlash(path);
  std::string base = withoutTrailingSlash(rootName);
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
    p = withoutTrailingSlash(p);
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
  // Backwards: a node has a later sibling when a node of its level follows
  // before any shallower node.
  std::vector<char> seen;
  for (TreeNode* n = tree.last(); n; n = n->prev) {
    size_t level = n->level;
    if (seen.size() <= level) seen.resize(level + 1, 0);
    n->hasLaterSibling = seen[level] != 0;
    seen.resize(level + 1);
    seen[level] = 1;
  }
}

std::string prefixOf(const Tree& tree, const TreeNode* node) {
  static const std::string vertical = glyph(0xB3) + " ";
  static const std::string tee = glyph(0xC3) + glyph(0xC4);
  static const std::string corner = glyph(0xC0) + glyph(0xC4);
  static const std::string horizontal = glyph(0xC4) + glyph(0xC4);
  if (node == tree.root()) return node->next ? horizontal : corner;
  // The ancestors from the node's parent up: a line in their column while
  // they have a later sibling.
  std::vector<char> lines(node->level, 0);
  for (const TreeNode* a = node->parent; a && a != tree.root(); a = a->parent) {
    if (a->level < lines.size()) lines[a->level] = a->hasLaterSibling ? 1 : 0;
    if (a->parent == a) break;
  }
  std::string prefix;
  prefix.reserve(lines.size() * 4 + 3);
  for (char line : lines) prefix += line ? vertical : "  ";
  prefix += node->hasLaterSibling ? tee : corner;
  return prefix;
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

// Descriptors kept open on the way down; the directories above them are
// opened again through ".." on the way up, so that a tree of any depth
// needs no more than this many.
constexpr size_t kOpenLevels = 16;

// Walks depth first with an explicit stack of directories, each holding
// its listed entries and (while near the bottom) its descriptor.
class Scanner {
 public:
  Scanner(Tree& tree, Dialogs& dialogs, ProgressWindow* counter, const FileStat& boundary)
      : tree_(tree),
        dialogs_(dialogs),
        counter_(counter),
        boundary_(boundary),
        state_(scanState()),
        fs_(fileSystem()) {}

  // Reads the open directory dirFd (whose path is path) and, as the
  // recursive setting allows, the directories below it.
  void scan(int dirFd, const std::string& path, const FileStat& identity) {
    topPath_ = path;
    int dup = fs_.openAt(dirFd, ".", OPEN_READ | OPEN_DIRECTORY);
    if (dup < 0) {
      message(std::string("Cant change to ") + path);
      return;
    }
    if (!push(UniqueFd(dup), std::string(), identity)) return;
    while (!frames_.empty() && !state_.abort) {
      Frame& frame = frames_.back();
      if (frame.next >= frame.entries.size()) {
        pop();
        continue;
      }
      const DirEntry& e = frame.entries[frame.next++];
      if (dialogs_.escapePending() && dialogs_.ask(" Wollen Sie abbrechen ? ", true) == Answer::Yes) {
        state_.abort = true;
        break;
      }
      FileStat listed;
      if (e.name.empty() || e.name[0] == '.' || !isDirectory(frame.fd.get(), e, listed)) continue;
      ++state_.currentLevel;
      ++state_.count;
      if (counter_) counter_->setLine(1, " Lese Verzeichnis   " + std::to_string(state_.count));
      state_.lastNode = tree_.insertAfter(state_.lastNode, e.name, state_.currentLevel);
      std::string name = e.name;  // descending moves the frames
      if (!shouldDescend() || !descend(frame.fd.get(), name, listed)) --state_.currentLevel;
    }
    // A stopped scan leaves the levels it was in.
    while (frames_.size() > 1) {
      frames_.pop_back();
      --state_.currentLevel;
    }
    frames_.clear();
  }

 private:
  struct Frame {
    std::string name;  // in the parent ("" for the start)
    FileStat identity;
    UniqueFd fd;
    std::vector<DirEntry> entries;
    size_t next = 0;
  };

  bool push(UniqueFd fd, const std::string& name, const FileStat& identity) {
    Frame frame;
    frame.name = name;
    frame.identity = identity;
    frame.fd = std::move(fd);
    if (fs_.readDir(frame.fd.get(), frame.entries) < 0) {
      message(std::string("Cant change to ") + pathBelow(name));
      return false;
    }
    frames_.push_back(std::move(frame));
    if (frames_.size() - lowestOpen_ > kOpenLevels) frames_[lowestOpen_++].fd.reset();
    return true;
  }

  // The deepest directory is read through; the scan goes on in its parent.
  void pop() {
    size_t index = frames_.size() - 1;
    if (index > 0) {
      --state_.currentLevel;
      if (!frames_[index - 1].fd.valid() && !reopenParent(index)) {
        state_.abort = true;
        return;
      }
    }
    frames_.pop_back();
    if (lowestOpen_ > frames_.size()) lowestOpen_ = frames_.size();
  }

  // Opens the parent of frame index again through ".."; it must be the
  // directory that was left there.
  bool reopenParent(size_t index) {
    Frame& parent = frames_[index - 1];
    int fd = fs_.openAt(frames_[index].fd.get(), "..", OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    FileStat st;
    if (fd >= 0 && fs_.fstat(fd, st) == 0 && st.sameObject(parent.identity)) {
      parent.fd = UniqueFd(fd);
      lowestOpen_ = index - 1;
      return true;
    }
    if (fd >= 0) (void)fs_.close(fd);
    message(std::string("CD Err ") + pathOf(index - 1));
    return false;
  }

  // A directory, not a link; listed gets what lstat says of it.
  bool isDirectory(int dirFd, const DirEntry& e, FileStat& listed) {
    if (e.type != ENTRY_DIRECTORY && e.type != ENTRY_UNKNOWN) return false;  // links and files
    return fs_.statAt(dirFd, e.name, listed, false) == 0 && listed.isDirectory();
  }

  bool shouldDescend() const {
    if (!state_.recursive) return false;
    return state_.depthLimit == 0 || state_.currentLevel < state_.startLevel + state_.depthLimit;
  }

  // Enters a subdirectory: the very one listed, on the drive's own mount
  // (another mount is another drive's tree, a bind mount too).
  bool descend(int dirFd, const std::string& name, const FileStat& listed) {
    int fd = fs_.openAt(dirFd, name, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    if (fd < 0) {
      message(std::string("Cant change to ") + pathBelow(name));
      return false;
    }
    UniqueFd child(fd);
    FileStat st;
    if (fs_.fstat(fd, st) != 0 || !st.isDirectory() || !st.sameObject(listed)) return false;
    if (!st.sameMount(boundary_)) return false;
    return push(std::move(child), name, st);
  }

  // The path of frame index, made from the names only when a message needs
  // it: a deep tree keeps one name per level, not one path.
  std::string pathOf(size_t index) const {
    std::string path = topPath_;
    for (size_t i = 1; i <= index && i < frames_.size(); ++i) {
      path = withTrailingSlash(path) + frames_[i].name;
    }
    return path;
  }
  std::string pathBelow(const std::string& name) const {
    if (frames_.empty()) return name.empty() ? topPath_ : joinPath(topPath_, name);
    return joinPath(pathOf(frames_.size() - 1), name);
  }

  void message(const std::string& text) { dialogs_.message(text); }

  Tree& tree_;
  Dialogs& dialogs_;
  ProgressWindow* counter_;
  FileStat boundary_;
  ScanState& state_;
  FileSystem& fs_;
  std::string topPath_;
  std::vector<Frame> frames_;
  size_t lowestOpen_ = 0;  // the frames below it have their descriptor closed
};

}  // namespace

int scanDirectory(Tree& tree, const std::string& path, uint64_t device, Dialogs& dialogs,
                  ProgressWindow* counter) {
  std::string dir = withoutTrailingSlash(path);
  if (dir.empty()) dir.assign(1, '/');
  int fd = openDirectoryPath(tree.rootPath, dir);
  if (fd < 0) {
    dialogs.message(std::string("Cant change to ") + dir);
    return fd;
  }
  UniqueFd guard(fd);
  FileStat st;
  if (int rc = fileSystem().fstat(fd, st); rc != 0) return rc;
  // The boundary: the drive's root when it lies on the device asked for
  // (its mount then counts too), else that device alone.
  FileStat boundary = st;
  if (device != 0) {
    boundary = FileStat{};
    boundary.device = device;
    int rootFd =
        fileSystem().openAt(AT_CWD, tree.rootPath.empty() ? "/" : tree.rootPath, OPEN_READ | OPEN_DIRECTORY);
    UniqueFd rootGuard(rootFd);
    FileStat root;
    if (rootFd >= 0 && fileSystem().fstat(rootFd, root) == 0 && root.device == device) boundary = root;
  }
  if (!scanState().lastNode) scanState().lastNode = tree.last();
  Scanner(tree, dialogs, counter, boundary).scan(fd, dir, st);
  return 0;
}

}  // namespace kx
