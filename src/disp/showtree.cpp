// The tree window: its windows, its key loop and key table, and the
// dialogs of its scans and removals.
#include "disp/showtree.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "disp/showtree_dialogs.h"
#include "fileops/w_mdsub.h"
#include "fileops/w_rdsub.h"
#include "panels/w_sellst.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "tui/string.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

// --- the window ---

namespace {

// The hint window of the tree panel stays open between the calls of mode 6
// until the panel is left with Tab or SHIFT_F3, or the panel windows close.
Window* g_panelHint = nullptr;
// A width above 0 makes openWindows take this place for the panel; otherwise it works out a place
// from the screen size.
TreeArea g_panelTreeArea;  // set by the command loop for its layout
// Gives out the pointer itself, so that openWindows can take the window over and leave null
// behind, and closeWindows can put it back.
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
  // When the closed window was itself the current one, back points to a window that is gone and
  // must not be selected again.
  if (back && back != w) selectWindow(back);
}

const char* const HINT_KEYS =
    "CTRL_^A-^Z  ^a-^z  F2=Anlegen F3=Lesen F4=Weiter Cursor PAGE TAB DEL RET ESC + - *";
const char* const DIRECTORY_ERROR = " Verzeichnisfehler";
constexpr int MODE6_WAIT_TICKS = 10;  // 10 x 32 ms = 320 ms

// Sets the tree up for the drive that holds path.
void selectTreeDrive(Tree& tree, const std::string& path) {
  // Only the settings of the tree change here, not its nodes. A loadTree must follow: its
  // resetRoot copies rootPath into the root node, and findNode compares paths with that name.
  char letter = driveOfPath(path);
  const DriveMapping* drive = findDrive(letter);
  tree.drive = letter;
  tree.rootPath = drive ? drive->root : std::string("/");
  // A letter without a mapping gets the root "/" and exact name comparison. HPFS compares without
  // case but keeps the case of new names, so only FAT sets upperCaseNames below.
  int fsClass = drive ? fsClassOfType(drive->fsType) : FS_NFS;
  tree.caseInsensitive = fsClass == FS_FAT || fsClass == FS_HPFS;
  tree.upperCaseNames = fsClass == FS_FAT;
}

// A directory of the tree: a link standing in its place (the tree file
// is older than the link) is not one.
bool directoryExists(const std::string& path) {
  FileStat st;
  return fileSystem().statAt(AT_CWD, path, st, false) == 0 && st.isDirectory();
}

// One object serves one call of showTree. run opens the windows, puts the cursor on the current
// directory and then repeats draw, read key, run handler until a handler answers true or the loop
// itself ends. The handlers change tree_ and view_; the way the window ended travels in outKey_
// and chosen_. What outlives the object is the caller's tree and window pointer, the saved cursor
// row and, in panel work, the hint window.
class TreeWindow {
 public:
  TreeWindow(int mode, int placement, Window*& window, Tree& tree, int layout)
      : mode_(mode), placement_(placement), window_(window), tree_(tree), layout_(layout) {
    view_.tree = &tree;
    view_.placement = placement;
    view_.cursorRow = savedCursorRow();
  }

  bool run(const std::string& panelPath, KeyCode& outKey, std::string& chosen);

  // One row of the window's key table: the keys first … last run the
  // handler, which answers true when the window ends (outKey_ and chosen_
  // then say how).
  struct Command {
    // Both ends belong to the range; a row for a single key has the same code twice.
    KeyCode first;
    KeyCode last;
    const char* name;
    bool (TreeWindow::*run)(KeyCode key);
  };
  static const Command* commandFor(KeyCode key);

 private:
  static const Command COMMANDS[];
  // The row is read by the constructor and written back by closeWindows, so the next window can
  // put its cursor at the same height.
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
  // first is true for the first key of a call only; timedOut is set when panel work waited without
  // getting a key.
  KeyCode nextKey(bool first, bool& timedOut);
  // The list follows the tree: the cursor directory becomes current.
  void followCursor();
  // --- the handlers of the key table ---
  bool typeLetter(KeyCode key);
  bool driveKey(KeyCode key);
  bool down(KeyCode key);
  bool up(KeyCode key);
  bool toParent(KeyCode key);
  bool pageDown(KeyCode key);
  bool pageUp(KeyCode key);
  bool home(KeyCode key);
  bool end(KeyCode key);
  bool nextAtSameLevel(KeyCode key);
  bool previousAtSameLevel(KeyCode key);
  bool clearSearch(KeyCode key);
  bool dropLastLetter(KeyCode key);
  bool searchNext(KeyCode key);
  bool makeDirectoryKey(KeyCode key);
  bool rereadKey(KeyCode key);
  bool removeKey(KeyCode key);
  bool expandOneLevel(KeyCode key);
  bool expandAll(KeyCode key);
  bool collapse(KeyCode key);
  bool driveBoxKey(KeyCode key);
  bool driveInformationKey(KeyCode key);
  bool writePictureKey(KeyCode key);
  bool endWithTab(KeyCode key);
  bool endWithLayoutKey(KeyCode key);
  bool choose(KeyCode key);
  bool escape(KeyCode key);
  bool click(KeyCode key);
  bool clickAndChoose(KeyCode key);
  void makeDirectoryHere();
  void removeBelowHere();
  void rescanHere(int depthLimit);
  void collapseHere();
  void rereadWholeTree(bool recursive);
  void switchDrive(char letter);
  void writePicture();
  void restoreStartDirectory();
  bool clickRow();
  std::string currentPath() const { return fullPathOf(tree_, view_.current); }
  // An own window is opened and closed with each call, and its tree is emptied at the end. The
  // panel's window and tree stay for the next call.
  bool ownWindow() const { return placement_ != TREE_PLACE_PANEL; }
  // Without the command window the panels take the bottom rows, and the
  // hint would cover them.
  bool hintShown() const {
    return mode_ != TREE_MODE_PANEL_SHOW && keyEmulation == EMULATION_OWN && gSetup.commandWindow == 0;
  }

  int mode_;
  int placement_;
  // A reference to the caller's pointer, because the panel's window has to be found again by the
  // next call.
  Window*& window_;
  Tree& tree_;
  int layout_;
  TreeView view_;
  std::string startDir_;
  // Owned by this object while it runs; between calls in panel work the pointer is parked in
  // g_panelHint instead.
  Window* hint_ = nullptr;
  Window* previous_ = nullptr;
  // Declared before zonesInstalled_ and therefore destroyed after it, so the table still exists
  // while the installation is being undone.
  std::vector<MouseRegion> zones_;
  InstalledMouseRegions zonesInstalled_;  // the caller's table comes back when the window ends
  int windowLeft_ = 1, windowTop_ = 2, windowWidth_ = 80, windowHeight_ = 20;
  KeyCode outKey_ = 0;
  std::string chosen_;
  TreeWorkDialogs dialogs_{activeDialogs()};
};

// The geometry comes first, then the tree, then the window and last the hint. locate relies on all
// of this, since it needs a loaded tree and the number of visible rows.
void TreeWindow::openWindows(const std::string& panelPath) {
  previous_ = currentWindow;
  int cols = screenCols;
  int rows = screenRows;
  // The hint has a row for the search and drive bar and one for the keys; outside panel work a
  // third row on top shows the path. These rows are taken off the tree's height below.
  int hintRows = hintShown() ? (mode_ == TREE_MODE_PANEL_WORK ? 2 : 3) : 0;
  if (placement_ == TREE_PLACE_PANEL && g_panelTreeArea.width > 0) {
    // The layout's own place for the tree: beside the list or above it, and
    // never over the status line or another window of the layout.
    windowLeft_ = g_panelTreeArea.left;
    windowTop_ = g_panelTreeArea.top;
    windowWidth_ = g_panelTreeArea.width;
    // The layout's height is cut so that the window ends above the hint. With 25 rows, a hint of 2
    // and a top of 3, at most 25 - 2 - 3 + 1 = 21 rows remain, which is rows 3 to 23.
    windowHeight_ = std::min(g_panelTreeArea.height, rows - hintRows - windowTop_ + 1);
  } else if (placement_ == TREE_PLACE_PANEL) {
    // On 80 columns this gives column 51 and a width of 30, up to the right edge. The height below
    // leaves two more rows free at the bottom.
    windowLeft_ = cols / 2 + 11;
    windowTop_ = 3;
    windowWidth_ = cols - windowLeft_ + 1;
    windowHeight_ = rows - 2 - hintRows - windowTop_ + 1;
  } else {
    windowLeft_ = 1;
    windowWidth_ = cols;
    // The two halves meet without a gap on odd widths too: with 81 columns the left one takes
    // columns 1 to 40 and the right one starts at 41 and is 41 wide.
    if (layout_ == LAYOUT_TWO_LISTS && placement_ == TREE_PLACE_RIGHT) {
      windowLeft_ = cols / 2 + 1;
      windowWidth_ = cols - cols / 2;
    } else if (layout_ == LAYOUT_TWO_LISTS && placement_ == TREE_PLACE_LEFT) {
      windowWidth_ = cols / 2;
    }
    windowTop_ = 2;
    windowHeight_ = rows - hintRows - windowTop_ + 1;
  }
  // Two frame rows and at least one row for a directory.
  if (windowHeight_ < 3) windowHeight_ = 3;

  // An own window left its tree empty when it closed, so it always loads. An open panel window
  // still has its tree, expanded branches included, and loads again only when the panel path is on
  // another drive.
  bool reload = true;
  if (placement_ == TREE_PLACE_PANEL && window_) {
    reload = tree_.drive != driveOfPath(panelPath);
  }
  if (reload) {
    selectTreeDrive(tree_, panelPath);
    loadTree(LOAD_TREE_USE_FILE, tree_, layout_, dialogs_);
  }
  if (!window_ || ownWindow()) {
    openWindow(&window_, windowLeft_, windowTop_, windowWidth_, windowHeight_, slotAttr(COLOR_TREE),
               slotAttr(COLOR_TREE_FRAME), WIN_DOUBLE | WIN_CLEAR, nullptr);
  } else {
    // The panel's window is used again at the place and size it has; the values worked out above
    // apply only to a newly opened one. The double frame is set back to a single one by
    // closeWindows when the panel is left.
    selectWindow(window_);
    setFrameStyle(window_, WIN_DOUBLE);
  }
  // The frame takes one row at the top and one at the bottom.
  view_.rows = window_ ? window_->height - 2 : 1;
  if (view_.rows < 1) view_.rows = 1;
  // Taking the hint over empties the slot, so that the window has one owner at a time and
  // closeTreePanelHint cannot close it while it is in use here.
  if (hintRows > 0 && mode_ == TREE_MODE_PANEL_WORK && panelHint()) {
    hint_ = panelHint();
    panelHint() = nullptr;
  } else if (hintRows > 0) {
    openWindow(&hint_, 1, rows - hintRows + 1, cols, hintRows, slotAttr(COLOR_MENU), slotAttr(COLOR_MENU),
               WIN_CLEAR, nullptr);
    if (hint_) printText(1, hintRows, HINT_KEYS, cols, PRINT_NO_WRAP);
    // The tree window must be current again after the hint was opened and written, because the
    // drawing of the rows goes on there.
    if (window_) selectWindow(window_);
  }
}

// endKey must be final when this is called: it decides whether the hint stays open and which frame
// the panel gets.
void TreeWindow::closeWindows(KeyCode endKey) {
  if (!zones_.empty()) clearMouseRegions(zones_.data());
  zonesInstalled_.release();
  // Panel work that ends for another reason, such as a pause in typing, is expected to be called
  // again, and keeping the hint saves closing and opening it each time.
  bool closeHint = mode_ != TREE_MODE_PANEL_WORK || endKey == KEY_TAB || endKey == SHIFT_F3;
  if (hint_ && closeHint) closeWindowAbove(&hint_);
  if (hint_) {
    panelHint() = hint_;
    hint_ = nullptr;
  }
  if (ownWindow()) {
    closeWindowSlot(&window_);
    // This frees every node but the root, so view_ must not be used to reach a node afterwards.
    // The handlers have stored the path in chosen_ before, and only the row number is read below.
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
      // The limit has to be set before each rescan, because rescanSubtree puts it back to 0. That
      // call also switches recursive on, and it stays on.
      scanState().depthLimit = depthLimitForAncestor;
      rescanSubtree(tree_, ancestor, layout_, dialogs_);
      node = findNode(tree_, dir);
    } else if (dialogs_.askTitled(DIRECTORY_ERROR, " " + dir + ", Soll Baum neu eingelesen werden ? ",
                                  false) == Answer::Yes) {
      // Without recursion the scan reads only the directories directly below the root.
      scanState().recursive = false;
      loadTree(LOAD_TREE_SCAN, tree_, layout_, dialogs_);
      node = findNode(tree_, dir);
    }
  }
  // A directory can still be missing after the rescan: the scan leaves out names that begin with a
  // dot, and it stops at the depth limit and at other mounts. The root always exists and takes its
  // place.
  if (!node) node = tree_.root();
  // The root goes to the first row, and another directory to the second. In the panel and in the
  // right half the cursor keeps the row of the last call instead.
  int row = node == tree_.root() ? 1 : 2;
  if (placement_ == TREE_PLACE_PANEL || placement_ == TREE_PLACE_RIGHT) row = view_.cursorRow;
  view_.place(node, row);
}

void TreeWindow::drawRow(int row, TreeNode* node, bool highlighted) {
  if (!window_) return;
  int width = window_->width - 2;
  std::string text = node ? prefixOf(tree_, node) + node->name : std::string();
  // The highlight is made by changing the window's own text colour for one row, so the old colour
  // must come back before the next row is drawn.
  uint8_t saved = window_->textAttr;
  if (highlighted) window_->textAttr = slotAttr(COLOR_SELECTED_FILE);
  // The padding wipes what an earlier, longer name left in the row; a null node gives an empty
  // text and so a blank row.
  putText(text, 1, row, width - 1, PUT_PAD);
  window_->textAttr = saved;
}

void TreeWindow::drawPage() {
  beginDeferredRefresh(1);
  TreeNode* n = view_.top;
  // The loop goes through all rows even when the list ends sooner: n is then null, and the rows
  // left over are blanked.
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
  // The path occupies row 1 when the hint has three rows, which moves the search line down to row
  // 2.
  int searchRow = mode_ == TREE_MODE_PANEL_WORK || mode_ == TREE_MODE_PANEL_SHOW ? 1 : 2;
  // A long search text is cut by snprintf at the buffer's size, and putText then shows 24 columns
  // of it.
  char search[64];
  std::snprintf(search, sizeof search, "Suche : %-15s", view_.searchText.c_str());
  putText(search, 1, searchRow, 24, PUT_PAD);
  // The drive bar beside the search line: a mouse zone per letter.
  std::string bar;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // A and B are shown with or without a mapping, the other letters only with one.
    // registerMouseZones must skip exactly the same letters, or a click would switch to the wrong
    // drive.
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
  // The table is built anew before each key, since a drive switch or a change of the mappings
  // moves the zones of the drive bar.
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
    // drawHint writes the bar from column 27 counted from 1, and every letter takes three cells.
    // With A, B and C shown their zones start at 26, 29 and 32 and cover the letter and its colon.
    int col = 26;  // 0-based column of the drive bar
    int row = hint_->row + (mode_ == TREE_MODE_PANEL_WORK ? 0 : 1);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (letter > 'B' && !findDrive(letter)) continue;
      // The zone answers with the control key of its letter, so a click takes the same way through
      // driveKey as the keyboard.
      add(col, row, col + 1, row, CTRL_A + (letter - 'A'));
      col += 3;
    }
  }
  // The end mark has to be in the table before it is installed; nothing may be added to the vector
  // after that, as growing could move it in memory.
  zones_.push_back(REGION_TERMINATOR);
  zonesInstalled_.install(zones_.data());
}

KeyCode TreeWindow::nextKey(bool first, bool& timedOut) {
  timedOut = false;
  // The show mode draws the tree once: this Esc ends the loop in the first round without waiting
  // for a key.
  if (mode_ == TREE_MODE_PANEL_SHOW) return KEY_ESC;
  // A key typed while the scan or removal looked for Esc comes first.
  if (KeyCode held = takeHeldTreeKey()) return held;
  // The first key is waited for without limit, so an untouched panel does not end by itself. After
  // it, a pause of 320 ms counts as the cursor having come to rest, and run then calls
  // followCursor.
  if (mode_ == TREE_MODE_PANEL_WORK && !first) {
    KeyCode k = waitKey(MODE6_WAIT_TICKS);
    if (k == 0) timedOut = true;
    return k;
  }
  return readKey();
}

void TreeWindow::restoreStartDirectory() {
  // The caller reads the current directory back; one that has gone since
  // the start leaves the process where the tree took it.
  (void)changeDirectory(startDir_);
}

bool TreeWindow::choose(KeyCode) {
  chosen_ = currentPath();
  // Outside navigation the choice is only handed to the caller: the process goes back to the
  // directory it started in, and the path leaves through chosen.
  if (mode_ != TREE_MODE_NAVIGATE) {
    outKey_ = KEY_TAB;
    restoreStartDirectory();
    return true;
  }
  if (changeDirectory(chosen_) == 0) {
    outKey_ = KEY_ENTER;
    return true;
  }
  if (dialogs_.askTitled(DIRECTORY_ERROR, " " + chosen_ + ", Soll Baum neu eingelesen werden ? ", false) !=
      Answer::Yes) {
    // An empty chosen_ makes run return false, which tells a refused directory apart from a
    // successful Enter.
    chosen_.clear();
    outKey_ = KEY_ENTER;
    return true;
  }
  // The window stays open with a fresh tree, and the path that could not be entered is dropped so
  // that it is not returned later.
  rereadWholeTree(false);
  chosen_.clear();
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
  // The name is checked first, so mkdirAt is not called for a name that would lead to another
  // level.
  if (!oneName || fileSystem().mkdirAt(AT_CWD, path, 0777) != 0) {
    dialogs_.message(DIRECTORY_ERROR);
    return;
  }
  // Names are shown in upper case only where the file system does not
  // keep their case.
  std::string shown = tree_.upperCaseNames ? asciiUpper(name) : name;
  // The node goes straight behind its parent, before the children already listed. This keeps the
  // depth-first order, and a child of a level 2 directory gets level 3.
  TreeNode* node = tree_.insertAfter(view_.current, shown, static_cast<uint16_t>(view_.current->level + 1));
  // insertAfter has set the new node's parent, but the marks for later siblings, from which the
  // lines are drawn, still have to be worked out again.
  computeParentsAndPrefixes(tree_);
  loadTree(LOAD_TREE_WRITE, tree_, layout_, dialogs_);
  view_.moveTo(node);
}

void TreeWindow::removeBelowHere() {
  std::string path = currentPath();
  if (!directoryExists(path)) return;
  if (dialogs_.ask(" Wollen Sie alle Verzeichnisse unter ' " + path + " ' löschen ? ", false) != Answer::Yes)
    return;
  if (dialogs_.ask(" ACHTUNG, ALLE DATEIEN UND VERZEICHNISSE AB\n '" + path + "' WERDEN GELöSCHT !", false) !=
      Answer::Yes)
    return;
  // Both questions must have been answered with Yes before anything is deleted; each has No as its
  // default.
  deleteSubtrees(path, dialogs_, DialogPolicy{int(gSetup.userLevel)});
  if (view_.current == tree_.root()) {
    // For the root the disk is read again rather than the list being cut, which shows the first
    // level as it is after the removal.
    rereadWholeTree(false);
    return;
  }
  tree_.removeDescendants(view_.current);
  computeParentsAndPrefixes(tree_);
  loadTree(LOAD_TREE_WRITE, tree_, layout_, dialogs_);
}

// The limit counts levels below the cursor: from a directory on level 2, a limit of 1 lists level
// 3 and a limit of 2 also level 4, while 0 reads everything.
void TreeWindow::rescanHere(int depthLimit) {
  scanState().depthLimit = depthLimit;
  // The node itself survives the rescan, but all nodes below it are freed and made anew, so the
  // view has to be placed again.
  TreeNode* fresh = rescanSubtree(tree_, view_.current, layout_, dialogs_);
  view_.place(fresh, view_.cursorRow);
}

void TreeWindow::collapseHere() {
  if (view_.current == tree_.root()) {
    rereadWholeTree(false);
    return;
  }
  // Only the list in memory shrinks; neither the disk nor the tree file changes, so the branch is
  // back when the file is loaded again.
  tree_.removeDescendants(view_.current);
  computeParentsAndPrefixes(tree_);
  view_.place(view_.current, view_.cursorRow);
}

void TreeWindow::rereadWholeTree(bool recursive) {
  // The setting is shared and outlasts this call, so it also decides how deep a later F3 reads.
  scanState().recursive = recursive;
  loadTree(LOAD_TREE_SCAN, tree_, layout_, dialogs_);
  std::string cwd = currentDirectory();
  TreeNode* node = findNode(tree_, cwd);
  // The reload freed every node but the root, including the one under the cursor. The cursor
  // therefore goes to the process's current directory, or to the root when that is not in the
  // tree.
  view_.place(node ? node : tree_.root(), view_.cursorRow);
}

void TreeWindow::switchDrive(char letter) {
  int previous = 0;
  // Drives are counted from 1 here: A is 1, C is 3. When the drive cannot be selected, the tree
  // and the view stay as they were.
  if (selectDrive(letter - 'A' + 1, previous) != 0) {
    dialogs_.message("Laufwerk nicht bereit");
    return;
  }
  std::string dir = driveCurrentDirectory(letter);
  selectTreeDrive(tree_, dir);
  // selectTreeDrive took the letter from the path; the letter asked for replaces it, because
  // loadTree names the tree file by it.
  tree_.drive = letter;
  loadTree(LOAD_TREE_USE_FILE, tree_, layout_, dialogs_);
  const DriveMapping* drive = findDrive(letter);
  bool atRoot = drive && dir == drive->root;
  locate(dir, atRoot ? 2 : 1);
}

void TreeWindow::writePicture() {
  // The box starts with this name in the drive's root, and the user's text replaces it in the same
  // string.
  std::string path = joinPath(tree_.rootPath, "_kx_.tre");
  KeyCode k = inputBox(path, " Dateiname : ", 20, 15, 45, 256);
  if (k != KEY_ENTER || path.empty()) return;
  if (writeTreePicture(tree_, path) != 0) dialogs_.message("Datei " + path + " kann nicht geöffnet werden\n");
}

bool TreeWindow::clickRow() {
  if (!window_) return false;
  // A click to the left or right of the window leaves the tree as Tab does. One on the top frame
  // row gives row 0 and moves nothing.
  int col = mouseCol - window_->col;
  if (col < 0 || col >= window_->width) {
    outKey_ = KEY_TAB;
    return true;
  }
  int row = mouseRow - window_->row;  // the frame is row 0
  if (TreeNode* n = row >= 1 ? view_.nodeOnRow(row) : nullptr) view_.moveTo(n);
  return false;
}

// --- the key table ---

// clang-format off
const TreeWindow::Command TreeWindow::COMMANDS[] = {
    {'a', 'z', "speed search", &TreeWindow::typeLetter},
    {'A', 'Z', "speed search", &TreeWindow::typeLetter},
    {CTRL_A, CTRL_A + 25, "switch drive", &TreeWindow::driveKey},
    {DOWN, DOWN, "next directory", &TreeWindow::down},
    {RIGHT, RIGHT, "next directory", &TreeWindow::down},
    {UP, UP, "previous directory", &TreeWindow::up},
    {LEFT, LEFT, "parent directory", &TreeWindow::toParent},
    {KEY_BACKSPACE, KEY_BACKSPACE, "parent directory", &TreeWindow::toParent},
    {PGDN, PGDN, "page down", &TreeWindow::pageDown},
    {PGUP, PGUP, "page up", &TreeWindow::pageUp},
    {HOME, HOME, "root", &TreeWindow::home},
    {CTRL_BACKSPACE, CTRL_BACKSPACE, "root", &TreeWindow::home},
    {END, END, "last directory", &TreeWindow::end},
    {CTRL_PGDN, CTRL_PGDN, "next at the same level", &TreeWindow::nextAtSameLevel},
    {CTRL_PGUP, CTRL_PGUP, "previous at the same level", &TreeWindow::previousAtSameLevel},
    {ALT_D, ALT_D, "clear the search", &TreeWindow::clearSearch},
    {ALT_L, ALT_L, "drop the last letter", &TreeWindow::dropLastLetter},
    {F4, F4, "next match", &TreeWindow::searchNext},
    {F2, F2, "make a directory", &TreeWindow::makeDirectoryKey},
    {F3, F3, "read the tree again", &TreeWindow::rereadKey},
    {DEL, DEL, "remove the directories below", &TreeWindow::removeKey},
    {'+', '+', "expand one level", &TreeWindow::expandOneLevel},
    {GREY_PLUS, GREY_PLUS, "expand one level", &TreeWindow::expandOneLevel},
    {'*', '*', "expand all", &TreeWindow::expandAll},
    {GREY_STAR, GREY_STAR, "expand all", &TreeWindow::expandAll},
    {'-', '-', "collapse", &TreeWindow::collapse},
    {GREY_MINUS, GREY_MINUS, "collapse", &TreeWindow::collapse},
    {',', ',', "drive box", &TreeWindow::driveBoxKey},
    {'?', '?', "drive information", &TreeWindow::driveInformationKey},
    {ALT_P, ALT_P, "write the tree as text", &TreeWindow::writePictureKey},
    {KEY_TAB, KEY_TAB, "leave the tree", &TreeWindow::endWithTab},
    {SHIFT_TAB, SHIFT_TAB, "leave the tree", &TreeWindow::endWithTab},
    {SHIFT_F3, SHIFT_F3, "next layout", &TreeWindow::endWithLayoutKey},
    {KEY_ENTER, KEY_ENTER, "choose", &TreeWindow::choose},
    {KEY_ESC, KEY_ESC, "end", &TreeWindow::escape},
    {MOUSE_LEFT, MOUSE_LEFT, "click", &TreeWindow::click},
    {MOUSE_RIGHT, MOUSE_RIGHT, "click", &TreeWindow::click},
    {MOUSE_DOUBLE_RIGHT, MOUSE_DOUBLE_RIGHT, "click", &TreeWindow::click},
    {MOUSE_DOUBLE_LEFT, MOUSE_DOUBLE_LEFT, "double click: choose", &TreeWindow::clickAndChoose},
};
// clang-format on

const TreeWindow::Command* TreeWindow::commandFor(KeyCode key) {
  // The first matching row wins, so ranges in the table must not overlap where the handlers
  // differ.
  for (const Command& c : COMMANDS)
    if (key >= c.first && key <= c.last) return &c;
  return nullptr;
}

bool TreeWindow::typeLetter(KeyCode key) {
  if (!view_.typeLetter(static_cast<char>(key))) beep(3000, 1);
  return false;
}

bool TreeWindow::driveKey(KeyCode key) {
  // CTRL_A + 2 gives C. Under another emulation the key does nothing, but it still counts as
  // known, so it does not end the panel.
  if (keyEmulation == EMULATION_OWN) switchDrive(static_cast<char>('A' + (key - CTRL_A)));
  return false;
}

bool TreeWindow::down(KeyCode) {
  view_.down();
  return false;
}
bool TreeWindow::up(KeyCode) {
  view_.up();
  return false;
}
bool TreeWindow::toParent(KeyCode) {
  view_.toParent();
  return false;
}
bool TreeWindow::pageDown(KeyCode) {
  view_.pageDown();
  return false;
}
bool TreeWindow::pageUp(KeyCode) {
  view_.pageUp();
  return false;
}
bool TreeWindow::home(KeyCode) {
  view_.home();
  return false;
}
bool TreeWindow::end(KeyCode) {
  view_.end();
  return false;
}
bool TreeWindow::nextAtSameLevel(KeyCode) {
  view_.nextAtSameLevel();
  return false;
}
bool TreeWindow::previousAtSameLevel(KeyCode) {
  view_.previousAtSameLevel();
  return false;
}
bool TreeWindow::clearSearch(KeyCode) {
  view_.clearSearch();
  return false;
}
bool TreeWindow::dropLastLetter(KeyCode) {
  view_.dropLastLetter();
  return false;
}
bool TreeWindow::searchNext(KeyCode) {
  if (!view_.searchNext()) beep(3000, 1);
  return false;
}
bool TreeWindow::makeDirectoryKey(KeyCode) {
  makeDirectoryHere();
  return false;
}
bool TreeWindow::rereadKey(KeyCode) {
  // After an expansion recursive is on and the whole tree is read; after a collapse at the root it
  // is off and F3 reads one level.
  rereadWholeTree(scanState().recursive);
  return false;
}
bool TreeWindow::removeKey(KeyCode) {
  removeBelowHere();
  return false;
}
bool TreeWindow::expandOneLevel(KeyCode) {
  // At the root, the first level is normally listed already, so two levels are read to show
  // something new.
  rescanHere(view_.current == tree_.root() ? 2 : 1);
  return false;
}
bool TreeWindow::expandAll(KeyCode) {
  rescanHere(0);
  return false;
}
bool TreeWindow::collapse(KeyCode) {
  collapseHere();
  return false;
}

bool TreeWindow::driveBoxKey(KeyCode) {
  // The panels' drive box cannot be reached from here yet: the key is
  // taken and does nothing.
  return false;
}

bool TreeWindow::driveInformationKey(KeyCode) {
  // The drive lines in a message box until the drive information window
  // itself can be called.
  dialogs_.message(driveInformationLines());
  return false;
}

bool TreeWindow::writePictureKey(KeyCode) {
  writePicture();
  return false;
}

bool TreeWindow::endWithTab(KeyCode) {
  outKey_ = KEY_TAB;
  return true;
}

bool TreeWindow::endWithLayoutKey(KeyCode) {
  outKey_ = SHIFT_F3;
  return true;
}

bool TreeWindow::escape(KeyCode) {
  // In the full-screen placement Esc gives no key code, only 0, so the caller gets nothing to act
  // on.
  outKey_ = placement_ != TREE_PLACE_FULL ? KEY_ESC : 0;
  if (mode_ == TREE_MODE_NAVIGATE) {
    chosen_.clear();
    return true;
  }
  chosen_ = currentPath();
  restoreStartDirectory();
  return true;
}

bool TreeWindow::click(KeyCode) {
  return clickRow();
}

bool TreeWindow::clickAndChoose(KeyCode key) {
  // A click beside the window has already ended the tree with Tab. A double click on the frame
  // moves nothing and chooses the directory under the cursor.
  if (clickRow()) return true;
  return choose(key);
}

// Runs when the typing pauses in panel work. chosen_ keeps the path even when the directory cannot
// be entered, so run returns true in both cases, and the key code tells them apart.
void TreeWindow::followCursor() {
  chosen_ = currentPath();
  if (changeDirectory(chosen_) == 0) {
    outKey_ = keyEmulation != EMULATION_OWN ? CTRL_R : F3;
    return;
  }
  dialogs_.message(DIRECTORY_ERROR);
  outKey_ = 255;
}

bool TreeWindow::run(const std::string& panelPath, KeyCode& outKey, std::string& chosen) {
  outKey_ = 0;
  chosen_.clear();
  openWindows(panelPath);
  // Read before any key can switch the drive, because choose and escape return to this directory.
  startDir_ = currentDirectory();
  bool atRoot = findDrive(tree_.drive) && startDir_ == findDrive(tree_.drive)->root;
  // A start directory missing from the tree is looked for at any depth: the limit 0 reads
  // everything below its nearest listed ancestor.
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
      followCursor();
      break;
    }
    // first is already false here, so a mere change of the shift keys also starts the timed wait
    // in panel work.
    if (key == KEY_SHIFT_CHANGE) continue;
    if (keyEmulation == EMULATION_COMMANDER) {
      KeyCode endKey = 0;
      // The translation gives either another key for the table below or, through endKey, the code
      // with which the window ends at once.
      key = translateTreeKeyForCommander(key, endKey);
      if (endKey) {
        outKey_ = endKey;
        break;
      }
    }
    const Command* command = commandFor(key);
    // Only codes below 256 are passed on this way; an unknown key with a higher code is ignored
    // and the panel stays.
    if (mode_ == TREE_MODE_PANEL_WORK && key < 256 && !command) {
      // A key the tree does not know ends the panel and goes to the list.
      outKey_ = key;
      break;
    }
    if (command && (this->*command->run)(key)) break;
  }
  closeWindows(outKey_);
  outKey = outKey_;
  chosen = chosen_;
  // The result says whether there is a path in chosen; outKey has to be read in either case.
  return !chosen_.empty();
}

}  // namespace

void setPanelTreeArea(const TreeArea& area) {
  // Takes effect when the panel window is next opened; one that is already open is not moved.
  g_panelTreeArea = area;
}

void closeTreePanelHint() {
  // Nothing happens when no hint is parked, so this may be called whether or not the panel was
  // used.
  closeWindowAbove(&g_panelHint);
}

bool showTree(const std::string& panelPath, int mode, int placement, Window*& window, KeyCode& outKey,
              Tree& tree, int layout, std::string& chosen) {
  TreeWindow w(mode, placement, window, tree, layout);
  return w.run(panelPath, outKey, chosen);
}

}  // namespace kx
