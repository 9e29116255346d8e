// The command loop: set-up of its windows, the steps of one cycle, and the
// drawing the cycle does. The commands themselves are in w_select_handlers.cpp.
#include "shell/w_select.h"

#include <cstdio>

#include "config/w_setup.h"
#include "disp/showtree.h"
#include "panels/w_selbas.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "platform/unicode.h"
#include "shell/w_selalg_keybars.h"
#include "shell/w_selalg_regions.h"
#include "shell/w_select_codes.h"
#include "shell/w_select_draw.h"
#include "shell/w_select_loop.h"
#include "tui/string.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_menu.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"
#include "zipinfo/zipinfo_panel.h"

namespace kx {

LoopState& loopState() {
  static LoopState state;
  return state;
}

namespace {

int popUpCurrentOrSelection() {
  static MenuItem current = {" ^Aktuelle Datei ", nullptr, 0, nullptr, 0, 'A'};
  static MenuItem selection = {" ^Selektierte Dateien ", nullptr, 0, nullptr, 0, 'S'};
  static MenuItem* items[] = {&current, &selection, nullptr};
  static PopupMenu menu = {30, 10, 0, 0, 0, nullptr, 0, nullptr, nullptr, items};
  int result = 0;
  if (popupMenu(&menu, &result) != MENU_CHOSEN) return 0;
  return result;
}

LoopServices builtInServices() {
  LoopServices h;
  h.askCurrentOrSelection = popUpCurrentOrSelection;
  h.menuBar = [](KeyCode key) { return KeyCode(kx::menuBar(&mainMenuBar, 0, key)); };
  h.chooseDirectory = [](const std::string& path, int placement) {
    std::string chosen;
    if (!runTreeCommand(path, placement, int(gSetup.panelLayout), chosen)) chosen.clear();
    return chosen;
  };
  return h;
}

}  // namespace

LoopServices& loopServices() {
  static LoopServices services = builtInServices();
  return services;
}

void resetLoopForTesting() {
  loopServices() = builtInServices();
  loopState() = LoopState{};
}

int currentEmulation() {
  return keyEmulation;
}
int currentUserLevel() {
  return gSetup.userLevel;
}
bool commandWindowShown() {
  return gSetup.commandWindow == 0;
}
bool wideScreenMode() {
  return isWideScreenMode(gSetup.videoMode);
}

int commandLoop(int columnWidth, const std::string& mask, FileList& head, Panel& panel) {
  CommandLoop loop(columnWidth, mask, head, panel);
  return loop.run();
}

CommandLoop::CommandLoop(int columnWidth, const std::string& mask, FileList& head, Panel& panel)
    : panel_(&panel), head_(&head), columnWidth_(columnWidth), mask_(mask) {}

CommandLoop::~CommandLoop() {
  if (!started_) return;
  LoopState& s = loopState();
  (countedGlobal_ ? s.globalNesting : s.ordinaryNesting)--;
  // The setup dialogs never reach a panel of a loop that has ended.
  if (s.setupPanel == panel_ || s.setupPanel == otherPanel()) s.setupPanel = nullptr;
  closeWindows();
}

// --- geometry and windows -------------------------------------------------

Panel* CommandLoop::otherPanel() const {
  return panel_->otherNext ? panel_->otherNext : panel_->otherPrev;
}

namespace {
void setPanelRect(Panel& p, const WinRect& r) {
  p.x = r.x;
  p.y = r.y;
  p.width = r.width;
  p.height = r.height;
}

uint32_t panelWindowFlags(int style) {
  uint32_t flags = WIN_CLEAR | WIN_VSCROLL | uint32_t(style == 1 ? WIN_DOUBLE : WIN_SINGLE);
  if (currentEmulation() != EMULATION_COMMANDER) flags |= WIN_HSCROLL;
  return flags;
}

bool samePath(const Panel& a, const std::string& b) {
  return a.path == b;
}

// Whether the drive of path can be read; the directory itself may well be
// unreadable on a ready drive (its reading then shows the access error).
bool driveReady(const std::string& path) {
  int error = 0;
  const DriveMapping* drive = path.empty() ? nullptr : findDrive(driveOfPath(path));
  return drive && directorySearchable(drive->root, error);
}
// The process's directory is gone (removed from outside): the nearest
// directory above the one shown that still exists becomes current.
std::string enterNearestExisting(std::string path) {
  while (!path.empty() && changeDirectory(path) != 0) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/") return currentDirectory();
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return currentDirectory();
}
}  // namespace

void CommandLoop::applyLayoutGeometry() {
  bool half = currentEmulation() == EMULATION_COMMANDER && loopState().halfScreen;
  request_ = LayoutRequest{screenCols,           screenRows, panel_->layoutKind, currentEmulation(),
                           commandWindowShown(), half,       isGlobal()};
  screen_ = computePanelScreen(request_);
  const WinRect& t = screen_.tree;
  setPanelTreeArea(screen_.hasTree ? TreeArea{t.x, t.y, t.width, t.height} : TreeArea{});
  Panel* other = otherPanel();
  if (request_.layout == LAYOUT_TWO_LISTS && other) {
    Panel* left = isLeftPanelOf(panel_) ? panel_ : other;
    Panel* right = left == panel_ ? other : panel_;
    setPanelRect(*left, screen_.panel);
    setPanelRect(*right, screen_.second);
  } else {
    setPanelRect(*panel_, screen_.panel);
  }
  width_ = panel_->width;
  height_ = screen_.listHeight;
  panel_->rowsPerColumn = height_ - 2;
  columnWidth_ = fitColumnWidth(columnWidth_, width_);
  panel_->columnWidth = columnWidth_;
}

void CommandLoop::makeTitle(Panel& p) {
  const std::string& path = p.path;
  p.title = withTrailingSlash(path) + p.mask;
  if (&p == panel_ && hasConsole()) console().setTitle("KAVOREX " + path);
  if (p.window) {
    p.window->title = p.title.c_str();
    if (panelsShown()) redrawFrame(p);
  }
}

void CommandLoop::redrawFrame(Panel& p) {
  drawFrame(p.window.get());
  // Separators of an information area inside the panel join its frame;
  // the frame just drawn has covered their joins.
  if (screen_.info == InfoKind::Column) return;
  for (int row : infoCaptions(screen_.info, p.window->height).separatorRows)
    if (row > 0 && row < p.window->height - 1) drawSeparator(p.window.get(), 1, row);
}

void CommandLoop::setFrameStyle(Panel& p, int style) {
  if (!p.window) return;
  kx::setFrameStyle(p.window.get(), style == 1 ? WIN_DOUBLE : WIN_SINGLE);
  if (panelsShown()) redrawFrame(p);
}

void CommandLoop::openWindows() {
  makeTitle(*panel_);
  int style = panel_->layoutKind == LAYOUT_ONE_LIST ? 2 : 1;
  openWindow(&panel_->window.slot(), panel_->x, panel_->y, panel_->width, panel_->height,
             slotAttr(COLOR_MAIN), slotAttr(COLOR_MAIN_FRAME), panelWindowFlags(style),
             panel_->title.c_str());
  firstOpened_ = panel_;
  Panel* other = otherPanel();
  if (request_.layout == LAYOUT_TWO_LISTS && other) {
    makeTitle(*other);
    openWindow(&other->window.slot(), other->x, other->y, other->width, other->height, slotAttr(COLOR_MAIN),
               slotAttr(COLOR_MAIN_FRAME), panelWindowFlags(2), other->title.c_str());
    secondOpened_ = other;
    drawInfoCaptions(other->window.get(), screen_.info);
    otherState_ = OtherPanel::Redraw;
  }
  // A bar whose window cannot be had stays empty: its drawing looks for
  // the window first.
  if (screen_.info == InfoKind::Column) {
    const WinRect& r = screen_.infoWindow;
    (void)infoWindow_.open(r.x, r.y, r.width, r.height, slotAttr(COLOR_MAIN), slotAttr(COLOR_MAIN_FRAME),
                           WIN_CLEAR | WIN_SINGLE, nullptr);
    drawInfoCaptions(infoWindow_.get(), screen_.info);
  } else {
    drawInfoCaptions(panel_->window.get(), screen_.info);
  }
  if (screen_.statusRow)
    (void)statusWindow_.open(1, screen_.statusRow, screenCols, 1, slotAttr(COLOR_MAIN),
                             slotAttr(COLOR_MAIN_FRAME), WIN_CLEAR, nullptr);
  if (screen_.keyBarRow)
    (void)keyBarWindow_.open(1, screen_.keyBarRow, screenCols, screen_.keyBarRows, slotAttr(COLOR_MENU),
                             slotAttr(COLOR_MENU), WIN_CLEAR, nullptr);
  if (screen_.driveBarRow)
    (void)driveBarWindow_.open(1, screen_.driveBarRow, 52, 1, slotAttr(COLOR_SELECTED_FILE),
                               slotAttr(COLOR_SELECTED_FILE), WIN_CLEAR, nullptr);
  selectWindow(panel_->window.get());
  drawKeyBar();
  drawDriveBar();
  clearBelowHalfScreen();
}

// Emulation 1's half screen gives up the rows between the panels and the
// command line: what an earlier, taller layout left there goes.
void CommandLoop::clearBelowHalfScreen() {
  if (!request_.halfScreen || !screen_.commandLineRow) return;
  int bottom = screen_.panel.y + screen_.panel.height - 1;  // 1-based, the panels' last row
  std::string blank(size_t(screenCols), ' ');
  for (int row = bottom + 1; row < screen_.commandLineRow; ++row)
    putText(blank, 1, row - 1, screenCols - 1, PUT_ABSOLUTE);
}

void CommandLoop::closeWindows() {
  // The preview lies over the other panel's or the tree's window.
  preview_.close();
  closeTreePanelHint();
  for (WindowHandle* w : {&treeWindow_, &driveBarWindow_, &keyBarWindow_, &statusWindow_, &infoWindow_})
    w->close();
  // The panel windows go in the reverse order of their opening, whichever
  // panel is active now.
  if (secondOpened_) secondOpened_->window.close();
  if (firstOpened_) firstOpened_->window.close();
  firstOpened_ = secondOpened_ = nullptr;
}

void CommandLoop::showDeferred() {
  if (deferralLevel() != 2) return;
  endDeferredRefresh(2);
  refreshScreen();
}

bool CommandLoop::hasTreePanel() const {
  return panel_->layoutKind == LAYOUT_LIST_AND_TREE || panel_->layoutKind == LAYOUT_FILE_WINDOW;
}

void CommandLoop::showTreePanel() {
  if (!hasTreePanel() || !panelsShown()) return;
  KeyCode out = 0;
  std::string chosen;
  Window* previous = currentWindow;
  withScreenShown([&] {
    showTree(panel_->path, TREE_MODE_PANEL_SHOW, TREE_PLACE_PANEL, treeWindow_.slot(), out,
             panelTree(*panel_), panel_->layoutKind, chosen);
  });
  if (previous) selectWindow(previous);
}

// The tree has the keys: it works until a key it does not use, and the
// list follows its cursor.
KeyCode CommandLoop::treeKey() {
  KeyCode out = 0;
  std::string chosen;
  Window* previous = currentWindow;
  if (showTree(panel_->path, TREE_MODE_PANEL_WORK, TREE_PLACE_PANEL, treeWindow_.slot(), out,
               panelTree(*panel_), panel_->layoutKind, chosen) &&
      !chosen.empty())
    (void)changeDirectory(chosen);  // the refresh reads back where the process is
  if (previous) selectWindow(previous);
  refresh_ = Refresh::DirectoryMayChange;
  driveInfoForPath(panel_->path, panel_->drive);
  if (out != 0 && currentEmulation() != EMULATION_OWN) out = translateForCommander(out, false);
  return out;
}

// Emulation 1's translation of a key read by the panel or handed back by
// the tree window (emulation 2 passes only the tree's keys through it).
KeyCode CommandLoop::translateForCommander(KeyCode key, bool fromMouse) {
  CommanderState state;
  std::string name = cursorName();
  state.cursorName = name;
  state.cursorIsDirectory = cursorIsDirectory();
  state.hasSelection = panel_->selectedCount > 0;
  state.panelsHidden = panelsHidden_;
  state.functionKeySetActive = false;
  CommanderHostImpl host(*this);
  return translateCommanderKey({key, fromMouse}, commandLine_, state, host);
}

// --- drawing ----------------------------------------------------------------

namespace {
ListFrame frameOf(Panel& p, int width, int height, int columnWidth, Window* info = nullptr) {
  ListFrame f;
  f.window = p.window.get();
  f.width = width;
  f.height = height;
  f.columnWidth = columnWidth;
  f.infoWindow = currentEmulation() == EMULATION_OWN ? info : nullptr;
  return f;
}

void writeLine(Window* w, int row, const BarLine& line) {
  if (!w) return;
  Window* previous = currentWindow;
  selectWindow(w);
  uint8_t plain = w->textAttr;
  Cell* screen = screenBuffer();
  for (int col = 0; col < w->width; ++col) {
    int sc = w->col + col, sr = w->row + row - 1;
    if (sc >= screenCols || sr >= screenRows) break;
    Cell& c = screen[sr * screenCols + sc];
    bool inside = size_t(col) < line.cells.size();
    c.ch = inside ? line.cells[size_t(col)] : U' ';
    c.attr =
        inside && line.hot[size_t(col)] ? uint8_t((plain & 0xF0) | (slotAttr(COLOR_HOTKEY) & 0x0F)) : plain;
  }
  if (!isRefreshDeferred()) refreshCells(w->col, w->row + row - 1, std::min(w->width, screenCols - w->col));
  if (previous) selectWindow(previous);
}
}  // namespace

void CommandLoop::drawPage() {
  if (!panelsShown()) return;
  drawListPage(frameOf(*panel_, width_, height_, columnWidth_), *panel_, listSettings(), pageFirstNode());
}

void CommandLoop::drawCursor(bool highlight) {
  if (!panelsShown() || !cursor_) return;
  drawListEntry(frameOf(*panel_, width_, height_, columnWidth_), *panel_, listSettings(), cursor_,
                pos_.columnStart, pos_.row, highlight);
}

void CommandLoop::drawInfo(Panel& p) {
  if (!panelsShown()) return;
  Window* w = screen_.info == InfoKind::Column ? infoWindow_.get() : p.window.get();
  drawListInfo(w, screen_.info, p, listSettings(), p.cursor, loopState().ordinaryNesting);
}

void CommandLoop::drawKeyBar() {
  if (!keyBarWindow_ || !panelsShown()) return;
  if (currentEmulation() == EMULATION_COMMANDER) {
    ShiftState shift = ctrlHeld() ? ShiftState::Ctrl : altHeld() ? ShiftState::Alt : ShiftState::None;
    writeLine(keyBarWindow_.get(), 1, commanderKeyBar(shift, nullptr));
    return;
  }
  writeLine(keyBarWindow_.get(), 1, renderHotText(ownKeyBarText()[0]));
  writeLine(keyBarWindow_.get(), 2, renderHotText(ownKeyBarText()[1]));
}

namespace {
std::string driveLetters() {
  std::string letters = "AB";
  for (const DriveMapping& d : driveTable())
    if (d.letter > 'B') letters += d.letter;
  return letters;
}
}  // namespace

void CommandLoop::drawDriveBar() {
  if (!driveBarWindow_ || !panelsShown()) return;
  std::string text = "?";
  for (char letter : driveLetters()) {
    text += ' ';
    text += letter;
  }
  writeLine(driveBarWindow_.get(), 1, renderHotText(text));
}

void CommandLoop::showStatus() {
  std::string name = cursorName();
  std::string text;
  if (isGlobal()) {
    text = entryFullPath(cursor_);
    if (charCount(text) < 80) text.append(80 - charCount(text), ' ');
  } else {
    const std::string& path = panel_->path;
    text = withTrailingSlash(path) + name;
    if (charCount(text) > 80) text = text.substr(0, byteOffsetOfChar(text, 80));
  }
  if (currentEmulation() != EMULATION_OWN || !panelsShown() || !statusWindow_) return;
  Window* previous = currentWindow;
  selectWindow(statusWindow_.get());
  putText(text, 1, 1, screenCols - 1, PUT_PAD);
  if (previous) selectWindow(previous);
}

void CommandLoop::activateMouseRegions() {
  regions_ = panelMouseRegions(request_, screen_, driveLetters());
  regionsInstalled_.install(regions_.data());
}

// The bottom frame line holds the horizontal scroll bar and, in the layouts
// whose counters are inside the panel, the nesting counter and the label
// over it: the bar is drawn first and the information always after it, so
// the line looks the same whichever of them a cycle had to draw.
void CommandLoop::drawScrollPositionAndInfo() {
  int percent = (cursor_ == head_->first || count_ == 0) ? 0 : (pos_.index + 1) * 100 / count_;
  if (percent != lastScrollPercent_ && panel_->window && panelsShown()) {
    drawScrollBars(panel_->window.get(), percent);
    lastScrollPercent_ = percent;
  }
  drawInfo(*panel_);
}

// --- cursor helpers -------------------------------------------------------

ListGeometry CommandLoop::geometry() const {
  return ListGeometry{count_, width_, height_, columnWidth_, isLongFormat(*panel_)};
}

FileNode* CommandLoop::nodeAtOffset(FileNode* from, int delta) const {
  FileNode* n = from;
  for (; n && delta > 0; --delta) n = n->next;
  for (; n && delta < 0; ++delta) n = n->prev;
  return n;
}

FileNode* CommandLoop::pageFirstNode() const {
  if (!cursor_) return head_->first;
  int back = pos_.index - pageFirstIndex(geometry(), pos_);
  FileNode* first = nodeAtOffset(cursor_, -back);
  return first ? first : head_->first;
}

void CommandLoop::setCursor(const ListCursor& c) {
  // The list's index finds the node at once, End and Home of a million
  // entries included.
  FileNode* moved = c.index >= 0 ? nodeAt(*head_, static_cast<size_t>(c.index)) : nullptr;
  cursor_ = moved ? moved : head_->first;
  pos_ = c;
}

int CommandLoop::indexOf(const FileNode* node) const {
  int i = 0;
  for (FileNode* n = head_->first; n; n = n->next, ++i)
    if (n == node) return i;
  return -1;
}

void CommandLoop::countEntries() {
  count_ = static_cast<int>(listLength(*head_));
}

std::string CommandLoop::cursorName() const {
  if (!cursor_ || !cursor_->entry || !cursor_->entry->name || isPlaceholder(cursor_)) return {};
  return cursor_->entry->name;
}

bool CommandLoop::cursorIsDirectory() const {
  return cursor_ && cursor_->entry && !isPlaceholder(cursor_) && isDirectory(cursor_->entry);
}

// --- the cycle ----------------------------------------------------------------

void CommandLoop::updateOtherPanel() {
  Panel* o = otherPanel();
  if (!o || panel_->layoutKind != LAYOUT_TWO_LISTS) {
    otherState_ = OtherPanel::Nothing;
    return;
  }
  if (otherState_ == OtherPanel::ReadIfSame)
    otherState_ = samePath(*o, panel_->path) ? OtherPanel::Read : OtherPanel::Nothing;
  if (otherState_ == OtherPanel::Read || otherState_ == OtherPanel::Redraw) {
    if (refresh_ == Refresh::Read) panel_->path = currentDirectory();
    makeTitle(*o);
    if (driveReady(o->path) && changeDirectory(o->path) == 0) {
      if (otherState_ == OtherPanel::Read || refresh_ == Refresh::Read) {
        withScreenShown([&] { readDirectory(o->list, o->mask, *o, listSettings()); });
        otherReadThisCycle_ = true;
      }
      o->cursor = o->list.first;
      o->cursorIndex = 0;
      o->cursorRow = 1;
      o->columnStart = 1;
      if (!otherKeptCursor_.empty()) placeOtherCursor(*o);
      // Under the preview the other panel is drawn when the preview closes.
      if (panelsShown() && !preview_.isOpen()) {
        int cw = fitColumnWidth(o->columnWidth ? o->columnWidth : 13, o->width);
        ListGeometry g{o->cursorIndex + 1, o->width, height_, cw, isLongFormat(*o)};
        int back =
            o->cursorIndex - pageFirstIndex(g, ListCursor{o->cursorIndex, o->cursorRow, o->columnStart});
        FileNode* first = o->cursor;
        for (; first && first->prev && back > 0; --back) first = first->prev;
        drawListPage(frameOf(*o, o->width, height_, cw), *o, listSettings(), first ? first : o->list.first);
        drawInfo(*o);
      }
      // Back to this panel's directory, which was entered before.
      (void)changeDirectory(panel_->path);
    }
  }
  otherState_ = OtherPanel::Nothing;
}

void CommandLoop::placeCursorOnReading() {
  FileNode* found = nullptr;
  if (placeByName_) {
    for (FileNode* n = head_->first; n && !found; n = n->next)
      if (!isPlaceholder(n) && n->entry->name && placeName_ == n->entry->name) found = n;
  } else {
    const std::string& remembered = driveMemory_[size_t(driveOfPath(panel_->path) - 'A')];
    if (!remembered.empty()) found = findMatching(head_->first, remembered);
  }
  int index = found ? indexOf(found) : -1;
  if (index < 0) {
    cursor_ = head_->first;
    pos_ = ListCursor{};
    return;
  }
  cursor_ = found;
  pos_ = placeCursor(geometry(), index);
}

void CommandLoop::readPanelAgain() {
  panel_->path = currentDirectory();
  makeTitle(*panel_);
  setFrameStyle(*panel_, panel_->layoutKind == LAYOUT_ONE_LIST ? 2 : (treeFocus_ ? 2 : 1));
  // The other panel read the same directory a moment ago in this cycle:
  // the two share that reading.
  Panel* other = otherPanel();
  bool share = otherReadThisCycle_ && other && head_ == &panel_->list && !inArchive() &&
               readingServesBoth(*other, *panel_, gSetup.userLevel);
  withScreenShown([&] {
    if (share)
      shareReading(*head_, *panel_, other->list, *other);
    else if (inArchive())
      listArchive(*head_, *panel_, activeDialogs(), gSetup.sortOrder);
    else
      readDirectory(*head_, panel_->mask, *panel_, listSettings());
  });
  countEntries();
  placeCursorOnReading();
  lastScrollPercent_ = -1;
  showTreePanel();
}

void CommandLoop::applyRefresh() {
  if (refresh_ == Refresh::Idle) return;
  if (refresh_ != Refresh::Redraw) {
    if (!isGlobal()) {
      std::string shown = panel_->path;
      panel_->path = currentDirectory();
      if (panel_->path.empty()) panel_->path = enterNearestExisting(shown);
      // The panel takes the directory the process is in after each change,
      // whether the change worked or not.
      if (!driveReady(panel_->path)) {
        (void)changeDirectory(driveCurrentDirectory('C'));
        panel_->path = currentDirectory();
      }
      if (refresh_ == Refresh::NestedEnded && !rememberedPath_.empty()) {
        (void)changeDirectory(rememberedPath_);
        panel_->path = currentDirectory();
      }
    }
    driveInfoForPath(panel_->path, panel_->drive);
    // A global list has no directory to read again: it is recounted,
    // sorted and redrawn like an unchanged directory.
    bool unchanged = rememberedPath_ == panel_->path || isGlobal();
    if (unchanged && (refresh_ != Refresh::Read || isGlobal())) {
      if (refresh_ == Refresh::Recount) recountSelection(head_->first, *panel_);
      if (refresh_ == Refresh::Sort) resort(*head_, gSetup.sortOrder);
      refresh_ = Refresh::Redraw;
    } else {
      readPanelAgain();
      placeByName_ = false;
      refresh_ = Refresh::Redraw;
    }
  }
  columnWidth_ = fitColumnWidth(columnWidth_, width_);
  if (isLongFormat(*panel_)) pos_.columnStart = 1;
  drawPage();
  refresh_ = Refresh::Idle;
}

namespace {
// Emulation 1's command line gives the panel the keys of its translation:
// F9, Ctrl+F1 … and shift changes (the key bar follows them) always; while
// the line is empty also the cursor keys, INS and DEL, which edit a line
// that holds text. What was typed stays when editing resumes.
constexpr unsigned COMMANDER_LINE_FLAGS =
    EDIT_END_MOVES | EDIT_END_SHIFT | EDIT_END_EDIT_KEYS_WHEN_EMPTY | EDIT_KEEP_PRESET | EDIT_START_STORED;
}  // namespace

KeyCode CommandLoop::readCommandKey() {
  if (treeFocus_ && hasTreePanel()) return treeKey();
  if (currentEmulation() != EMULATION_COMMANDER) return readKey();
  std::string prompt = panel_->path;
  KeyCode key = editCommandLineWithFlags(commandLine_, prompt.c_str(), 1, screen_.commandLineRow, screenCols,
                                         76, COMMANDER_LINE_FLAGS);
  return translateForCommander(key, key == MOUSE_LEFT || key == MOUSE_RIGHT);
}

// The menu bar sees every key first: Alt with a menu's letter opens it and
// the chosen item's code replaces the key.
KeyCode CommandLoop::throughMenuBar(KeyCode key) {
  if (key == 0 || !panelsShown() || !loopServices().menuBar) return key;
  return loopServices().menuBar(key);
}

// The setup dialogs talk back through the panel's pending state and key.
KeyCode CommandLoop::takePendingKey(KeyCode key) {
  refresh_ = Refresh(panel_->pendingState);
  // Taken once: emulations 1 and 2 do not clear it at the start of a
  // cycle, and a state left standing would read or sort the list again on
  // every key after it.
  panel_->pendingState = int(Refresh::Idle);
  if (panel_->pendingKey == 0) return key;
  // In emulations 1 and 2 a pending letter waits for its quick search; the
  // rebuild a setup change asks for comes in every emulation.
  if (panel_->pendingKey != cmd::RESTART && currentEmulation() != EMULATION_OWN &&
      currentEmulation() == emulationAtRead_)
    return key;
  key = panel_->pendingKey;
  panel_->pendingKey = 0;
  return key;
}

KeyCode CommandLoop::resolvePair(KeyCode key) {
  return resolveCommandPair(key, panel_->selectedCount > 0, [] {
    return loopServices().askCurrentOrSelection ? loopServices().askCurrentOrSelection() : 0;
  });
}

void CommandLoop::storeCursorInPanel() {
  panel_->cursor = cursor_;
  panel_->cursorIndex = pos_.index;
  panel_->cursorRow = pos_.row;
  panel_->columnStart = pos_.columnStart;
}

namespace {
// Keys that only move the cursor, look for a name or end the loop: the
// two panels of one directory may go on sharing its nodes.
bool onlyMovesTheCursor(KeyCode key) {
  switch (key) {
    case 0:
    case KEY_ESC:
    case DOWN:
    case UP:
    case RIGHT:
    case LEFT:
    case PGDN:
    case PGUP:
    case HOME:
    case END:
    case KEY_TAB:
    case SHIFT_TAB:
    case MOUSE_LEFT:
    case KEY_WHEEL_UP:
    case KEY_WHEEL_DOWN:
    case ALT_G:
    case cmd::QUICK_SEARCH_LETTER:
      return true;
    default:
      return false;
  }
}
}  // namespace

// The panels of one directory share its nodes until a command that may
// change marks, order or links comes, or a menu or dialog has left the
// list to be sorted or read again. Then the other panel takes a copy, so
// that this loop's cursor and what its command holds stay where they are;
// the other panel's cursor goes with its copy.
void CommandLoop::stopSharingNodesFor(KeyCode key) {
  if (onlyMovesTheCursor(key) && (refresh_ == Refresh::Idle || refresh_ == Refresh::Redraw)) return;
  Panel* other = otherPanel();
  if (other && sharesNodes(other->list)) takeOwnNodes(*other);
  if (head_ != &panel_->list || !sharesNodes(*head_)) return;
  storeCursorInPanel();
  takeOwnNodes(*panel_);
  cursor_ = panel_->cursor;
}

// Everything the cycle draws before it reads a key; it reaches the
// terminal at once, just before the key is read.
void CommandLoop::drawCycle() {
  beginDeferredRefresh(2);
  if (currentWindow) currentWindow->helpTopic = currentEmulation() == EMULATION_COMMANDER ? 500 : 0;
  // Reading the directory again redraws the tree window below the preview.
  if (hasTreePanel() && refresh_ != Refresh::Idle) preview_.forget();
  otherReadThisCycle_ = false;
  updateOtherPanel();
  applyRefresh();
  otherReadThisCycle_ = false;
  storeCursorInPanel();
  showStatus();
  drawCursor(true);
  rememberedPath_ = panel_->path;
  if (!panel_->path.empty()) driveMemory_[size_t(driveOfPath(panel_->path) - 'A')] = cursorName();
  drawScrollPositionAndInfo();
  activateMouseRegions();
  emulationAtRead_ = currentEmulation();
  showDeferred();
}

bool CommandLoop::start() {
  LoopState& s = loopState();
  if (s.nesting() >= MAX_LOOP_NESTING) return false;
  countedGlobal_ = isGlobal();
  (countedGlobal_ ? s.globalNesting : s.ordinaryNesting)++;
  started_ = true;
  if (currentEmulation() == EMULATION_XTREE && panel_->layoutKind == LAYOUT_FILE_WINDOW)
    panel_->layoutKind = LAYOUT_LIST_AND_TREE;
  // The windows of the loop reach the terminal together with the first
  // cycle's drawing, in one write.
  beginDeferredRefresh(2);
  if (panelsShown()) kx::menuBar(&mainMenuBar, 1, 0);
  panel_->mask = mask_;
  applyLayoutGeometry();
  openWindows();
  showTreePanel();
  refresh_ = Refresh::DirectoryMayChange;
  for (std::string& m : driveMemory_) m.clear();
  setCursorShape(2);
  countEntries();
  cursor_ = head_->first;
  pos_ = ListCursor{};
  if (s.keepPanels) takeKeptCursor();
  // The panel's directory was read just before the loop: read it again only
  // to place the cursor on a kept entry.
  if (!placeByName_ && head_->first) rememberedPath_ = panel_->path;
  return true;
}

int CommandLoop::run() {
  if (!start()) return 0;
  while (!quit_) {
    // A resize that came while the screen was being built (its event
    // taken by a keyboard look of the directory reading) is still owed a
    // rebuild; the key read next must not be spent on it.
    if (hasConsole() && console().takeResizePending()) {
      rebuildAfterResize();
      break;
    }
    drawCycle();
    autoviewRest();
    if (loopServices().beforeKey) loopServices().beforeKey(*panel_, cursor_);
    KeyCode key = readCommandKey();
    if (hasConsole() && console().takeResizePending()) {
      // The key came with the resize: it acts on the rebuilt screen.
      if (key != KEY_SHIFT_CHANGE) keepKey(key);
      rebuildAfterResize();
      break;
    }
    loopState().setupPanel = panel_;
    if (currentEmulation() == EMULATION_OWN) {
      panel_->pendingState = int(Refresh::Idle);
      panel_->pendingKey = 0;
    }
    if (key == KEY_SHIFT_CHANGE) {
      drawKeyBar();
      continue;
    }
    // The key's way to its command.
    key = throughMenuBar(key);
    key = takePendingKey(key);
    key = resolvePair(key);
    key = resolveBeforeDispatch(key);
    stopSharingNodesFor(key);
    dispatch(key);
  }
  return result_;
}

}  // namespace kx
