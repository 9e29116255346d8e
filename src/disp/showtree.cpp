// The tree window and its cursor logic.
#include "disp/showtree.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "fileops/w_mdsub.h"
#include "fileops/w_rdsub.h"
#include "panels/w_sellst.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/system.h"
#include "tui/string.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

// --- cursor logic ---

namespace {

constexpr size_t MAX_SEARCH_LETTERS = 40;

char foldLetter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string s) {
  for (char& c : s) c = foldLetter(c);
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
  TreeNode* match = current->next ? firstMatchFrom(current->next, pattern) : nullptr;
  if (!match) match = firstMatchFrom(tree->root(), pattern);
  if (!match) return false;
  place(match, rowForFound(match));
  return true;
}

// --- keys of the first emulation ---

namespace {

bool isAltLetter(KeyCode key) {
  return (key >= ALT_Q && key <= ALT_P) || (key >= ALT_A && key <= ALT_L) || (key >= ALT_Z && key <= ALT_M);
}

// The keys that the emulation's general key table turns into other
// commands while the panels are shown. In the tree they belong to the
// panels: the window ends and the command loop translates them. DEL and
// the cursor keys change only with a selection or with the panels hidden,
// so the tree keeps them.
bool generalTableChanges(KeyCode key) {
  if (key >= CTRL_F1 && key <= CTRL_F1 + 9) return true;
  switch (key) {
    case ALT_F7:
    case ALT_F10:
    case CTRL_PGUP:
    case CTRL_E:
    case CTRL_X:
    case CTRL_O:
    case CTRL_Q:
    case GREY_STAR:
    case GREY_MINUS:
    case GREY_PLUS:
      return true;
    default:
      return isAltLetter(key);
  }
}

}  // namespace

KeyCode translateTreeKeyForCommander(KeyCode key, KeyCode& endKey) {
  endKey = 0;
  switch (key) {
    case F7:
      return F2;
    case F8:
      return DEL;
    case F2:
      return 366;
    case ALT_F1:
    case ALT_F1 + 1:
      return ',';
    case ALT_F9:
      return '.';
    case CTRL_R:
      return F3;
    case F3:
    case F4:
    case F5:
    case F6:
    case F9:
    case F10:
    case CTRL_J:
      endKey = key;
      return 0;
    case KEY_ENTER:
    case INS:
    case KEY_ESC:
      return key;
    default:
      break;
  }
  if (generalTableChanges(key)) {
    endKey = key;
    return 0;
  }
  return key;
}

// --- text picture ---

int writeTreePicture(const Tree& tree, const std::string& path) {
  std::string text;
  for (const TreeNode* n = tree.root(); n; n = n->next) {
    text += n->prefix;
    text += n->name;
    text += '\n';
  }
  return writeFileAtomically(path, text);
}

TreeWindowHooks& treeWindowHooks() {
  static TreeWindowHooks hooks;
  return hooks;
}

// --- panel trees ---

namespace {

// The tree of a tree panel, kept by the panel itself.
struct TreeStore : PanelAttachment {
  Tree tree;
};

}  // namespace

Tree& panelTree(Panel& panel) {
  if (!panel.treeStore) panel.treeStore = std::make_unique<TreeStore>();
  Tree& tree = static_cast<TreeStore&>(*panel.treeStore).tree;
  panel.tree = tree.root();
  return tree;
}

void releasePanelTree(Panel& panel) {
  panel.treeStore.reset();
  panel.tree = nullptr;
}

// --- the window ---

namespace {

// A key that came while the scan or removal looked for Esc; the window
// reads it before the keyboard.
KeyCode g_heldKey = 0;

// The hint window of the tree panel stays open between the calls of mode 6
// until the panel is left with Tab or SHIFT_F3, or the panel windows close.
Window* g_panelHint = nullptr;
Window*& panelHint() {
  return g_panelHint;
}

// Closes a window that lies above the current one: made current first so
// that closing gives the screen back what the window covered; the current
// window stays current.
void closeWindowAbove(Window** slot) {
  Window* w = *slot;
  if (!w) return;
  Window* back = currentWindow;
  selectWindow(w);
  closeWindowSlot(slot);
  if (back && back != w) selectWindow(back);
}

const char* const HINT_KEYS =
    "CTRL_^A-^Z  ^a-^z  F2=Anlegen F3=Lesen F4=Weiter Cursor PAGE TAB DEL RET ESC + - *";
const char* const DIRECTORY_ERROR = " Verzeichnisfehler";
constexpr int MODE6_WAIT_TICKS = 10;  // 10 x 32 ms = 320 ms

// Sets the tree up for the drive that holds path.
void selectTreeDrive(Tree& tree, const std::string& path) {
  char letter = driveOfPath(path);
  const DriveMapping* drive = findDrive(letter);
  tree.drive = letter;
  tree.rootPath = drive ? drive->root : std::string("/");
  int fsClass = drive ? fsClassOfType(drive->fsType) : FS_NFS;
  tree.caseInsensitive = fsClass == FS_FAT || fsClass == FS_HPFS;
  tree.upperCaseNames = fsClass == FS_FAT;
}

bool directoryExists(const std::string& path) {
  FileStat st;
  return fileSystem().statAt(AT_CWD, path, st, true) == 0 && st.isDirectory();
}

std::string upperCaseAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

class TreeWindow {
 public:
  TreeWindow(int mode, int placement, Window*& window, Tree& tree, int layout)
      : mode_(mode), placement_(placement), window_(window), tree_(tree), layout_(layout) {
    view_.tree = &tree;
    view_.placement = placement;
    view_.cursorRow = savedCursorRow();
  }

  bool run(const std::string& panelPath, KeyCode& outKey, std::string& chosen);

 private:
  static int& savedCursorRow() {
    static int row = 1;  // lives on from one call to the next
    return row;
  }

  void openWindows(const std::string& panelPath);
  void closeWindows(KeyCode endKey);
  void locate(const std::string& dir, int depthLimitForAncestor);
  void drawPage();
  void drawRow(int row, TreeNode* node, bool highlighted);
  void drawHint();
  void registerMouseZones();
  KeyCode nextKey(bool first, bool& timedOut);
  // Handles one key; true when the window ends (outKey/chosen are set).
  bool handle(KeyCode key, KeyCode& outKey, std::string& chosen);
  bool choose(KeyCode& outKey, std::string& chosen);
  void makeDirectoryHere();
  void removeBelowHere();
  void rescanHere(int depthLimit);
  void collapseHere();
  void rereadWholeTree(bool recursive);
  void switchDrive(char letter);
  void writePicture();
  void restoreStartDirectory();
  bool clickRow(KeyCode& outKey);
  std::string currentPath() const { return fullPathOf(tree_, view_.current); }
  bool ownWindow() const { return placement_ != TREE_PLACE_PANEL; }
  // Without the command window the panels take the bottom rows, and the
  // hint would cover them.
  bool hintShown() const {
    return mode_ != TREE_MODE_PANEL_SHOW && keyEmulation == EMULATION_OWN && gSetup.commandWindow == 0;
  }

  int mode_;
  int placement_;
  Window*& window_;
  Tree& tree_;
  int layout_;
  TreeView view_;
  std::string startDir_;
  Window* hint_ = nullptr;
  Window* previous_ = nullptr;
  std::vector<MouseRegion> zones_;
  MouseRegion* callerZones_ = nullptr;  // given back when the window ends
  int windowLeft_ = 1, windowTop_ = 2, windowWidth_ = 80, windowHeight_ = 20;
};

void TreeWindow::openWindows(const std::string& panelPath) {
  previous_ = currentWindow;
  callerZones_ = activeMouseRegions();
  int cols = screenCols;
  int rows = screenRows;
  int hintRows = hintShown() ? (mode_ == TREE_MODE_PANEL_WORK ? 2 : 3) : 0;
  if (placement_ == TREE_PLACE_PANEL) {
    windowLeft_ = cols / 2 + 11;
    windowTop_ = 3;
    windowWidth_ = cols - windowLeft_ + 1;
    windowHeight_ = rows - 2 - hintRows - windowTop_ + 1;
  } else {
    windowLeft_ = 1;
    windowWidth_ = cols;
    if (layout_ == LAYOUT_TWO_LISTS && placement_ == TREE_PLACE_RIGHT) {
      windowLeft_ = cols / 2 + 1;
      windowWidth_ = cols - cols / 2;
    } else if (layout_ == LAYOUT_TWO_LISTS && placement_ == TREE_PLACE_LEFT) {
      windowWidth_ = cols / 2;
    }
    windowTop_ = 2;
    windowHeight_ = rows - hintRows - windowTop_ + 1;
  }
  if (windowHeight_ < 3) windowHeight_ = 3;

  bool reload = true;
  if (placement_ == TREE_PLACE_PANEL && window_) {
    reload = tree_.drive != driveOfPath(panelPath);
  }
  if (reload) {
    selectTreeDrive(tree_, panelPath);
    loadTree(LOAD_TREE_USE_FILE, tree_, layout_);
  }
  if (!window_ || ownWindow()) {
    openWindow(&window_, windowLeft_, windowTop_, windowWidth_, windowHeight_, slotAttr(COLOR_TREE),
               slotAttr(COLOR_TREE_FRAME), WIN_DOUBLE | WIN_CLEAR, nullptr);
  } else {
    selectWindow(window_);
    setFrameStyle(window_, WIN_DOUBLE);
  }
  view_.rows = window_ ? window_->height - 2 : 1;
  if (view_.rows < 1) view_.rows = 1;
  if (hintRows > 0 && mode_ == TREE_MODE_PANEL_WORK && panelHint()) {
    hint_ = panelHint();
    panelHint() = nullptr;
  } else if (hintRows > 0) {
    openWindow(&hint_, 1, rows - hintRows + 1, cols, hintRows, slotAttr(COLOR_MENU), slotAttr(COLOR_MENU),
               WIN_CLEAR, nullptr);
    if (hint_) printText(1, hintRows, HINT_KEYS, cols, PRINT_NO_WRAP);
    if (window_) selectWindow(window_);
  }
}

void TreeWindow::closeWindows(KeyCode endKey) {
  if (!zones_.empty()) clearMouseRegions(zones_.data());
  setMouseRegions(callerZones_);
  bool closeHint = mode_ != TREE_MODE_PANEL_WORK || endKey == KEY_TAB || endKey == SHIFT_F3;
  if (hint_ && closeHint) closeWindowAbove(&hint_);
  if (hint_) {
    panelHint() = hint_;
    hint_ = nullptr;
  }
  if (ownWindow()) {
    closeWindowSlot(&window_);
    tree_.clear();
  } else if (endKey == KEY_TAB || endKey == SHIFT_F3 || mode_ != TREE_MODE_PANEL_WORK) {
    setFrameStyle(window_, WIN_SINGLE);
  }
  if (previous_ && previous_ != window_) selectWindow(previous_);
  savedCursorRow() = view_.cursorRow;
}

// Puts the cursor on dir: found in the tree, or after a rescan below its
// nearest ancestor, or after rereading the whole tree on request.
void TreeWindow::locate(const std::string& dir, int depthLimitForAncestor) {
  TreeNode* node = findNode(tree_, dir);
  if (!node) {
    if (TreeNode* ancestor = findNearestAncestor(tree_, dir)) {
      scanState().depthLimit = depthLimitForAncestor;
      rescanSubtree(tree_, ancestor, layout_);
      node = findNode(tree_, dir);
    } else if (askYesNoTitled(DIRECTORY_ERROR, 0, "%s",
                              (" " + dir + ", Soll Baum neu eingelesen werden ? ").c_str()) == ANSWER_YES) {
      scanState().recursive = false;
      loadTree(LOAD_TREE_SCAN, tree_, layout_);
      node = findNode(tree_, dir);
    }
  }
  if (!node) node = tree_.root();
  int row = node == tree_.root() ? 1 : 2;
  if (placement_ == TREE_PLACE_PANEL || placement_ == TREE_PLACE_RIGHT) row = view_.cursorRow;
  view_.place(node, row);
}

void TreeWindow::drawRow(int row, TreeNode* node, bool highlighted) {
  if (!window_) return;
  int width = window_->width - 2;
  std::string text = node ? node->prefix + node->name : std::string();
  uint8_t saved = window_->textAttr;
  if (highlighted) window_->textAttr = slotAttr(COLOR_SELECTED_FILE);
  putText(text, 1, row, width - 1, PUT_PAD);
  window_->textAttr = saved;
}

void TreeWindow::drawPage() {
  beginDeferredRefresh(1);
  TreeNode* n = view_.top;
  for (int r = 1; r <= view_.rows; ++r) {
    drawRow(r, n, n && n == view_.current);
    if (n) n = n->next;
  }
  endDeferredRefresh(1);
  if (window_) refreshWindow(window_);
}

void TreeWindow::drawHint() {
  if (!hint_) return;
  Window* back = currentWindow;
  selectWindow(hint_);
  int searchRow = mode_ == TREE_MODE_PANEL_WORK || mode_ == TREE_MODE_PANEL_SHOW ? 1 : 2;
  char search[64];
  std::snprintf(search, sizeof search, "Suche : %-15s", view_.searchText.c_str());
  putText(search, 1, searchRow, 24, PUT_PAD);
  // The drive bar beside the search line: a mouse zone per letter.
  std::string bar;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (letter > 'B' && !findDrive(letter)) continue;
    bar += letter;
    bar += ": ";
  }
  putText(bar, 27, searchRow, hint_->width - 27, PUT_PAD);
  if (mode_ == TREE_MODE_NAVIGATE || mode_ == TREE_MODE_CHOOSE)
    putText(shortenLeft(currentPath(), hint_->width - 1), 1, 1, hint_->width - 1, PUT_PAD);
  selectWindow(back);
}

void TreeWindow::registerMouseZones() {
  zones_.clear();
  auto add = [&](int l, int t, int r, int b, KeyCode code, KeyCode second = 0,
                 uint8_t flags = REGION_NORMAL) {
    zones_.push_back(screenRegion(l, t, r, b, code, second, flags));
  };
  add(1, 3, 78, 105, MOUSE_LEFT, MOUSE_RIGHT);
  add(16, 101, 25, 101, F2);
  add(27, 101, 34, 101, F3);
  add(36, 101, 44, 101, F4);
  add(58, 101, 60, 101, KEY_TAB);
  add(62, 101, 64, 101, DEL);
  add(66, 101, 68, 101, KEY_ENTER);
  add(70, 101, 72, 101, KEY_ESC);
  add(1, 101, 8, 101, ',');
  add(73, 101, 73, 101, '+');
  add(75, 101, 75, 101, '-');
  add(77, 101, 77, 101, '*');
  add(79, 3, 79, 3, PGUP, 0, REGION_REPEAT);
  add(79, 4, 79, 4, HOME);
  add(79, 106, 79, 106, END);
  add(79, 105, 79, 105, PGDN, DOWN, REGION_REPEAT);
  if (hint_ && keyEmulation == EMULATION_OWN) {
    int col = 26;  // 0-based column of the drive bar
    int row = hint_->row + (mode_ == TREE_MODE_PANEL_WORK ? 0 : 1);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (letter > 'B' && !findDrive(letter)) continue;
      add(col, row, col + 1, row, CTRL_A + (letter - 'A'));
      col += 3;
    }
  }
  zones_.push_back(REGION_TERMINATOR);
  setMouseRegions(zones_.data());
}

KeyCode TreeWindow::nextKey(bool first, bool& timedOut) {
  timedOut = false;
  if (mode_ == TREE_MODE_PANEL_SHOW) return KEY_ESC;
  if (g_heldKey != 0) {
    KeyCode held = g_heldKey;
    g_heldKey = 0;
    return held;
  }
  if (mode_ == TREE_MODE_PANEL_WORK && !first) {
    KeyCode k = waitKey(MODE6_WAIT_TICKS);
    if (k == 0) timedOut = true;
    return k;
  }
  return readKey();
}

void TreeWindow::restoreStartDirectory() {
  changeDirectory(startDir_);
}

bool TreeWindow::choose(KeyCode& outKey, std::string& chosen) {
  chosen = currentPath();
  if (mode_ != TREE_MODE_NAVIGATE) {
    outKey = KEY_TAB;
    restoreStartDirectory();
    return true;
  }
  if (changeDirectory(chosen) == 0) {
    outKey = KEY_ENTER;
    return true;
  }
  if (askYesNoTitled(DIRECTORY_ERROR, 0, "%s",
                     (" " + chosen + ", Soll Baum neu eingelesen werden ? ").c_str()) != ANSWER_YES) {
    chosen.clear();
    outKey = KEY_ENTER;
    return true;
  }
  rereadWholeTree(false);
  chosen.clear();
  return false;
}

void TreeWindow::makeDirectoryHere() {
  std::string name;
  int col = windowLeft_ + 2;
  int row = windowTop_ + 10;
  KeyCode k = inputBox(name, "Dirname :", col, row, 22, 256);
  if (k != KEY_ENTER || name.empty()) return;
  std::string path = joinPath(currentPath(), name);
  // One new level only: a name with "/" would put a path into one node.
  bool oneName = name.find('/') == std::string::npos && name != "." && name != "..";
  if (!oneName || fileSystem().mkdirAt(AT_CWD, path, 0777) != 0) {
    showMessage("%s", DIRECTORY_ERROR);
    return;
  }
  // Names are shown in upper case only where the file system does not
  // keep their case.
  std::string shown = tree_.upperCaseNames ? upperCaseAscii(name) : name;
  TreeNode* node = tree_.insertAfter(view_.current, shown, static_cast<uint16_t>(view_.current->level + 1));
  computeParentsAndPrefixes(tree_);
  loadTree(LOAD_TREE_WRITE, tree_, layout_);
  view_.moveTo(node);
}

void TreeWindow::removeBelowHere() {
  std::string path = currentPath();
  if (!directoryExists(path)) return;
  if (askYesNo(0, "%s", (" Wollen Sie alle Verzeichnisse unter ' " + path + " ' löschen ? ").c_str()) !=
      ANSWER_YES)
    return;
  if (askYesNo(0, "%s",
               (" ACHTUNG, ALLE DATEIEN UND VERZEICHNISSE AB\n '" + path + "' WERDEN GELöSCHT !").c_str()) !=
      ANSWER_YES)
    return;
  deleteSubtrees(path);
  if (view_.current == tree_.root()) {
    rereadWholeTree(false);
    return;
  }
  tree_.removeDescendants(view_.current);
  computeParentsAndPrefixes(tree_);
  loadTree(LOAD_TREE_WRITE, tree_, layout_);
}

void TreeWindow::rescanHere(int depthLimit) {
  scanState().depthLimit = depthLimit;
  TreeNode* fresh = rescanSubtree(tree_, view_.current, layout_);
  view_.place(fresh, view_.cursorRow);
}

void TreeWindow::collapseHere() {
  if (view_.current == tree_.root()) {
    rereadWholeTree(false);
    return;
  }
  tree_.removeDescendants(view_.current);
  computeParentsAndPrefixes(tree_);
  view_.place(view_.current, view_.cursorRow);
}

void TreeWindow::rereadWholeTree(bool recursive) {
  scanState().recursive = recursive;
  loadTree(LOAD_TREE_SCAN, tree_, layout_);
  std::string cwd = currentDirectory();
  TreeNode* node = findNode(tree_, cwd);
  view_.place(node ? node : tree_.root(), view_.cursorRow);
}

void TreeWindow::switchDrive(char letter) {
  int previous = 0;
  if (selectDrive(letter - 'A' + 1, previous) != 0) {
    showMessage("Laufwerk nicht bereit");
    return;
  }
  std::string dir = driveCurrentDirectory(letter);
  selectTreeDrive(tree_, dir);
  tree_.drive = letter;
  loadTree(LOAD_TREE_USE_FILE, tree_, layout_);
  const DriveMapping* drive = findDrive(letter);
  bool atRoot = drive && dir == drive->root;
  locate(dir, atRoot ? 2 : 1);
}

void TreeWindow::writePicture() {
  std::string path = joinPath(tree_.rootPath, "_kx_.tre");
  KeyCode k = inputBox(path, " Dateiname : ", 20, 15, 45, 256);
  if (k != KEY_ENTER || path.empty()) return;
  if (writeTreePicture(tree_, path) != 0) showMessage("Datei %s kann nicht geöffnet werden\n", path.c_str());
}

bool TreeWindow::clickRow(KeyCode& outKey) {
  if (!window_) return false;
  int col = mouseCol - window_->col;
  if (col < 0 || col >= window_->width) {
    outKey = KEY_TAB;
    return true;
  }
  int row = mouseRow - window_->row;  // the frame is row 0
  if (TreeNode* n = row >= 1 ? view_.nodeOnRow(row) : nullptr) view_.moveTo(n);
  return false;
}

bool TreeWindow::handle(KeyCode key, KeyCode& outKey, std::string& chosen) {
  const bool isLetter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
  if (isLetter) {
    if (!view_.typeLetter(static_cast<char>(key))) {
      beep(3000, 1);
    }
    return false;
  }
  if (key >= CTRL_A && key <= CTRL_A + 25 && keyEmulation == EMULATION_OWN) {
    switchDrive(static_cast<char>('A' + (key - CTRL_A)));
    return false;
  }
  switch (key) {
    case DOWN:
    case RIGHT:
      view_.down();
      return false;
    case UP:
      view_.up();
      return false;
    case LEFT:
    case KEY_BACKSPACE:
      view_.toParent();
      return false;
    case PGDN:
      view_.pageDown();
      return false;
    case PGUP:
      view_.pageUp();
      return false;
    case HOME:
    case CTRL_BACKSPACE:
      view_.home();
      return false;
    case END:
      view_.end();
      return false;
    case CTRL_PGDN:
      view_.nextAtSameLevel();
      return false;
    case CTRL_PGUP:
      view_.previousAtSameLevel();
      return false;
    case ALT_D:
      view_.clearSearch();
      return false;
    case ALT_L:
      view_.dropLastLetter();
      return false;
    case F4:
      if (!view_.searchNext()) beep(3000, 1);
      return false;
    case F2:
      makeDirectoryHere();
      return false;
    case F3:
      rereadWholeTree(scanState().recursive);
      return false;
    case DEL:
      removeBelowHere();
      return false;
    case '+':
    case GREY_PLUS:
      rescanHere(view_.current == tree_.root() ? 2 : 1);
      return false;
    case '*':
    case GREY_STAR:
      rescanHere(0);
      return false;
    case '-':
    case GREY_MINUS:
      collapseHere();
      return false;
    case ',':
      if (treeWindowHooks().chooseDrive) {
        if (char letter = treeWindowHooks().chooseDrive()) switchDrive(letter);
      }
      return false;
    case '?':
      // The drive lines in a message box until the drive information
      // window itself can be called.
      showMessage("%s", driveInformationLines().c_str());
      return false;
    case ALT_P:
      writePicture();
      return false;
    case KEY_TAB:
    case SHIFT_TAB:
      outKey = KEY_TAB;
      return true;
    case SHIFT_F3:
      outKey = SHIFT_F3;
      return true;
    case KEY_ENTER:
      return choose(outKey, chosen);
    case KEY_ESC:
      outKey = placement_ != TREE_PLACE_FULL ? KEY_ESC : 0;
      if (mode_ == TREE_MODE_NAVIGATE) {
        chosen.clear();
        return true;
      }
      chosen = currentPath();
      restoreStartDirectory();
      return true;
    case MOUSE_LEFT:
    case MOUSE_RIGHT:
    case MOUSE_DOUBLE_RIGHT:
      return clickRow(outKey);
    case MOUSE_DOUBLE_LEFT:
      if (clickRow(outKey)) return true;
      return choose(outKey, chosen);
    default:
      return false;
  }
}

bool TreeWindow::run(const std::string& panelPath, KeyCode& outKey, std::string& chosen) {
  outKey = 0;
  chosen.clear();
  openWindows(panelPath);
  startDir_ = currentDirectory();
  bool atRoot = findDrive(tree_.drive) && startDir_ == findDrive(tree_.drive)->root;
  locate(startDir_, atRoot ? 2 : 0);
  view_.searchText.clear();

  bool first = true;
  for (;;) {
    drawPage();
    registerMouseZones();
    drawHint();
    bool timedOut = false;
    KeyCode key = nextKey(first, timedOut);
    first = false;
    if (timedOut) {
      // The list follows the tree: the cursor directory becomes current.
      chosen = currentPath();
      if (changeDirectory(chosen) == 0) {
        outKey = keyEmulation != EMULATION_OWN ? CTRL_R : F3;
      } else {
        showMessage("%s", DIRECTORY_ERROR);
        outKey = 255;
      }
      break;
    }
    if (key == KEY_SHIFT_CHANGE) continue;
    if (keyEmulation == EMULATION_COMMANDER) {
      KeyCode endKey = 0;
      key = translateTreeKeyForCommander(key, endKey);
      if (endKey) {
        outKey = endKey;
        break;
      }
    }
    bool isLetter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
    if (mode_ == TREE_MODE_PANEL_WORK && !isLetter && key != KEY_ESC && key != KEY_ENTER && key != KEY_TAB &&
        key < 256 && key != '+' && key != '-' && key != '*' && key != ',' && key != '?' &&
        key != KEY_BACKSPACE) {
      // A key the tree does not know ends the panel and goes to the list.
      outKey = key;
      break;
    }
    if (handle(key, outKey, chosen)) break;
  }
  closeWindows(outKey);
  return !chosen.empty();
}

}  // namespace

void closeTreePanelHint() {
  closeWindowAbove(&g_panelHint);
}

bool showTree(const std::string& panelPath, int mode, int placement, Window*& window, KeyCode& outKey,
              Tree& tree, int layout, std::string& chosen) {
  TreeWindow w(mode, placement, window, tree, layout);
  return w.run(panelPath, outKey, chosen);
}

namespace {

// One status window at a time for the tree's scans and removals.
Window* g_statusWindow = nullptr;
uint64_t g_lastStatusUpdate = 0;
uint64_t g_lastKeyLook = 0;

// The terminal need not see every count: one line every 50 ms.
bool statusLineDue() {
  if (!g_statusWindow) return false;
  uint64_t now = nowMs();
  if (now - g_lastStatusUpdate < 50) return false;
  g_lastStatusUpdate = now;
  return true;
}

void putStatusLine(int row, const std::string& text) {
  Window* back = currentWindow;
  selectWindow(g_statusWindow);
  putText(text, 1, row, g_statusWindow->width - 3, PUT_PAD);
  if (back && back != g_statusWindow) selectWindow(back);
}

void closeStatusWindow() {
  closeStatus(g_statusWindow);
  g_statusWindow = nullptr;
}

bool escWaiting() {
  // Look at the keyboard at most every 20 ms: a scan of a whole drive
  // passes here for every entry.
  uint64_t now = nowMs();
  if (now - g_lastKeyLook < 20) return false;
  g_lastKeyLook = now;
  if (g_heldKey != 0) return false;
  KeyCode key = pollKey();
  if (key == KEY_ESC) return true;
  g_heldKey = key;  // typed ahead: the tree window reads it next
  return false;
}

int askWithDefault(const std::string& question, bool defaultYes) {
  return askYesNo(defaultYes ? 1 : 0, "%s", question.c_str());
}

void messageBox(const std::string& text) {
  showMessage("%s", text.c_str());
}

int setupUserLevel() {
  return gSetup.userLevel;
}

}  // namespace

void installTreeDialogs() {
  ScanHooks& scan = defaultScanHooks();
  scan.openProgress = [](const std::string& title) {
    openStatus(&g_statusWindow, "%s\n%-30s", title.c_str(), "");
    g_lastStatusUpdate = 0;
  };
  scan.progress = [](int count) {
    if (statusLineDue()) putStatusLine(1, " Lese Verzeichnis   " + std::to_string(count));
  };
  scan.closeProgress = closeStatusWindow;
  scan.message = messageBox;
  scan.askAbort = [] {
    return escWaiting() && askWithDefault(" Wollen Sie abbrechen ? ", true) == ANSWER_YES;
  };

  PathHooks& path = defaultPathHooks();
  path.message = messageBox;
  path.askYesNo = askWithDefault;
  path.checkName = [](const std::string& name) { return checkName(name, gSetup.userLevel) == 0; };
  path.editLine = [](const std::string& prompt, std::string& text, int maxChars) {
    return promptLine(text, prompt.c_str(), 1, screenRows, screenCols, maxChars + 1, 0) == KEY_ENTER;
  };
  path.userLevel = setupUserLevel;

  DeleteHooks& del = defaultDeleteHooks();
  del.escPressed = escWaiting;
  del.askYesNo = askWithDefault;
  del.message = messageBox;
  del.openCounters = [] {
    openStatus(&g_statusWindow, "%-40s\n%-40s", "", "");
    g_lastStatusUpdate = 0;
  };
  del.showCounter = [](int row, const std::string& text) {
    if (statusLineDue()) putStatusLine(row, text);
  };
  del.closeCounters = closeStatusWindow;
  del.userLevel = setupUserLevel;
}

void updateTreeAfterChange(Panel& panel, const std::string& changedDir, Window*& window, int layout) {
  Tree& tree = panelTree(panel);
  if (tree.drive != driveOfPath(changedDir) || !tree.root()) return;
  TreeNode* node = findNearestAncestor(tree, changedDir);
  if (!node) return;
  scanState().depthLimit = node == tree.root() ? 2 : 1;
  rescanSubtree(tree, node, layout);
  if (!window) return;
  KeyCode outKey = 0;
  std::string chosen;
  showTree(panel.path, TREE_MODE_PANEL_SHOW, TREE_PLACE_PANEL, window, outKey, tree, layout, chosen);
}

bool runTreeCommand(const std::string& panelPath, int placement, int layout, std::string& chosen) {
  Tree tree;
  Window* window = nullptr;
  KeyCode outKey = 0;
  return showTree(panelPath, TREE_MODE_NAVIGATE, placement, window, outKey, tree, layout, chosen);
}

std::string chooseDirectoryByTree(const std::string& startPath, int placement) {
  std::string chosen;
  if (!runTreeCommand(startPath, placement, int(gSetup.panelLayout), chosen)) chosen.clear();
  return chosen;
}

}  // namespace kx
