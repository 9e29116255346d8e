// The loop's commands on the cursor file that come from the attribute,
// split and text-search modules, and the searches over a tree that show
// their finds in a global list.
#include <memory>

#include "fileops/w_attr.h"
#include "fileops/w_build2.h"
#include "fileops/w_grep.h"
#include "fileops/w_split2.h"
#include "panels/w_sellst.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "shell/w_select_loop.h"
#include "tui/string.h"
#include "tui/w_edit.h"

namespace kx {

// The text search settings of the whole run.
TextSearchSettings& searchSettings() {
  // Created on the first call and returned by reference, so what a dialog writes here is still
  // there for the next search; textSearch, searchTextInTree and the search step of selection runs
  // share this one object.
  static TextSearchSettings settings;
  return settings;
}

namespace {

// Splits "dir/pattern" into the start directory and the name pattern; a
// text without "/" is a pattern in the current directory.
void splitStartAndPattern(const std::string& text, std::string& dir, std::string& pattern) {
  size_t slash = text.find_last_of('/');
  if (slash == std::string::npos) {
    dir = currentDirectory();
    pattern = text;
  } else {
    dir = fullPath(slash == 0 ? "/" : text.substr(0, slash));
    pattern = text.substr(slash + 1);
  }
  if (pattern.empty()) pattern = "*";
}

}  // namespace

// Entries of a global list can come from different directories, so they need their full path; an
// ordinary panel gets by with the bare name. The result is empty when the cursor stands on no real
// entry, which the callers here rule out first.
std::string CommandLoop::cursorPath() const {
  if (!cursor_ || isPlaceholder(cursor_)) return {};
  return isGlobal() ? entryFullPath(cursor_) : cursorName();
}

void CommandLoop::attributes(KeyCode key) {
  if (inArchive() || !cursor_ || isPlaceholder(cursor_) || isDotDot(cursor_)) return;
  std::string path = cursorPath();
  if (key == ALT_Q)
    eaView(path);
  else
    attributeDialog(path, cursor_->entry->attributes);
  (void)refreshEntry(cursor_, *panel_, listSettings());
  driveInfoForPath(panel_->path, panel_->drive);
  refresh_ = Refresh::Redraw;
}

void CommandLoop::splitOrJoin(KeyCode key) {
  if (inArchive() || !cursor_ || isPlaceholder(cursor_) || cursorIsDirectory()) return;
  std::string path = cursorPath();
  int rc = key == cmd::SPLIT ? splitFile(path, activeDialogs(), policy())
                             : joinParts(path, activeDialogs(), policy());
  // A nonzero result leaves both panels as they are; after 0 the directory is read again, and the
  // other panel too if it shows the same one.
  if (rc != 0) return;
  refresh_ = Refresh::Read;
  otherState_ = OtherPanel::ReadIfSame;
}

void CommandLoop::textSearch(KeyCode) {
  if (!cursor_ || isPlaceholder(cursor_) || cursorIsDirectory()) return;
  TextSearchSettings& settings = searchSettings();
  if (!textSearchDialog(settings) || settings.text.empty()) return;
  auto search = [&](const std::string& path) {
    searchCursorFile(path, settings, activeDialogs(), screenHitDisplay());
  };
  // An archive member is searched in an extracted copy.
  if (inArchive())
    withCursorFile(search);
  else
    search(cursorPath());
  refresh_ = Refresh::Recount;
}

// Does the cleanup for both tree searches: the list is freed whether or not it was shown, while
// the Panel itself stays with the caller. With no finds, or with 20 loops already running, no
// nested loop starts.
void CommandLoop::showFound(Panel& found, int count) {
  if (count > 0 && loopState().nesting() < MAX_LOOP_NESTING) {
    found.x = panel_->x;
    found.y = panel_->y;
    runGlobalList(found);
  }
  clearList(found.list, found);
  refresh_ = Refresh::NestedEnded;
}

void CommandLoop::findFilesInTree(KeyCode) {
  std::string text;
  Window* w = currentWindow;
  // A window at column 4 puts the box at column 15; without a window it goes to column 11.
  int col = (w ? w->col + 1 : 1) + 10;
  int row = (w ? w->row + 1 : 1) + 10;
  if (inputBox(text, "Suche :", col, row, 35, 81) != KEY_ENTER || text.empty()) return;
  std::string dir, pattern;
  splitStartAndPattern(text, dir, pattern);
  auto found = std::make_unique<Panel>();
  int count = 0;
  withScreenShown([&] { count = findFiles(dir, pattern, nullptr, nullptr, *found, listSettings()); });
  showFound(*found, count);
}

void CommandLoop::searchTextInTree(KeyCode) {
  TextSearchSettings& settings = searchSettings();
  std::string files = withTrailingSlash(panel_->path) + "*";
  if (!recursiveSearchForm(settings, files) || files.empty()) return;
  std::string dir, pattern;
  splitStartAndPattern(files, dir, pattern);
  // findFiles gets this filter data by address, so it has to live until that call returns.
  TreeSearch search;
  search.settings = settings;
  search.dialogs = &activeDialogs();
  search.display = &screenHitDisplay();
  auto found = std::make_unique<Panel>();
  int count = 0;
  withScreenShown(
      [&] { count = findFiles(dir, pattern, treeSearchFilter, &search, *found, listSettings()); });
  showFound(*found, count);
}

}  // namespace kx
