// The viewer's commands of the panels: z/Z and h/H show the cursor file
// full screen, "*" opens and closes the autoview preview at the other
// panel's place, and while it is open the resting cursor's file is shown
// in it and Tab enters it.
#include <memory>

#include "archive/w_sonder.h"
#include "config/w_setup.h"
#include "platform/paths.h"
#include "shell/w_select_codes.h"
#include "shell/w_select_loop.h"
#include "view/v_allg.h"
#include "zipinfo/zipinfo_panel.h"

namespace kx {

bool CommandLoop::cursorIsFile() const {
  return cursor_ && !cursorIsDirectory() && !cursorName().empty();
}

std::string CommandLoop::cursorFilePath() const {
  if (isGlobal()) return entryFullPath(cursor_);
  const std::string& path = panel_->path;
  std::string name = cursorName();
  return withTrailingSlash(path) + name;
}

namespace {

// An archive member extracted into a private directory for as long as the
// view lasts; the directory goes with it.
struct ExtractedMember {
  std::unique_ptr<ExtractionDirectory> directory;
  std::string path;
};

// Extracts the member; on failure the message has been shown and the path
// stays empty.
ExtractedMember extractForView(const Panel& panel, const std::string& shownName) {
  ExtractedMember out;
  ArchiverDef def;
  const std::string archive = archiveFileOf(panel);
  if (loadArchiverDef(archiverDefinitionFile(gSetupPath), archive, def, activeDialogs()) != 0) return out;
  out.directory = ExtractionDirectory::create(activeDialogs());
  if (!out.directory) return out;
  std::string extracted;
  if (extractMember(def, archive, memberPathOf(panel, shownName), *out.directory, extracted,
                    activeDialogs()) == 0)
    out.path = extracted;
  return out;
}

}  // namespace

void CommandLoop::viewCursorFile(KeyCode key) {
  if (!cursorIsFile()) return;
  bool hex = key == 'h' || key == 'H';
  loopState().viewHex = hex;
  ExtractedMember member;
  if (inArchive()) {
    showDeferred();
    member = extractForView(*panel_, cursorName());
  }
  // A member that could not be extracted goes on under its own name.
  const std::string path = member.path.empty() ? cursorFilePath() : member.path;
  viewFile(activeDialogs(), path, nullptr, ViewMode::FullScreen, hex);
}

void CommandLoop::toggleAutoview(KeyCode) {
  if (preview_.isOpen()) {
    preview_.close();
    // The other panel may have been read again while it lay hidden.
    if (otherPanel() && panel_->layoutKind == LAYOUT_TWO_LISTS) otherState_ = OtherPanel::Redraw;
    return;
  }
  if (!panelsShown()) return;
  int col = 0, row = 0, width = 0, height = 0;
  previewPlace(col, row, width, height);
  preview_.open(col, row, width, height, cursorName());
}

// The other panel's window; in the tree layouts the tree window's; with one
// list the right half of the list's rows.
void CommandLoop::previewPlace(int& col, int& row, int& width, int& height) const {
  Panel* other = otherPanel();
  if (panel_->layoutKind == LAYOUT_TWO_LISTS && other && other->window) {
    col = other->x;
    row = other->y;
    width = other->width;
    height = other->height;
    return;
  }
  if (hasTreePanel() && treeWindow_) {
    col = treeWindow_->col + 1;
    row = treeWindow_->row + 1;
    width = treeWindow_->width;
    height = treeWindow_->height;
    return;
  }
  col = screenCols / 2 + 1;
  row = panel_->y;
  width = screenCols - screenCols / 2;
  height = panel_->height;
}

void CommandLoop::autoviewRest() {
  // Archive members would be extracted by a program at every rest: the
  // preview shows files of the file system only.
  if (!preview_.isOpen() || !panelsShown() || !cursorIsFile() || inArchive()) return;
  KeyCode key = preview_.rest(activeDialogs(), cursorFilePath(), loopState().viewHex);
  if (key != KEY_NONE) keepKey(key);
}

void CommandLoop::tabKey(KeyCode key) {
  if (!preview_.isOpen()) {
    switchPanels(key);
    return;
  }
  // The panel or tree below the preview cannot take the keys: only a file
  // in the two-list layout is entered, and Tab does nothing otherwise.
  if (panel_->layoutKind != LAYOUT_TWO_LISTS || !panelsShown() || !cursorIsFile() || inArchive()) return;
  setFrameStyle(*panel_, 2);
  preview_.enter(activeDialogs(), cursorFilePath(), loopState().viewHex);
  setFrameStyle(*panel_, 1);
}

}  // namespace kx
