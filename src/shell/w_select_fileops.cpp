// The file commands of this loop that call the file operations: deleting
// the cursor entry and making a directory path.
#include "config/w_setup.h"
#include "disp/showtree.h"
#include "fileops/w_mdsub.h"
#include "fileops/w_rdsub.h"
#include "panels/w_selbas.h"
#include "panels/w_sellst_unlink.h"
#include "shell/w_select_loop.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"

namespace kx {

ListSettings CommandLoop::listSettings() const {
  return listSettingsOf(gSetup, keyEmulation);
}

DialogPolicy CommandLoop::policy() const {
  DialogPolicy p;
  p.userLevel = gSetup.userLevel;
  p.lowerCaseNames = panel_->caseFlag == 0;
  return p;
}

// Placeholders and ".." are refused. After a finished delete the node leaves the list in memory,
// so the directory is read again only when no entry remains.
void CommandLoop::deleteCursorEntry(KeyCode) {
  if (!cursor_ || isPlaceholder(cursor_) || isDotDot(cursor_)) return;
  DeleteTarget target;
  target.directory = panel_->path;
  target.name = cursorName();
  target.isDirectory = cursorIsDirectory();
  target.inArchive = inArchive();
  if (target.inArchive)
    target.deleteArchiveMember = [this](const std::string&, const std::string& name) {
      return deleteArchiveMember(name);
    };
  DeleteEntryResult r = deleteEntry(target, activeDialogs(), policy());
  // The drive record is renewed before the outcome is looked at, so it is also current after a
  // delete that did not finish. The same holds for the tree update below.
  driveInfoForPath(panel_->path, panel_->drive);
  if (r.treeChanged && hasTreePanel())
    withScreenShown(
        [&] { updateTreeAfterChange(*panel_, panel_->path, treeWindow_.slot(), panel_->layoutKind); });
  if (r.outcome != DELETE_DONE) return;
  // This must be known before removeListEntry takes the node out of the list.
  bool wasLast = cursor_->next == nullptr;
  FileNode* next = removeListEntry(*head_, *panel_, cursor_);
  otherState_ = OtherPanel::ReadIfSame;
  countEntries();
  if (!next) {
    cursor_ = nullptr;
    refresh_ = Refresh::Read;
    return;
  }
  cursor_ = next;
  // The index has to name the same entry as cursor_. With five entries, deleting index 4 puts the
  // cursor on 3; deleting index 2 leaves it at 2, where the following entry has moved up.
  int index = wasLast ? pos_.index - 1 : pos_.index;
  pos_ = placeCursor(geometry(), index < 0 ? 0 : index);
  refresh_ = Refresh::Redraw;
}

void CommandLoop::makeDirectoryPath(KeyCode) {
  std::string text;
  PathPromptResult r = makePathPrompt(text, activeDialogs(), policy());
  if (r.result != 1) return;
  refresh_ = Refresh::Read;
  otherState_ = OtherPanel::ReadIfSame;
  if (r.created && hasTreePanel())
    withScreenShown([&] { updateTreeAfterChange(*panel_, text, treeWindow_.slot(), panel_->layoutKind); });
}

}  // namespace kx
