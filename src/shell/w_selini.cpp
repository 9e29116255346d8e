#include "shell/w_selini.h"

#include <memory>

#include "config/w_setup.h"
#include "disp/showtree.h"
#include "panels/w_selbas.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "shell/w_selalg.h"
#include "shell/w_select.h"
#include "shell/w_select_codes.h"
#include "tui/string.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

std::string startDirectory(const std::string& typed) {
  std::string cwd = currentDirectory();
  if (typed.empty()) return cwd;
  std::string full = fullPath(typed);
  int error = 0;
  if (full.empty() || !directorySearchable(full, error)) return cwd;
  return full;
}

uint32_t setupDisplayFormat() {
  switch (gSetup.fileDisplay) {
    case DISPLAY_SETUP_LONG:
      return DISPLAY_LONG;
    case DISPLAY_SETUP_LONG_NO_ATTRIBUTES:
      return DISPLAY_LONG_NO_DATE;
    default:
      return DISPLAY_SHORT;
  }
}

namespace {

int emulation() {
  return keyEmulation;
}

// Changes to a panel's start directory (its drive first, when ready) and
// reads the directory into its list; a panel that shows what another one
// has just read, with the same mask and the same search, takes a copy of
// that reading instead (its nodes, until either panel changes them).
void enterAndRead(Panel& panel, const std::string& typed, const Panel* readBefore = nullptr) {
  std::string dir = startDirectory(typed);
  (void)changeDirectory(dir);  // the panel shows where the process is
  panel.path = currentDirectory();
  panel.mask = "*.*";
  if (readBefore && readingServesBoth(*readBefore, panel, gSetup.userLevel)) {
    shareReading(panel.list, panel, readBefore->list, *readBefore);
    return;
  }
  driveInfoForPath(panel.path, panel.drive);
  panel.caseFlag = panel.drive.fsClass == FS_FAT ? 0 : 1;
  readDirectory(panel.list, panel.mask, panel, listSettingsOf(gSetup, keyEmulation));
}

}  // namespace

int runPanels(int columnWidth, int flags, int layout, const std::string& firstPath,
              const std::string& secondPath) {
  (void)flags;
  LoopState& state = loopState();
  std::string first = firstPath, second = secondPath;
  if (state.keepPanels) {
    if (!state.keptPath[0].empty()) first = state.keptPath[0];
    if (!state.keptPath[1].empty()) second = state.keptPath[1];
  }
  auto panel = std::make_unique<Panel>();
  // Emulation 2 shows the file window below its tree; the first reading
  // leaves the directories out.
  panel->layoutKind =
      emulation() == EMULATION_XTREE && layout != LAYOUT_TWO_LISTS ? LAYOUT_FILE_WINDOW : layout;
  panel->displayFlags = setupDisplayFormat();
  std::string returnTo = currentDirectory();
  enterAndRead(*panel, first);

  Panel* other = nullptr;
  if (layout == LAYOUT_TWO_LISTS) {
    panel->second = std::make_unique<Panel>();
    other = panel->second.get();
    other->otherPrev = panel.get();
    panel->otherNext = other;
    other->layoutKind = LAYOUT_TWO_LISTS;
    other->displayFlags = panel->displayFlags;
    enterAndRead(*other, second, panel.get());
    (void)changeDirectory(panel->path);  // the first panel's directory, entered just before
  }
  bool longFormat = (panel->displayFlags & DISPLAY_FORMAT_MASK) != DISPLAY_SHORT;
  bool wide = isWideScreenMode(gSetup.videoMode);
  int width = columnWidth > 0 && longFormat == false && state.nesting() > 0
                  ? columnWidth
                  : startColumnWidth(panel->layoutKind, emulation(), longFormat, wide);
  if (other) other->columnWidth = startColumnWidth(LAYOUT_TWO_LISTS, emulation(), longFormat, wide);

  int result = commandLoop(width, "*.*", panel->list, *panel);

  // The outer loop reads the current directory back when it goes on.
  if (state.nesting() != 0) (void)changeDirectory(returnTo);
  // The screen is rebuilt at the new size only after every window of the
  // old one is closed.
  if (result == cmd::PANELS_RESTART && state.nesting() == 0 && hasConsole()) {
    console().updateSize();
    readScreenSize();
  }
  // The second list, also one the loop added for a changed layout, goes
  // with the first.
  return result;
}

int runGlobalList(Panel& list) {
  list.displayFlags |= DISPLAY_GLOBAL_LIST;
  list.layoutKind = LAYOUT_ONE_LIST;
  std::string returnTo = currentDirectory();
  int result = commandLoop(58, "*.*", list.list, list);
  (void)changeDirectory(returnTo);  // the calling loop reads the directory back
  return result;
}

}  // namespace kx
