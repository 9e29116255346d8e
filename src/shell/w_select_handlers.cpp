// The commands of the panel key table that this loop carries out itself:
// cursor movement, directories, drives, panels, selection, masks, nested
// loops and the end of the loop.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "config/w_setup.h"
#include "config/w_setup_dialogs.h"
#include "panels/w_selbas.h"
#include "panels/w_sellst_display.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/unicode.h"
#include "shell/w_select_codes.h"
#include "shell/w_select_draw.h"
#include "shell/w_select_loop.h"
#include "tui/dialogs.h"
#include "tui/string.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_help.h"
#include "tui/w_menu.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

std::string lower(std::string s) {
  // The cast matters for names with bytes above 127: a negative char is not a valid argument for
  // tolower.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The quick search compares names without regard to case: it is a search
// the user types, whatever the file system keeps.
bool quickMatch(const FileNode* n, const std::string& lowerPattern) {
  if (isPlaceholder(n) || !n->entry || !n->entry->name) return false;
  return matchMaskList(lowerPattern, lower(n->entry->name)) != 0;
}

// Why a directory could not be entered (the error of the change).
void reportDirectoryError(const std::string& path, int error) {
  // The error is a negated errno value, hence the minus signs; any value not listed here gets the
  // general directory error.
  std::string why = error == -EACCES || error == -EPERM     ? " : Zugriff verweigert"
                    : error == -ENOENT || error == -ENOTDIR ? " nicht gefunden"
                                                            : " : Verzeichnisfehler";
  activeDialogs().message("\nVerzeichnis " + nameInDialog(path) + why);
}

// A letter without a mapping counts as not ready, and so does one whose root directory cannot be
// searched.
bool driveIsReady(char letter) {
  const DriveMapping* d = findDrive(letter);
  int error = 0;
  return d && directorySearchable(d->root, error);
}

// Only the first word of the setup field is looked up, so arguments do not disturb the test: "  vi
// -R" checks "vi". A field that is empty or holds only blanks is not usable.
bool programUsable(const char* field, size_t size) {
  std::string program = setupText(field, size);
  size_t start = program.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  program = program.substr(start, program.find(' ', start) - start);
  return commandExists(program);
}

// The " Drive Information " window: one line per ready drive, until a key.
void driveInformationWindow() {
  std::string text = driveInformationLines();
  std::vector<std::string> lines;
  size_t width = 20;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // The width is counted in characters, not bytes, so names with multibyte letters do not widen
    // the window.
    width = std::max(width, charCount(lines.back()));
    start = end + 1;
  }
  // Four cells go to the frame and a margin: a longest line of 30 characters gives a window of 34.
  // On a small screen both sizes are cut, and lines beyond h - 2 are not shown.
  int w = std::min(int(width) + 4, screenCols);
  int h = std::min(int(lines.size()) + 2, screenRows);
  WindowHandle box;
  if (box.open((screenCols - w) / 2 + 1, (screenRows - h) / 2 + 1, w, h, slotAttr(COLOR_MESSAGE),
               slotAttr(COLOR_MESSAGE), WIN_DOUBLE | WIN_CLEAR | WIN_SHADOW, " Drive Information ") != 0)
    return;
  for (size_t i = 0; i < lines.size() && int(i) < h - 2; ++i)
    putText(lines[i], 2, int(i) + 1, w - 4, PUT_PAD);
  KeyCode k;
  // A change of the shift keys alone must not close the window.
  do k = readKey();
  while (k == KEY_SHIFT_CHANGE);
}

}  // namespace

// --- emulation 1's host -------------------------------------------------------

int CommanderHostImpl::askCurrentOrSelection() {
  return loopServices().askCurrentOrSelection ? loopServices().askCurrentOrSelection() : 0;
}

int CommanderHostImpl::askRenameOrMove() {
  static MenuItem rename = {"^Rename", nullptr, 0, nullptr, 68, 'R'};
  static MenuItem moveItem = {"^Move", nullptr, 0, nullptr, 71, 'M'};
  static MenuItem* items[] = {&rename, &moveItem, nullptr};
  static PopupMenu menu = {30, 10, 0, 0, 0, nullptr, 0, nullptr, nullptr, items};
  int result = 0;
  // Leaving the menu without a choice gives 0, like a missing service in askCurrentOrSelection.
  return popupMenu(&menu, &result) == MENU_CHOSEN ? result : 0;
}

void CommanderHostImpl::setSortOrder(int order) {
  gSetup.sortOrder = unsigned(order);
}
void CommanderHostImpl::setPendingState(Refresh state) {
  loop_.panel_->pendingState = int(state);
}
void CommanderHostImpl::setPendingKey(KeyCode key) {
  loop_.panel_->pendingKey = key;
}

void CommanderHostImpl::toggleSetupLayout() {
  int next = gSetup.panelLayout == LAYOUT_ONE_LIST ? LAYOUT_TWO_LISTS : LAYOUT_ONE_LIST;
  gSetup.panelLayout = unsigned(next);
}

void CommanderHostImpl::hidePanels() {
  // The picture has to be saved before the buffer is blanked below, since showPanels brings the
  // panels back from it.
  loop_.hiddenScreen_ = saveScreen();
  console().showPreviousScreen(true);
  Cell* screen = screenBuffer();
  for (int i = 0; i < screenCols * screenRows; ++i) screen[i] = Cell{};
  refreshScreen();
  loop_.panelsHidden_ = true;
}

void CommanderHostImpl::showPanels() {
  console().showPreviousScreen(false);
  if (loop_.hiddenScreen_) restoreScreen(loop_.hiddenScreen_);
  // The pointer is dropped after use, so a second call does not restore the same picture again.
  loop_.hiddenScreen_ = nullptr;
  loop_.panelsHidden_ = false;
}

void CommanderHostImpl::toggleHalfScreen() {
  loopState().halfScreen = !loopState().halfScreen;
}

// --- before the dispatch --------------------------------------------------------

KeyCode CommandLoop::resolveBeforeDispatch(KeyCode key) {
  // A key whose editor or viewer cannot be started is exchanged for its substitute before the key
  // table sees it, for example 'e' for 'f' and 'v' for 'z'. Mouse keys go through handleClick,
  // which sets the cursor and may change the key.
  switch (key) {
    case 'e':
    case 'E':
      return programUsable(gSetup.editor, sizeof gSetup.editor) ? key : 'f';
    case 'v':
      return programUsable(gSetup.viewer, sizeof gSetup.viewer) ? key : 'z';
    case ALT_E:
      return programUsable(gSetup.editor, sizeof gSetup.editor) ? key : ALT_F;
    case ALT_V:
      return programUsable(gSetup.viewer, sizeof gSetup.viewer) ? key : ALT_Z;
    case MOUSE_DOUBLE_RIGHT:
    case MOUSE_DOUBLE_LEFT:
    case MOUSE_RIGHT:
    case MOUSE_LEFT:
      handleClick(key);
      return key;
    default:
      return key;
  }
}

bool CommandLoop::handleClick(KeyCode& key) {
  // The range includes the frame: x is the first interior cell, so with x 2 and width 40 it runs
  // from 1 to 40. A click outside it goes to the other list, and the offsets are taken only after
  // that switch because they depend on the new panel_.
  int left = panel_->x - 1, right = panel_->x - 1 + panel_->width - 1;
  if ((mouseCol < left || mouseCol > right) && panel_->layoutKind == LAYOUT_TWO_LISTS) switchPanels();
  int colOffset = mouseCol - panel_->x;
  int rowOffset = mouseRow - panel_->y;
  int index = entryAtOffset(geometry(), pos_, colOffset, rowOffset);
  if (index < 0) {
    // A click that hits no entry becomes key 0, and the cursor stays where it was.
    key = 0;
    return false;
  }
  // clickToggled needs this position to put the bar back after marking the clicked entry.
  clickPrevious_ = pos_;
  drawCursor(false);
  ListCursor c;
  c.index = index;
  c.row = rowOffset + 1;
  // Rounds down to the start of the clicked column: offset 30 with columns of 13 cells gives 2 *
  // 13 + 1 = 27.
  c.columnStart = colOffset / columnWidth_ * columnWidth_ + 1;
  setCursor(c);
  // Asked only after setCursor, so the answer is about the clicked entry. A double click on a
  // directory then acts as another key than one on a file.
  bool directory = cursorIsDirectory();
  if (key == MOUSE_DOUBLE_LEFT) key = directory ? KEY_ENTER : 'q';
  if (key == MOUSE_DOUBLE_RIGHT) key = directory ? MOUSE_RIGHT : 'o';
  return true;
}

// --- the handlers of the key table ---------------------------------------------

void CommandLoop::cursorDown(KeyCode) {
  move(moveDown);
}
void CommandLoop::cursorUp(KeyCode) {
  move(moveUp);
}
void CommandLoop::cursorPageDown(KeyCode) {
  move(movePageDown);
}
void CommandLoop::cursorPageUp(KeyCode) {
  move(movePageUp);
}
void CommandLoop::cursorHome(KeyCode) {
  move(moveHome);
}
void CommandLoop::cursorEnd(KeyCode) {
  move(moveEnd);
}

void CommandLoop::enterKey(KeyCode key) {
  // In a global list Enter marks the entry even if it is a directory, as it does for files
  // elsewhere.
  if (cursorIsDirectory() && !isGlobal())
    enterOrLeave(key);
  else
    toggleAndDown();
}

void CommandLoop::parentDirectory(KeyCode key) {
  if (!isGlobal()) enterOrLeave(key);
}

void CommandLoop::rootDirectory(KeyCode) {
  if (isGlobal() || inArchive()) return;
  // The root is that of the drive mapping for the panel's path, which need not be the root of the
  // file system.
  const DriveMapping* d = findDrive(driveOfPath(panel_->path));
  if (d && changeDirectory(d->root) == 0) refresh_ = Refresh::Read;
}

void CommandLoop::invertAll(KeyCode) {
  invertSelection(head_->first, *panel_);
  refresh_ = Refresh::Recount;
}

void CommandLoop::clearAll(KeyCode) {
  clearSelection(head_->first, *panel_);
  refresh_ = Refresh::Recount;
}

void CommandLoop::endForUserMenu(KeyCode) {
  quit_ = true;
  result_ = cmd::PANELS_MENU_RESTART;
}

// The screen is built again with the new settings; the panels come back on
// the same directories and cursor entries.
void CommandLoop::endForRestart(KeyCode) {
  rebuildAfterResize();
}

void CommandLoop::driveInformation(KeyCode) {
  if (!isGlobal()) driveInformationWindow();
}

void CommandLoop::selectByMask(KeyCode) {
  selectForm(false);
}
void CommandLoop::invertByMask(KeyCode) {
  selectForm(true);
}

void CommandLoop::readAgain(KeyCode) {
  refresh_ = Refresh::Read;
}

void CommandLoop::nextLayoutKey(KeyCode) {
  // The preview stands where the layout's windows are.
  if (preview_.isOpen()) return;
  stepLayout(false);
}
void CommandLoop::applySetupLayout(KeyCode) {
  stepLayout(true);
}

void CommandLoop::repeatQuickSearch(KeyCode) {
  // With no earlier search the text is empty and quickSearch returns at once.
  quickSearch(lower(loopState().searchText));
}

void CommandLoop::quickSearchLetter(KeyCode) {
  // Only codes 1 to 255 can be a letter to search for; 'm' becomes the mask "m*". The pending key
  // is cleared after the search so that it is not used twice.
  if (panel_->pendingKey <= 0 || panel_->pendingKey >= 256) return;
  quickSearch(std::string(1, char(panel_->pendingKey)) + "*");
  panel_->pendingKey = 0;
}

void CommandLoop::writeListFile(KeyCode) {
  writeList(head_->first, *panel_, "_KX_.LST", listSettings());
}

void CommandLoop::clickMoved(KeyCode) {
  refresh_ = Refresh::Redraw;
}

// The wheel moves through the list under the pointer, three entries a step.
void CommandLoop::wheelScroll(KeyCode key) {
  int left = panel_->x - 1, right = panel_->x - 1 + panel_->width - 1;
  if ((mouseCol < left || mouseCol > right) && panel_->layoutKind == LAYOUT_TWO_LISTS) switchPanels();
  // Each step is a full move of its own, so near an end of the list the steps left over do
  // nothing.
  for (int step = 0; step < 3; ++step) move(key == KEY_WHEEL_UP ? moveUp : moveDown);
}

void CommandLoop::clickToggled(KeyCode) {
  // handleClick has already put the cursor on the clicked entry, so that one is marked; then the
  // bar returns to where it stood before the click.
  if (!isPlaceholder(cursor_) && !isDotDot(cursor_)) toggleSelection(cursor_, *panel_);
  setCursor(clickPrevious_);
  refresh_ = Refresh::Redraw;
}

// --- cursor ---------------------------------------------------------------------

void CommandLoop::move(MoveEffect (*step)(const ListGeometry&, ListCursor&), bool redrawOldLine) {
  // The step works on a copy, because pos_ must still name the old line while drawCursor(false)
  // takes the bar off it. A step without effect leaves both the screen and pos_ alone.
  ListCursor c = pos_;
  MoveEffect effect = step(geometry(), c);
  if (effect == MoveEffect::None) return;
  if (redrawOldLine) drawCursor(false);
  setCursor(c);
  // PageAtOnce is drawn here and now, while Page only notes a redraw for the loop.
  if (effect == MoveEffect::PageAtOnce) drawPage();
  if (effect == MoveEffect::Page) refresh_ = Refresh::Redraw;
}

void CommandLoop::toggleAndDown(KeyCode) {
  if (cursor_ && !isPlaceholder(cursor_) && !isDotDot(cursor_)) toggleSelection(cursor_, *panel_);
  // This shows the new mark and takes the bar off in one go, so move is told not to draw the old
  // line again.
  drawCursor(false);
  move(moveDown, false);
}

void CommandLoop::quickSearch(const std::string& pattern) {
  if (pattern.empty() || !cursor_) return;
  // Stored before the search starts, so the repeat command can use the pattern even when nothing
  // matched this time.
  loopState().searchText = pattern;
  std::string p = lower(pattern);
  // The index counts along with the node and must name the found one when the loop breaks. The
  // search begins behind the cursor, so repeating it goes on to the next match.
  int index = pos_.index + 1;
  FileNode* found = nullptr;
  for (FileNode* n = cursor_->next; n; n = n->next, ++index)
    if (quickMatch(n, p)) {
      found = n;
      break;
    }
  bool fromFirst = false;
  if (!found) {
    // The second pass starts at the head and may come back to the cursor entry itself. With the
    // cursor on 7 and the only match on 3, the first pass finds nothing and this one ends with
    // index 3.
    fromFirst = true;
    index = 0;
    for (FileNode* n = head_->first; n; n = n->next, ++index)
      if (quickMatch(n, p)) {
        found = n;
        break;
      }
  }
  if (!found) return;
  drawCursor(false);
  // This changes pos_ directly, so the old line is drawn before it and cursor_ is set right after
  // it; otherwise index and node would name different entries.
  moveToFound(geometry(), pos_, index, fromFirst);
  cursor_ = found;
  refresh_ = Refresh::Redraw;
}

// --- directories and drives -----------------------------------------------------

void CommandLoop::enterOrLeave(KeyCode key) {
  if (inArchive()) return enterOrLeaveArchiveFolder(key);
  std::string name = cursorName();
  // Backspace leaves the directory whatever entry the cursor is on; other keys do so only on "..".
  bool leaving = key == KEY_BACKSPACE || name == "..";
  std::string target;
  if (leaving) {
    // The name of the directory being left is kept for placing the cursor after the next reading:
    // going up from "/a/b" looks for "b" in "/a". An empty name turns this placing off.
    placeName_ = lastComponent(panel_->path);
    placeByName_ = !placeName_.empty();
    target = parentPath(panel_->path);
  } else {
    target = withTrailingSlash(panel_->path) + name;
  }
  if (int error = changeDirectory(target); error != 0) {
    // A directory that cannot be entered leaves the panel as it is.
    placeByName_ = false;
    reportDirectoryError(target, error);
    return;
  }
  refresh_ = Refresh::Read;
  // The path is taken from the process after the change, not from target, which may still contain
  // parts such as "..".
  panel_->path = currentDirectory();
  quit_ = false;
}

void CommandLoop::changeDrive(KeyCode key) {
  // Ctrl+Z suspends where the key table gives it no drive to change to:
  // in the COMMANDER and XTREE layouts, in archive panels and global lists.
  if (key == CTRL_A + 25 && (currentEmulation() != EMULATION_OWN || inArchive() || isGlobal())) {
    suspendToShell();
    return;
  }
  if (currentEmulation() != EMULATION_OWN || inArchive() || isGlobal()) return;
  // The control keys follow the alphabet: CTRL_A + 2 gives 'C', which selectDrive below gets as
  // number 3.
  char letter = char('A' + (key - CTRL_A));
  int previous = 0;
  // The readiness test comes first, so a drive that fails it is never selected.
  if (!driveIsReady(letter) || selectDrive(letter - 'A' + 1, previous) != 0) {
    showMessage("Laufwerk nicht bereit");
    return;
  }
  // A name remembered from the old drive must not place the cursor in the new list.
  placeByName_ = false;
  refresh_ = Refresh::Read;
}

void CommandLoop::driveBox(KeyCode) {
  // A and B are offered whether or not they are mapped; the table adds only letters above B, so
  // neither appears twice.
  std::string letters = "AB";
  for (const DriveMapping& d : driveTable())
    if (d.letter > 'B') letters += d.letter;
  std::string text;
  for (char l : letters) {
    text += l;
    text += ": ";
  }
  WindowHandle box;
  int width = int(text.size()) + 3;
  if (width > screenCols) width = screenCols;
  if (box.open((screenCols - width) / 2 + 1, screenRows / 2 - 1, width, 3, slotAttr(COLOR_MESSAGE),
               slotAttr(COLOR_MESSAGE), WIN_DOUBLE | WIN_CLEAR | WIN_SHADOW, nullptr) != 0)
    return;
  putText(text, 1, 1, width - 3, PUT_PAD);
  for (;;) {
    KeyCode k = readKey();
    if (k == KEY_ESC) break;
    // The range is tested before isalpha, which is undefined for values outside unsigned char,
    // such as the codes of special keys.
    if (k <= 0 || k > 255 || !std::isalpha(k)) continue;
    char letter = char(std::toupper(k));
    // A letter that is not in the box is ignored and the box waits for the next key.
    if (letters.find(letter) == std::string::npos) continue;
    int previous = 0;
    if (selectDrive(letter - 'A' + 1, previous) != 0) {
      box.close();  // the message comes after the box has gone
      showMessage("Laufwerk nicht bereit");
      return;
    }
    placeByName_ = false;
    break;
  }
  refresh_ = Refresh::Read;
}

void CommandLoop::storedDirectory(KeyCode key) {
  if (inArchive() || isGlobal()) return;
  // The handler relies on being bound to the ten keys from CTRL_F1 on: the third one gives index
  // 2. An empty slot does nothing.
  int number = key - CTRL_F1;
  std::string dir = setupText(gSetup.hotlist[number]);
  if (dir.empty()) return;
  dir[0] = char(std::toupper(static_cast<unsigned char>(dir[0])));
  std::string full = fullPath(dir);
  // The drive is tested before the change; if either fails, the panel stays as it is without a
  // message.
  if (!driveIsReady(driveOfPath(full)) || changeDirectory(full) != 0) return;
  refresh_ = Refresh::Read;
  otherState_ = OtherPanel::Read;
}

void CommandLoop::editStoredDirectories(KeyCode) {
  if (isGlobal()) return;
  std::array<std::string, HOTLIST_SIZE> texts;
  std::array<FormField, HOTLIST_SIZE> fields;
  // The extra element stays null and ends the field list. The fields point into texts, so both
  // arrays have to live until the form is done.
  std::array<FormField*, HOTLIST_SIZE + 1> list{};
  static const char* const labels[HOTLIST_SIZE] = {
      "CTRL_F1 :", "CTRL_F2 :", "CTRL_F3 :", "CTRL_F4 :", "CTRL_F5 :",
      "CTRL_F6 :", "CTRL_F7 :", "CTRL_F8 :", "CTRL_F9 :", "CTRL_F10:"};
  for (int i = 0; i < HOTLIST_SIZE; ++i) {
    texts[size_t(i)] = setupText(gSetup.hotlist[i]);
    fields[size_t(i)] = FormField{labels[i], &texts[size_t(i)], nullptr, nullptr, 80, FIELD_TEXT, 0};
    list[size_t(i)] = &fields[size_t(i)];
  }
  Form form{3, 4, screenCols - 6, 11, " Directories wechseln", list.data()};
  // The form edits copies, so leaving it without Enter keeps the stored directories unchanged.
  if (runForm(&form) != KEY_ENTER) return;
  for (int i = 0; i < HOTLIST_SIZE; ++i) setSetupText(gSetup.hotlist[i], texts[size_t(i)]);
  if (!gSetupPath.empty()) (void)saveSetupReporting(gSetupPath);
  refresh_ = Refresh::Read;
}

void CommandLoop::goTo(KeyCode) {
  std::string text = loopState().lastTargetPath;
  const DirRecord* dir = nodeDir(cursor_);
  // In a global list the entries come from different directories, so the one of the cursor entry
  // is suggested in place of the last target.
  if (isGlobal() && dir && dir->name) text = dir->name;
  if (inputBox(text, "Gehe zu :", panel_->x + 5, screenRows / 2, 40, 81) != KEY_ENTER) return;
  if (text.empty()) return;
  text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
  // A colon in second place or a slash anywhere makes the text a directory, as in "C:" or "src/x".
  // Other text is a quick search, where a single letter gets a star: "m" searches for "m*".
  bool directory = (text.size() > 1 && text[1] == ':') || text.find('/') != std::string::npos;
  if (!directory) {
    if (charCount(text) < 2) text += '*';
    quickSearch(text);
    return;
  }
  std::string full = fullPath(text);
  placeByName_ = false;
  refresh_ = Refresh::DirectoryMayChange;
  // A global list is not replaced by the directory: a nested run shows it, and the list is there
  // again afterwards. At the nesting limit nothing is started.
  if (isGlobal()) {
    if (loopState().nesting() >= MAX_LOOP_NESTING) return;
    int result = runPanels(15, 0, panel_->layoutKind, full, full);
    refresh_ = Refresh::NestedEnded;
    if (result == cmd::PANELS_RESTART && loopState().keepPanels) rebuildAfterResize();
    return;
  }
  if (int error = changeDirectory(full); error != 0) reportDirectoryError(full, error);
}

void CommandLoop::fileMask(KeyCode) {
  std::string text = panel_->mask;
  if (inputBox(text, "Maske :", panel_->x + 5, screenRows / 2, 20, 81) != KEY_ENTER) return;
  // The typed mask is normalised with the panel's case flag first, and the loop's own mask_ must
  // stay equal to the panel's.
  panel_->mask = normalizeTypedMask(text, panel_->caseFlag);
  mask_ = panel_->mask;
  refresh_ = Refresh::Read;
}

void CommandLoop::selectForm(bool invert) {
  std::string mask;
  int add = 0;
  FormField maskField{invert ? "Invers Select :" : "Select :", &mask, nullptr, nullptr, 256, FIELD_TEXT, 69};
  FormField addField{"Hinzufügen ?", nullptr, &add, nullptr, 0, FIELD_YES_NO, 69};
  FormField* fields[] = {&maskField, &addField, nullptr};
  Form form{panel_->x + 1, 10, 30, 18, nullptr, fields};
  // Without Enter the selection and its counts stay as they were.
  if (runForm(&form) != KEY_ENTER) return;
  applySelectForm(*panel_, mask, invert, add != 0);
  refresh_ = Refresh::Recount;
}

// --- panels and layouts -----------------------------------------------------------

void CommandLoop::switchPanels(KeyCode) {
  // With a tree beside the list there is no second list to go to: only the focus moves, and panel_
  // stays the same.
  if (hasTreePanel()) {
    treeFocus_ = !treeFocus_;
    setFrameStyle(*panel_, treeFocus_ ? 2 : 1);
    return;
  }
  if (panel_->layoutKind != LAYOUT_TWO_LISTS) return;
  Panel* other = otherPanel();
  if (!other) return;
  // The loop's cursor is written back to the panel before panel_ changes, because switching back
  // restores it from these fields. The drawing below also has to come first, as it works on the
  // panel being left.
  panel_->cursor = cursor_;
  panel_->cursorIndex = pos_.index;
  panel_->cursorRow = pos_.row;
  panel_->columnStart = pos_.columnStart;
  panel_->columnWidth = columnWidth_;
  panel_->savedColumnWidth = columnWidth_;
  drawCursor(false);
  makeTitle(*panel_);
  setFrameStyle(*panel_, 2);
  drawInfo(*panel_);

  panel_ = other;
  head_ = &other->list;
  width_ = other->width;
  // A panel without a column width of its own gets 13 before the width is fitted to the window.
  columnWidth_ = fitColumnWidth(other->columnWidth ? other->columnWidth : 13, width_);
  countEntries();
  if (other->list.first && other->cursor) {
    cursor_ = other->cursor;
    pos_ = ListCursor{other->cursorIndex, other->cursorRow > 0 ? other->cursorRow : 1,
                      other->columnStart > 0 ? other->columnStart : 1};
  } else {
    // Without a stored cursor the panel starts on its first entry and is read again.
    cursor_ = head_->first;
    pos_ = ListCursor{};
    refresh_ = Refresh::Read;
  }
  // A pending Read must not be weakened to Redraw, or the list would be drawn without having been
  // read.
  if (driveIsReady(driveOfPath(other->path)) && changeDirectory(other->path) == 0 &&
      refresh_ != Refresh::Read)
    refresh_ = Refresh::Redraw;
  setFrameStyle(*panel_, 1);
  // The value belonged to the other list; -1 is no percentage, so it cannot be taken for the new
  // one.
  lastScrollPercent_ = -1;
}

void CommandLoop::nextDisplayFormat(KeyCode) {
  // The formats go round from short to long, to long without a date and back to short. The other
  // display flags are kept.
  uint32_t format = panel_->displayFlags & DISPLAY_FORMAT_MASK;
  uint32_t next = format == DISPLAY_SHORT  ? DISPLAY_LONG
                  : format == DISPLAY_LONG ? DISPLAY_LONG_NO_DATE
                                           : DISPLAY_SHORT;
  panel_->displayFlags = (panel_->displayFlags & ~DISPLAY_FORMAT_MASK) | next;
  columnWidth_ = formatColumnWidth(panel_->layoutKind, currentEmulation(), next != DISPLAY_SHORT,
                                   wideScreenMode(), isGlobal(), width_);
  // The entry stays the same, but its row and column depend on the new column width and must be
  // worked out again.
  pos_ = placeCursor(geometry(), pos_.index);
  refresh_ = Refresh::Redraw;
}

void CommandLoop::stepLayout(bool toSetupLayout) {
  if (isGlobal()) return;
  int layout = panel_->layoutKind;
  // Starting from the layout before the one in the setup lets the common nextLayout step below end
  // on the setup's layout.
  if (toSetupLayout) layout = previousLayout(gSetup.panelLayout);
  layout = nextLayout(layout);
  // The windows go before layoutKind and the geometry change, and are opened again only when both
  // are set.
  closeWindows();
  treeFocus_ = false;
  if (layout == LAYOUT_TWO_LISTS && !otherPanel()) {
    // The second panel is made the first time two lists are needed and is owned by this one; the
    // links in both directions do not own. It starts with the same path and mask, and later layout
    // steps use it again.
    panel_->second = std::make_unique<Panel>();
    Panel* second = panel_->second.get();
    second->otherPrev = panel_;
    panel_->otherNext = second;
    second->mask = panel_->mask;
    second->path = panel_->path;
    // The format bits are replaced by the short format while the other flags are taken over.
    second->displayFlags = DISPLAY_SHORT | (panel_->displayFlags & ~DISPLAY_FORMAT_MASK);
    second->columnWidth = 13;
    second->caseFlag = panel_->caseFlag;
    second->layoutKind = LAYOUT_TWO_LISTS;
    readDirectory(second->list, second->mask, *second, listSettings());
  }
  panel_->layoutKind = layout;
  if (Panel* other = otherPanel()) other->layoutKind = layout;
  gSetup.panelLayout = unsigned(layout);
  columnWidth_ =
      isLongFormat(*panel_) ? 58 : startColumnWidth(layout, currentEmulation(), false, wideScreenMode());
  applyLayoutGeometry();
  openWindows();
  showTreePanel();
  pos_ = placeCursor(geometry(), pos_.index);
  lastScrollPercent_ = -1;
  // Emulation 2's first reading for its tree layout leaves the directories
  // out: the other layouts read the list again.
  refresh_ = currentEmulation() == EMULATION_XTREE ? Refresh::Read : Refresh::Redraw;
}

void CommandLoop::compareWithOther(KeyCode) {
  Panel* other = otherPanel();
  if (panel_->layoutKind != LAYOUT_TWO_LISTS || isGlobal() || !other) return;
  compareDirectories(*panel_);
  // The other panel's counts are renewed here, since Recount below is the request for the current
  // panel only.
  recountSelection(other->list.first, *other);
  refresh_ = Refresh::Recount;
  otherState_ = OtherPanel::Redraw;
}

// --- nesting and the end -----------------------------------------------------------

void CommandLoop::nestedRun(KeyCode) {
  if (loopState().nesting() >= MAX_LOOP_NESTING) return;
  int result = runPanels(15, 0, panel_->layoutKind, panel_->path, panel_->path);
  refresh_ = Refresh::NestedEnded;
  // The nested run drew its own lists over both panels.
  otherState_ = OtherPanel::Redraw;
  lastScrollPercent_ = -1;
  // A restart asked for inside the nested run has to end this loop too, so it is passed on
  // outwards.
  if (result == cmd::PANELS_RESTART && loopState().keepPanels) rebuildAfterResize();
}

void CommandLoop::askToQuit(KeyCode) {
  // Only the outermost loop asks, and not at the professional level; a nested loop ends at once
  // because the program goes on.
  if (loopState().nesting() > 1 || currentUserLevel() == LEVEL_PROFESSIONAL) {
    quit_ = true;
    return;
  }
  // The question has the help topic of the Esc row.
  quit_ = activeDialogs().ask(" Wollen Sie das Programm beenden ? ", true) == Answer::Yes;
}

void CommandLoop::rebuildAfterResize() {
  LoopState& s = loopState();
  Panel* other = otherPanel();
  // The kept values are stored by side, left at 0 and right at 1, whichever panel is current. If
  // the current one is on the right, left becomes other; with a single list right is null and its
  // texts stay empty.
  Panel* left = (other && !isLeftPanelOf(panel_)) ? other : panel_;
  Panel* right = left == panel_ ? other : panel_;
  // nameOf reads the cursor from the panel, so the loop's newer one is stored there first.
  panel_->cursor = cursor_;
  s.keepPanels = true;
  s.keptPath = {left->path, right ? right->path : std::string()};
  auto nameOf = [](const FileNode* n) {
    return n && n->entry && n->entry->name && !isPlaceholder(n) ? std::string(n->entry->name) : std::string();
  };
  // Names are kept and not nodes, because the rebuilt panels read new lists; a placeholder gives
  // an empty name.
  s.keptCursor = {nameOf(left->cursor), right ? nameOf(right->cursor) : std::string()};
  quit_ = true;
  result_ = cmd::PANELS_RESTART;
}

void CommandLoop::tree(KeyCode) {
  if (inArchive() || isGlobal() || !loopServices().chooseDirectory) return;
  // The chooser starts from the directory the process is really in.
  panel_->path = currentDirectory();
  int placement = 0;
  if (panel_->layoutKind == LAYOUT_TWO_LISTS) placement = panel_->x > screenCols / 2 ? 4 : 2;
  setFrameStyle(*panel_, 2);
  std::string chosen = loopServices().chooseDirectory(panel_->path, placement);
  setFrameStyle(*panel_, panel_->layoutKind == LAYOUT_ONE_LIST ? 2 : 1);
  if (!chosen.empty()) (void)changeDirectory(chosen);  // both lists are read again below
  // The tree may have made or removed directories in the lists shown, the
  // one it returns to as well: both are read again.
  refresh_ = Refresh::Read;
  otherState_ = OtherPanel::Read;
}

void CommandLoop::aboutProgram(KeyCode) {
  showAbout();
}

// --- a rebuilt screen keeps each panel's cursor entry -------------------------------

void CommandLoop::takeKeptCursor() {
  LoopState& s = loopState();
  // The flag is cleared at once, so the kept entries serve one rebuild only.
  s.keepPanels = false;
  bool left = isLeftPanelOf(panel_);
  std::string mine = s.keptCursor[left ? 0 : 1];
  // The other panel's name waits here until placeOtherCursor looks for it in that panel's list.
  otherKeptCursor_ = s.keptCursor[left ? 1 : 0];
  if (!mine.empty()) {
    placeByName_ = true;
    placeName_ = mine;
  }
}

void CommandLoop::placeOtherCursor(Panel& other) {
  int index = 0;
  for (FileNode* n = other.list.first; n; n = n->next, ++index) {
    if (isPlaceholder(n) || !n->entry->name || otherKeptCursor_ != n->entry->name) continue;
    // A count of index + 1 is enough here, because placeCursor does not use the count, only the
    // rows, widths and format.
    ListGeometry g{index + 1, other.width, height_,
                   fitColumnWidth(other.columnWidth ? other.columnWidth : 13, other.width),
                   isLongFormat(other)};
    ListCursor c = placeCursor(g, index);
    other.cursor = n;
    other.cursorIndex = c.index;
    other.cursorRow = c.row;
    other.columnStart = c.columnStart;
    break;
  }
  // Cleared even when no entry has the name, so that a later reading does not move the cursor to
  // it.
  otherKeptCursor_.clear();
}

}  // namespace kx
